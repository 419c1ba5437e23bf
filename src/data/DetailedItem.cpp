#include "data/DetailedItem.h"
