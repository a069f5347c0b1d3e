// The deployment settings that the user-settings displays print (the Properties pane and the
// header reports), named by what they mean and mapped onto the CConfig members that hold them.
// Both displays read through these names, so a member that moves is changed here once.
#pragma once

#include "records/Config.h"

#include <cstdint>

namespace settingrole {

// ---- Identity -------------------------------------------------------------------------------
inline int InstrumentType(const CConfig& c) { return c.m_Kind; }
inline int AstOption(const CConfig& c) { return c.m_AstOption; }
inline int HighResolution(const CConfig& c) { return c.m_HighResolution; }
inline double HeadFrequency(const CConfig& c) { return c.m_HeadFrequency; } // Hz

// ---- Intervals and counts -------------------------------------------------------------------
inline uint16_t MeasurementInterval(const CConfig& c) { return c.m_MeasurementInterval; } // s
inline uint16_t AverageInterval(const CConfig& c) { return c.m_AverageInterval; }         // s
inline int16_t MeasurementLoad(const CConfig& c) { return c.m_MeasurementLoad; }          // %
inline int16_t HrMeasurementLoad(const CConfig& c) { return c.m_DisplayLoad; }            // %
inline uint32_t ReducedPowerFirstPing(const CConfig& c) { return c.m_ReducedPowerFirstPing; } // nonzero = on
inline uint16_t CompassUpdateRate(const CConfig& c) { return c.m_CompassUpdateRate; }     // s
inline int16_t Cells(const CConfig& c) { return c.m_Cells; }
inline double CellSize(const CConfig& c) { return c.m_CellSize; }  // m along the beam
inline double Blanking(const CConfig& c) { return c.m_Blanking; }  // cm along the beam
inline uint32_t CoordinateSystem(const CConfig& c) { return static_cast<uint32_t>(c.m_CoordinateSystem); }
inline uint16_t Beams(const CConfig& c) { return c.m_Beams; }
inline int16_t PingsPerBurst(const CConfig& c) { return static_cast<int16_t>(c.m_PingsWord); }

// ---- Timing distances (cm along the beam) ---------------------------------------------------
inline double TransmitPulseLength(const CConfig& c) { return c.m_PulseLength; }
inline double ReceiveLength(const CConfig& c) { return c.m_CellLength; }
inline double DistanceBetweenPings(const CConfig& c) { return c.m_ReceiveRange; }
inline double SamplingVolume(const CConfig& c) { return c.m_SamplingVolumePosition; }

// ---- Power, sound speed and salinity --------------------------------------------------------
inline int PowerLevel(const CConfig& c) { return c.m_PowerLevel; }   // 0..3, 0 the strongest
inline int PowerOutput(const CConfig& c) { return c.m_ModeFlag8; }   // 1 = enabled
inline int SoundSpeedMode(const CConfig& c) { return c.m_ModeFlag0; } // 1 = fixed
inline double FixedSoundSpeed(const CConfig& c) { return c.m_SoundSpeed; } // m/s
inline double Salinity(const CConfig& c) { return c.m_Salinity; }          // ppt
inline int16_t WrapMode(const CConfig& c) { return c.m_WrapMode; }         // 1 = on
inline int AnalogInput1Mode(const CConfig& c) { return c.m_AnalogInput1; }
inline int AnalogInput2Mode(const CConfig& c) { return c.m_AnalogInput2; }
inline uint32_t AnalogOutput(const CConfig& c) { return static_cast<uint32_t>(c.m_AnalogOutputEnabled); }

// ---- Diagnostics ----------------------------------------------------------------------------
inline int16_t Diagnostics(const CConfig& c) { return c.m_DiagnosticsEnabled; }
inline uint16_t DiagnosticsSamples(const CConfig& c) { return c.m_DiagnosticsSamples; }
// The cell number for the current meter.
inline int16_t DiagnosticsBeams(const CConfig& c) { return static_cast<int16_t>(c.m_DiagnosticsBeams); }
inline int16_t DiagnosticsPings(const CConfig& c) { return static_cast<int16_t>(c.m_DiagnosticsPings); }

// ---- Velocimeter ----------------------------------------------------------------------------
inline int VelocityRangeCode(const CConfig& c) { return c.m_VelocityRangeCode; }
inline uint32_t BurstSampling(const CConfig& c) { return static_cast<uint32_t>(c.m_BurstMode); }
inline int BurstSamplingRateCode(const CConfig& c) { return c.m_SamplingRateCode; }
inline uint16_t SamplesPerBurst(const CConfig& c) { return c.m_BurstSamples; }

// ---- High-resolution profiler ---------------------------------------------------------------
// 0 down-looking, 1 up-looking in shallow water, other up-looking in deep water.
inline uint32_t Orientation(const CConfig& c) { return static_cast<uint32_t>(c.m_HrLagMode); }
inline double DistanceToBottom(const CConfig& c) { return c.m_HrProfileRange[0]; }  // m
inline double DistanceToSurface(const CConfig& c) { return c.m_HrProfileRange[1]; } // m
inline double RequestedVelocityRange(const CConfig& c) { return c.m_HrMaxVelocity; } // m/s
inline double PulseDistance(const CConfig& c) { return c.m_HrLag; }                  // m along the beam
inline double ProfileRange(const CConfig& c) { return c.m_ProfileExtent; }           // m
inline double HorizontalVelocityRange(const CConfig& c) { return c.m_HorizontalVelocityRange; }
inline double VerticalVelocityRange(const CConfig& c) { return c.m_BeamVelocityRange; }

// ---- Z cell ---------------------------------------------------------------------------------
inline int ZCell(const CConfig& c) { return c.m_ZCellEnabled; }
inline double ZCellSize(const CConfig& c) { return c.m_ZCellSize; }       // m
inline int ZCellPowerLevel(const CConfig& c) { return c.m_ZCellPowerLevel; }
inline double ZCellBlanking(const CConfig& c) { return c.m_ZCellBlanking; } // cm

// ---- Waves and AST --------------------------------------------------------------------------
// Wave measurements of the profilers, stage measurements of the two-beam meter.
inline int WaveOrStage(const CConfig& c) { return c.m_WaveEnabled; }
inline int WaveSamplingRateCode(const CConfig& c) { return c.m_WaveDataKind; }
inline double WaveCellSize(const CConfig& c) { return c.m_WaveCellSize; }       // m
inline int WaveCellMode(const CConfig& c) { return c.m_WaveCellMode; }          // 0 = fixed wave cell
inline double WaveCellPosition(const CConfig& c) { return c.m_WaveCellPosition; } // cm
inline int DistanceMeasurements(const CConfig& c) { return c.m_AltProfileFlag; }
inline int AstSuvMode(const CConfig& c) { return c.m_SuvMode; }
inline int AstFindFirstPeak(const CConfig& c) { return c.m_AstEnabled; }
inline uint32_t AstQualityThreshold(const CConfig& c) { return static_cast<uint32_t>(c.m_AstQualityThreshold); }
inline double AstWindowStart(const CConfig& c) { return c.m_AstWindowStart; } // m
inline double AstWindowSize(const CConfig& c) { return c.m_AstWindowSize; }   // m

// ---- Two-beam meter stage -------------------------------------------------------------------
inline double StageOffset(const CConfig& c) { return c.m_StageScale; } // m
inline uint16_t StageAverageInterval(const CConfig& c) { return c.m_StageWords[0]; } // s
inline uint16_t StageQualityThreshold(const CConfig& c) { return c.m_StageWords[1]; }
inline int StagePowerLevel(const CConfig& c) { return c.m_StagePowerLevel; }
inline int16_t StagePings(const CConfig& c) { return static_cast<int16_t>(c.m_StageCells); }

} // namespace settingrole
