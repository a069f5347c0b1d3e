// The quality-control settings section of the processed header report, from the settings the
// processing run keeps in the user configuration record.
#pragma once

#include "records/QlConf.h"

#include <string>

std::string FormatCurrentQcSettings(const CQlConf& conf);
