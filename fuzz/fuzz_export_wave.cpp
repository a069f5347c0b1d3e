// Exports a processed file made of a valid configuration header and a body from the input with
// every wave bit into a folder of this process. Most body chunks are framed as processed wave
// records (0x60 to 0x67) with the clock of one of a few bursts, so that bursts are read back,
// their spectra computed again and their rows formatted; the rest stays as it is.

#include "workspace/PelmiraGUIDoc.h"

#include "core/Clock.h"
#include "fuzz/FuzzFrame.h"
#include "fuzz/FuzzWorkspace.h"
#include "platform/ByteAccess.h"
#include "records/RecordFrame.h"
#include "records/RecordHelpers.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using fuzzframe::Frame;

constexpr uint32_t kAllWaveBits = EXPORT_HEADER_REPORT | EXPORT_WAVE_PARAMETERS | EXPORT_ENERGY_SPECTRA |
                                  EXPORT_DIRECTIONAL_SPECTRA | EXPORT_FULL_DIRECTIONAL_SPECTRA |
                                  EXPORT_FOURIER_COEFFICIENTS | EXPORT_AST_TIME_SERIES | EXPORT_WFT;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    constexpr size_t kControl = 4;
    if (size < kControl)
        return 0;

    const FixedClock clock(CSystemTime(SYSTEMTIME{2024, 1, 0, 1, 0, 0, 0, 0}));
    CQlConf conf;
    conf.SetDefaultHardwareConfig("SKQ 1004");
    conf.SetDefaultHeadConfig("WHP 2004", data[0] & 1 ? 1000 : 2000, 3);
    conf.SetDefaultUserConfig(INSTRUMENT_TYPE_WAVE_PROFILER, clock);
    conf.SetNumberOfBeams(3);
    conf.SetNumberOfCells(1 + data[0] % 16);
    if (data[0] & 16)
        conf.SetWaveSuvEnabled(TRUE);
    std::vector<uint8_t> file = fuzzworkspace::ConfigHeader(conf);

    // The body: each chunk starts with a control byte: bits 0-6 the chunk length / 2 (from 8
    // bytes on), bit 7 a chunk left as it is. A framed chunk gets the id 0x60 + (its first byte
    // % 8) and the clock of burst (its second byte % 4), one minute apart.
    size_t pos = kControl;
    while (pos < size && file.size() < (1u << 20)) {
        const uint8_t control = data[pos++];
        const size_t n = std::min<size_t>(2u * (control & 0x7F) + 8, size - pos);
        std::vector<uint8_t> chunk(data + pos, data + pos + n);
        pos += n;
        if (!(control & 0x80) && chunk.size() >= 12) {
            const uint8_t burst = chunk[1] % 4;
            chunk[1] = static_cast<uint8_t>(REC_WAVE_PARAMS + chunk[0] % 8);
            const BcdClock c{ByteToBcd(burst), 0, 0x01, 0, 0x24, 0x01};
            WriteBcdClock(chunk.data() + 4, c);
            Frame(chunk);
        }
        file.insert(file.end(), chunk.begin(), chunk.end());
    }

    static const fuzzworkspace::WorkFolderHolder work("fuzz-export-wave");
    const std::filesystem::path& folder = work.Path();
    const std::filesystem::path skb = folder / "wave.skb";
    fuzzworkspace::WriteWholeFile(skb, file);

    auto doc = std::make_unique<CPelmiraGUIDoc>();
    doc->m_strProcessedFilePath = skb.string();
    doc->m_bProcessedFile = true;
    if (!doc->m_processedFileInfo.ReadHeader(file.data(), file.size()))
        return 0;
    doc->m_waveProcParam.m_Method = 1 + data[1] % 4;
    doc->m_waveProcParam.m_SpectrumType = data[2] % 4;
    doc->m_processedFileInfo.m_CurrentInfo.m_WindowStart = CSystemTime(SYSTEMTIME{2024, 1, 0, 1, 0, 0, 0, 0});
    doc->m_processedFileInfo.m_CurrentInfo.m_WindowStop = CSystemTime(SYSTEMTIME{2024, 1, 0, 1, 0, 0, data[3], 0});
    doc->PrepareProcessing();
    const COleDateTime start(2000, 1, 1, 0, 0, 0);
    const COleDateTime end(2099, 12, 31, 23, 59, 59);
    doc->ExportWaveData(start, end, (folder / "out").string(), data[3] & 1, kAllWaveBits);
    return 0;
}
