#include "data/ShoucangItem.h"
