#include "isupframes.h"
