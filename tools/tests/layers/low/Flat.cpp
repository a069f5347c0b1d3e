// A header of its own folder named without its folder: the one include of
// that kind the check must report.
#include "Low.h"
