// The set-up blocks of the current, sensor and wave records, built from a data file's
// configuration. The processing run and the data documents set up their records with them.
#pragma once

#include "Config.h"
#include "CurrentData.h"
#include "QlConf.h"
#include "SensorData.h"
#include "WaveData.h"

CurrentSetup MakeCurrentSetup(CQlConf& conf, const CConfig& settings);
SensorSetup MakeSensorSetup(CQlConf& conf);
WaveSetup MakeWaveSetup(CQlConf& conf, const CConfig& settings);
