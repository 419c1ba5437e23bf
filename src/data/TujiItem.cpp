#include "data/TujiItem.h"
