// The set-up blocks of the current, sensor and wave records, built from a data file's
// configuration. The processing run and the data documents set up their records with them.
#pragma once

#include "Config.h"
#include "CurrentData.h"
#include "QlConf.h"
#include "RecordFrame.h"
#include "SensorData.h"
#include "WaveData.h"

CurrentSetup MakeCurrentSetup(CQlConf& conf, const CConfig& settings);
SensorSetup MakeSensorSetup(CQlConf& conf);
WaveSetup MakeWaveSetup(CQlConf& conf, const CConfig& settings);

// The current records that the processing run quality-controls and copies into the processed
// file, each followed there by its quality-controlled record; the processed export reads them.
constexpr bool IsQualityControlledCurrentId(unsigned id)
{
    switch (id) {
    case REC_VELOCITY:
    case REC_PROFILE_EXT:
    case REC_PROFILE:
    case REC_LARGE_PROFILE:
    case REC_HR_PROFILE:
    case REC_XB3RP_PROFILE:
    case REC_BURST_VELOCITY: return true;
    default: return false;
    }
}
