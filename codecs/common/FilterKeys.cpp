#include "FilterKeys.h"
