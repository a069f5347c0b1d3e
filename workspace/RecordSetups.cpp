// The set-up blocks of the data records, from the configuration of a data file.
#include "workspace/RecordSetups.h"

#include "platform/ByteAccess.h"
#include "platform/Checked.h"
#include "records/RecordHelpers.h"

#include <cstring>

namespace {

// The head's transformation matrix: 16 Q12 words from offset 30 of the head record.
void ReadHeadMatrix(CQlConf& conf, int16_t (&matrix)[16])
{
    const BYTE* head = conf.GetHeadConfig();
    // The last pass, i = 15, reads the word at offset 60, so the head record must hold at least 62
    // bytes. In Q12 a stored 4096 stands for 1.0; the words are kept raw here, without scaling.
    for (int i = 0; i < 16; ++i)
        matrix[i] = bytes::I16(head, 30 + 2 * i);
}

} // namespace

// Most fields come from conf, but blanking, cell size and the beam angle that converts them come
// from settings, so a change to the settings alters the setup without touching the file's
// configuration.
CurrentSetup MakeCurrentSetup(CQlConf& conf, const CConfig& settings)
{
    const int type = conf.GetInstrumentType();
    const int noise = GetDefaultNoiseLevel(type, conf.GetHeadFrequency());
    int16_t matrix[16];
    ReadHeadMatrix(conf, matrix);
    int routing1 = 0, routing2 = 0;
    conf.GetAnalogInputRouting(routing1, routing2);

    CurrentSetup current;
    current.m_Kind = type;
    current.m_Beams = conf.GetNumberOfBeams();
    current.m_Cells = conf.GetNumberOfCells();
    const std::string headSerial = conf.GetHeadSerialNumber();
    // The size test must come before the index, since a serial number may be shorter than three
    // characters. A Z in third place counts only for the profiler type.
    current.m_ZCell = (type == INSTRUMENT_TYPE_PROFILER && headSerial.size() > 2 && headSerial[2] == 'Z') ? 1 : 0;
    current.m_HighResolution = conf.HasHrOption() ? 1 : 0;
    current.m_Xb3rp = IsXb3rpInstrument(conf) ? 1 : 0;
    current.m_Spare = 0;
    current.m_CoordinateSystem = conf.GetCoordinateSystem();
    current.m_AverageInterval = conf.GetAverageInterval();
    // The vertical blanking in m, held to a multiple of 0.05 m (halves away from zero).
    const double blanking20 = BeamToVertical2(settings.m_Blanking * 0.01, settings.m_BeamAngle) * 20.0;
    // For example, a vertical blanking of 0.43 m gives 8.6 steps, which round to 9 and are stored
    // as 0.45.
    current.m_Blanking = std::round(blanking20) * 0.05;
    current.m_CellSize = BeamToVertical2(settings.m_CellSize, settings.m_BeamAngle);
    // Only a return of exactly 1 selects the fine scale: a raw 1234 then means 0.1234 instead of
    // 1.234.
    current.m_VelocityScale = conf.IsFineVelocityScaling() == 1 ? 0.0001 : 0.001;
    current.m_AnalogRouting1 = routing1;
    current.m_AnalogRouting2 = routing2;
    for (uint16_t& n : current.m_DefaultNoise)
        n = static_cast<uint16_t>(noise);
    std::memcpy(current.m_HeadMatrix, matrix, sizeof matrix);
    return current;

}

SensorSetup MakeSensorSetup(CQlConf& conf)
{
    const int type = conf.GetInstrumentType();
    int routing1 = 0, routing2 = 0;
    conf.GetAnalogInputRouting(routing1, routing2);

    SensorSetup sensor;
    sensor.m_Kind = type;
    sensor.m_AnalogRouting1 = routing1;
    sensor.m_AnalogRouting2 = routing2;
    sensor.m_UseFixedSoundSpeed = conf.IsModeFlag0() ? 1 : 0;
    sensor.m_FixedSoundSpeed = conf.GetSoundSpeed();
    sensor.m_Salinity = conf.GetSalinity();
    return sensor;

}

WaveSetup MakeWaveSetup(CQlConf& conf, const CConfig& settings)
{
    const int type = conf.GetInstrumentType();
    const int headKHz = conf.GetHeadFrequency();
    int16_t matrix[16];
    ReadHeadMatrix(conf, matrix);
    int routing1 = 0, routing2 = 0;
    conf.GetAnalogInputRouting(routing1, routing2);

    WaveSetup wave;
    wave.m_InstrumentType = type;
    if (IsXb3rpInstrument(conf)) {
        wave.m_SamplingRateCode = conf.GetXb3rpWaveDataKind();
    } else {
        const int kind = conf.GetWaveDataKind();
        // Kind 1 becomes code 2, kind 2 becomes 0, and any other value, 0 included, becomes 1. The
        // branch above stores its kind unmapped.
        wave.m_SamplingRateCode = kind == 1 ? 2 : kind == 2 ? 0 : 1;
    }
    wave.m_SamplesPerBurst = conf.GetWaveSamples();
    const double headHz = headKHz * 1000.0;
    wave.m_HeadFrequency = headHz;
    wave.m_BeamAngle = conf.GetBeamAngle();
    // With position 10 and a 1000 kHz head this is 750000 / 62500 = 12. A head frequency of 0
    // makes the divisor zero, hence the guarded division.
    wave.m_WaveCellPositionDistance = GuardedDiv(conf.GetWaveCellPosition() * 100.0 * 750.0, headHz * 0.0625);
    wave.m_AnalogRouting1 = routing1;
    wave.m_AnalogRouting2 = routing2;
    wave.m_NoiseAveragingCount = conf.GetDiagnosticsPings();
    // Only the wave profiler lets the SUV flag choose the system; types other than the two
    // profilers keep the configured one.
    if (type == INSTRUMENT_TYPE_WAVE_PROFILER)
        wave.m_WaveCoordinateSystem = conf.IsWaveSuvEnabled() ? 0 : 2;
    else if (type == INSTRUMENT_TYPE_PROFILER)
        wave.m_WaveCoordinateSystem = 2;
    else
        wave.m_WaveCoordinateSystem = conf.GetCoordinateSystem();
    wave.m_WaveCellPositionCount = conf.GetWaveCellPosition();
    wave.m_AstOption = conf.HasAstOption() ? 1 : 0;
    wave.m_SuvMode = conf.IsWaveSuvEnabled() ? 1 : 0;
    std::memcpy(wave.m_HeadMatrix, matrix, sizeof matrix);
    wave.m_WaveModeWord = conf.GetWaveMode();
    // Unlike in MakeCurrentSetup, blanking and cell size are copied as set, with no vertical
    // conversion or rounding.
    wave.m_Blanking = settings.m_Blanking;
    wave.m_CellSize = settings.m_CellSize;
    wave.m_Beams = settings.m_Beams;
    wave.m_HrMaxVelocity = settings.m_HrMaxVelocity;
    return wave;
}
