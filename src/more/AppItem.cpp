#include "more/AppItem.h"
