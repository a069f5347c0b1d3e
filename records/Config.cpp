#include "records/Config.h"

// The in-class initialisers hold every kind's block at its defaults for a current meter
// with 3 beams at 2 MHz; the constructor resets the option and prediction members and the
// wave-processing store explicitly.
CConfig::CConfig()
{
    m_AstOption = 0;
    m_HighResolution = 0;
    m_SpecialModeOption = 0;
    m_IsXb3rp = 0;
    m_ModemEnabled = 0;
    m_ModemLowPower = 0;
    m_ModemAscii = 0;
    m_ModemDeviceId = 0;
    m_SerialOutputFlag = 0;
    m_AltProfileFlag = 0;
    m_AdvOutputFormat = 0;
    m_PowerConsumption = 0.0;
    m_EnergyUse = 0.0;
    InitWaveProcessingDefaults();
    // Every kind's block at its defaults, then a current meter at 2 MHz.
    for (int kind = INSTRUMENT_TYPE_CURRENT_METER; kind <= INSTRUMENT_TYPE_LAB_VELOCIMETER; ++kind)
        SetDefaults(3, kind, 2000000.0);
    SetDefaults(3, INSTRUMENT_TYPE_CURRENT_METER, 2000000.0);
}

CConfig::~CConfig() = default;

void CConfig::InitWaveProcessingDefaults()
{
    for (int32_t& flag : m_WaveStoreFlags)
        flag = 0;
    m_WaveRecordBytes = 0;
    m_WaveMountingHeight = 0.5;
    m_WaveWord414 = 0.2;
    InitWaveFrequencyDefaults();
}

void CConfig::InitWaveFrequencyDefaults()
{
    m_PressureOffset = 0.0;
    m_CompassOffset = 0.0;
    m_WaveStartFrequency = 0.02;
    m_WaveFrequencyStep = 0.01;
    m_WaveEndFrequency = m_HeadFrequency < kBand410k ? 0.37 : 0.49;
    m_WaveProcMethod = m_SuvMode ? 2 : 4;
    m_WaveSpectrumType = 2;
    m_WaveSmoothingBins = 64;
    m_WaveBeamMask = 15;
}

const IClock& CConfig::GetClock() const
{
    return m_Clock != nullptr ? *m_Clock : DefaultClock();
}
