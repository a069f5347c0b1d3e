// The set-up blocks of the current, sensor and wave records, built from a data file's
// configuration. The processing run and the data documents set up their records with them.
#pragma once

#include "processing/CurrentData.h"
#include "processing/SensorData.h"
#include "processing/WaveData.h"
#include "records/Config.h"
#include "records/QlConf.h"
#include "records/RecordFrame.h"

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
