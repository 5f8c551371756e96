#include "ccs7.h"
