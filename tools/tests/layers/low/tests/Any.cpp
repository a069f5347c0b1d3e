// Test code may include any layer.
#include "High.h"
