#include "data/AdeItem.h"
