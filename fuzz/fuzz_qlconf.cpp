// Feeds arbitrary bytes to the three configuration loaders, then runs every getter, the
// derived values, the checksum refresh and the converting setters on whatever was accepted.
//
// Input: byte 0 selects options; the rest is taken as a file start (hardware, head and user
// record one after the other). With option bit 0 the three records get correct checksums
// before loading, so that arbitrary field contents reach the getters.

#include "records/QlConf.h"

#include "core/Clock.h"
#include "platform/ByteAccess.h"
#include "records/RecordFrame.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void Require(bool ok)
{
    if (!ok)
        std::abort();
}

void Seal(std::vector<uint8_t>& buf, size_t off, size_t n)
{
    if (off + n <= buf.size())
        bytes::PutU16(buf.data(), off + n - 2, RecordChecksum(buf.data() + off, static_cast<int>(n / 2) - 1));
}

// Every getter once; the results only need to exist.
void ReadAll(CQlConf& c)
{
    volatile double sink = 0;
    int a = 0, b = 0, d = 0;
    sink = sink + c.GetBeamAngle() + c.IsFastSampling() + c.GetFirmwareVersion() + c.GetKestalFirmwareVersion();
    sink = sink + static_cast<double>(c.GetFirmwareVersionString().size() + c.GetSerialNumber().size() +
                                      c.GetKestalId().size() + c.GetHeadSerialNumber().size() +
                                      c.GetDeploymentName().size() + c.GetComments().size());
    sink = sink + c.HasAstOption() + c.HasWpcOption() + c.HasIceOption() + c.HasHrOption() +
           c.HasSpecialModeOption() + c.HasPlusOption() + c.HasFirmwareFeature() + c.HasKestal() +
           static_cast<double>(c.GetRecorderSize()) + c.IsHeadKindA() + c.IsLabHeadKindB() + c.IsHeadKindZ() +
           c.IsSerialFlagA() + IsXb3rpInstrument(c);
    sink = sink + c.GetSoundSpeed() + c.GetSalinity() + c.GetHeadFrequency() + c.GetHeadBeams() + c.GetPowerOutput() +
           c.HasAnalogCalibration() + c.GetSerialOutputDelay() + c.GetNumberOfResends() + c.GetSyncDataOutDelay();
    sink = sink + c.GetDeploymentTime() + c.GetLowSnrThreshold() + c.GetSidelobeFraction() +
           c.GetEchoSpikeThreshold() + c.GetVelocityVariationStd() + c.GetWaveStartFrequency() +
           c.GetWaveEndFrequency() + c.GetCompassOffset() + c.GetPressureOffset() + c.GetSystem33Milli() +
           c.GetSystem33Percent() + c.GetSystem36Sine() + c.GetSystem40Cosine() + c.GetBcd426() + c.GetBcd431();
    sink = sink + c.GetModeCode() + c.GetTimingCode() + c.GetPowerLevel() + c.GetHrCode1() + c.GetHrCode2() +
           c.GetWaveModeCode() + c.GetWaveBurstCode() + c.GetWaveDataKind() + c.GetXb3rpWaveDataKind() +
           c.IsZCellPowerCode1() + c.IsAnalogInputUsed() + c.IsModeFlag12() + c.IsTimingFlag3Clear() +
           static_cast<double>(c.GetPhaseToVelPair()) + c.GetBlock486()[11] + c.GetDiagnosticsInterval();
    c.GetTimingFlags789(a, b, d);
    c.GetAnalogInputRouting(a, b);
    Require(a >= 0 && a <= 3 && b >= 0 && b <= 3);
    (void)sink;
}

