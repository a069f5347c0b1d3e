// The lower layer reaching up: the one break of the layers the check must report.
#include "high/High.h"
#include "low/Low.h"
#include <vector>
