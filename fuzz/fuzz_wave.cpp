// Feeds arbitrary wave records (burst headers and samples, the instrument's processing record
// and the processed wave records) to CWaveDataEx, then asks for every row. Most records get a
// mended frame (size word and checksum) so that their contents reach the decoders; some are
// passed as they are. A complete burst may go through the wave library with one of a few
// sound parameter sets.
#include "platform/ByteAccess.h"
#include "processing/WaveDataEx.h"
#include "records/RecordFrame.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint8_t kIds[] = {0x30, 0x31, 0x35, 0x36, 0x60, 0x61, 0x62, 0x63, 0x65, 0x66, 0x67, 0x6A, 0x02};

// Reads the next bytes of the input.
struct Input {
    const uint8_t* p;
    size_t left;
    uint8_t Byte()
    {
        if (left == 0)
            return 0;
        --left;
        return *p++;
    }
    size_t Take(uint8_t* out, size_t n)
    {
        n = std::min(n, left);
        std::memcpy(out, p, n);
        p += n;
        left -= n;
        return n;
    }
};

// A record of the id with the payload from the input and, when mended, a valid frame.
Bytes MakeRecord(Input& in, uint8_t id, bool mend)
{
    size_t size = in.Byte() | (static_cast<size_t>(in.Byte()) << 8);
    size = std::clamp<size_t>(size & ~size_t{1}, 8, 20000);
    if (id == REC_WAVE_DATA_EXT)
        size = 24;
    // 0x35 keeps its checksum in the word after the declared size.
    const size_t total = id == REC_WAVE_PROCESSING ? size + 2 : size;
    Bytes r(total, 0);
    in.Take(r.data(), total);
    if (!mend)
        return r;
    r[0] = RECORD_SYNC;
    r[1] = id;
    if (id != REC_WAVE_DATA_EXT)
        bytes::PutU16(r.data(), 2, static_cast<uint16_t>(size / 2));
    const size_t checksumAt = id == REC_WAVE_PROCESSING ? size : size - 2;
    bytes::PutU16(r.data(), checksumAt, RecordChecksum(r.data(), static_cast<int>(size / 2 - 1)));
    return r;
}

WaveProcPar ParametersFor(uint8_t selector)
{
    WaveProcPar p{};
    p.method = 1 + selector % 4;
    p.spectrumType = (selector >> 2) % 4;
    p.startFreq = 0.02f;
    p.endFreq = 0.49f;
    p.astStartFreq = 0.02f;
    p.astEndFreq = 0.99f;
    p.freqStep = 0.01f;
    p.mountingHeight = 0.5f;
    p.crossSmoothing = p.autoSmoothing = 32;
    p.beamMask = (selector & 0x10) ? 15 : 7;
    p.numDirections = 90;
    p.reverse = (selector >> 5) & 1;
    return p;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Input in{data, size};
    auto w = std::make_unique<CWaveDataEx>();

    WaveSetup setup;
    setup.m_InstrumentType = 3;
    setup.m_SamplingRateCode = 1 + in.Byte() % 2;
    setup.m_HeadFrequency = (in.Byte() & 1) ? 1e6 : 0.0;
    setup.m_BeamAngle = 25.0;
    setup.m_NoiseAveragingCount = 16;
    setup.m_WaveCoordinateSystem = in.Byte() % 4;
    setup.m_AstOption = in.Byte() & 1;
    const uint8_t modes = in.Byte();
    setup.m_SuvMode = modes & 1;
    setup.m_AnalogRouting1 = (modes >> 1) & 3;
    w->SetSetup(setup);
    const uint8_t selector = in.Byte();
    const bool process = selector & 0x80;
    if (process)
        w->SetProcessingParameters(ParametersFor(selector));

    for (int n = 0; n < 64 && in.left > 0; ++n) {
        const uint8_t choice = in.Byte();
        const uint8_t id = kIds[(choice & 0x7F) % sizeof kIds];
        const Bytes r = MakeRecord(in, id, (choice & 0x80) == 0);
        w->Decode(nullptr, r);
        w->CWaveData::Decode(nullptr, r, choice & 1);
        if (process && w->IsBurstComplete() && !w->IsBurstProcessed())
            w->ProcessBurst(choice & 2);
    }

    (void)w->FormatProcessingReport(TRUE);
    (void)w->FormatWaveParameterLine();
    (void)w->FormatDirectionAxis();
    (void)w->FormatFrequencyAxis("%.2f", TRUE);
    (void)w->FormatFrequencyAxis("%.3f", FALSE);
    (void)w->FormatEnergySpectrumLine();
    (void)w->FormatMeanDirectionLine();
    (void)w->FormatDirectionalSpectrumRows();
    (void)w->FormatFourierCoefficientRows();
    (void)w->FormatAstSeriesRows(1);
    (void)w->WriteLine(); // no file is open: nothing is written
    if (process)
        w->ComputeDirectionalSpectra(selector & 3);
    return 0;
}