double DoubleAt(const uint8_t* data, size_t size, size_t off)
{
    return off + 8 <= size ? bytes::F64(data, off) : 0.0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t options = data[0];
    std::vector<uint8_t> file(data + 1, data + size);
    const size_t hwAt = 0, headAt = HARDWARE_CONFIG_SIZE, userAt = HARDWARE_CONFIG_SIZE + HEAD_CONFIG_SIZE;
    if (options & 1) {
        Seal(file, hwAt, HARDWARE_CONFIG_SIZE);
        Seal(file, headAt, HEAD_CONFIG_SIZE);
        Seal(file, userAt, USER_CONFIG_SIZE);
    }
    auto at = [&](size_t off) { return off <= file.size() ? file.data() + off : nullptr; };
    auto left = [&](size_t off) { return off <= file.size() ? file.size() - off : 0; };

    CQlConf conf;
    // The load order decides when the type is derived; try both.
    BOOL hw = FALSE, head = FALSE, user = FALSE;
    if (options & 2) {
        head = conf.SetHeadConfig(at(headAt), left(headAt));
        hw = conf.SetHardwareConfig(at(hwAt), left(hwAt));
    } else {
        hw = conf.SetHardwareConfig(at(hwAt), left(hwAt));
        head = conf.SetHeadConfig(at(headAt), left(headAt));
    }
    user = conf.SetUserConfig(at(userAt), left(userAt));
    Require(conf.m_InstrumentType >= 0 && conf.m_InstrumentType <= 6);
    ReadAll(conf);

    // Every loader at every offset with the bytes actually left: no read past the end.
    CQlConf scan;
    for (size_t i = 0; i < file.size(); ++i) {
        scan.SetHardwareConfig(file.data() + i, file.size() - i);
        scan.SetHeadConfig(file.data() + i, file.size() - i);
        scan.SetUserConfig(file.data() + i, file.size() - i);
    }
    ReadAll(scan);

    // Records taken for writing carry fresh checksums.
    uint8_t outHw[HARDWARE_CONFIG_SIZE], outHead[HEAD_CONFIG_SIZE], outUser[USER_CONFIG_SIZE];
    conf.GetConfigRecords(outHw, outHead, outUser);
    if (hw)
        Require(IsRecordValid(outHw, sizeof outHw) == TRUE);
    if (head)
        Require(IsRecordValid(outHead, sizeof outHead) == TRUE);
    if (user)
        Require(IsRecordValid(outUser, sizeof outUser) == TRUE);

    // Converting setters with arbitrary doubles (NaN, infinities, huge values).
    const double v = DoubleAt(data, size, size >= 9 ? size - 8 : 0);
    conf.SetSoundSpeed(v);
    conf.SetSalinity(v);
    conf.SetLowSnrThreshold(v);
    conf.SetSidelobeFraction(v);
    conf.SetCompassOffset(v);
    conf.SetPressureOffset(v);
    conf.SetSystem33Milli(v);
    conf.SetSystem33Percent(v);
    conf.SetSystem36Sine(v);
    conf.SetSystem40Cosine(v);
    conf.SetWaveEndFrequency(v);
    conf.SetDeploymentTime(v);
    conf.SetAnalogInputRouting(static_cast<int>(options >> 4), static_cast<int>(options & 0xF));
    ReadAll(conf);

    // Default records from input texts.
    const std::string_view text(reinterpret_cast<const char*>(file.data()), std::min<size_t>(file.size(), 40));
    // A fixed clock: the default user record holds the deployment time.
    static const FixedClock clock(CSystemTime(SYSTEMTIME{2024, 1, 0, 1, 0, 0, 0, 0}));
    CQlConf made;
    made.m_InstrumentType = options % 8;
    made.SetDefaultHardwareConfig(text);
    made.SetDefaultHeadConfig(text, options, options % 5);
    made.SetDefaultUserConfig(options % 8, clock);
    made.GetInstrumentType();
    ReadAll(made);
    made.GetConfigRecords(outHw, outHead, outUser);
    Require(IsRecordValid(outHw, sizeof outHw) == TRUE);
    Require(IsRecordValid(outHead, sizeof outHead) == TRUE);
    Require(IsRecordValid(outUser, sizeof outUser) == TRUE);
    return 0;
}
