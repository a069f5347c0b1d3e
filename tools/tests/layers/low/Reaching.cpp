// The lower layer reaching up: the one include the check must report.
#include "High.h"
#include "Low.h"
#include <vector>
