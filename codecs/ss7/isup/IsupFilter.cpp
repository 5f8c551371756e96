#include "IsupFilter.h"
