// Runs the whole processing run on a raw file made of a valid configuration header (instrument
// kind, beams, cells and options from the input) and a body from the input: chunks of bytes, most
// of them given a sync byte, size word and checksum so that they pass as records, some repeated
// so that wave bursts can fill up. The span covers every clock a record can carry, so that the
// records reach the quality control and the wave library, with the wave beams from the input
// (which give the method its channels). Then the run's wave set-up takes the file's bursts
// once more with another instrument kind the library handles (the four-beam kind among them).

#include "workspace/PelmiraGUIDoc.h"

#include "core/Clock.h"
#include "fuzz/FuzzFrame.h"
#include "fuzz/FuzzWorkspace.h"
#include "platform/ByteAccess.h"
#include "processing/WaveDataEx.h"
#include "records/RecordFrame.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using fuzzframe::Frame;

// The instrument kinds of the wave library beyond the run's own: the velocimeter, the wave
// profiler and the four-beam kind.
constexpr int kWaveKinds[] = {1, 3, 16};

// The file's wave records through a fresh wave set-up made from the run's, of another kind:
// every complete burst processed, with its directional spectra.
void WavesOfKind(const CPelmiraGUIDoc& doc, const std::vector<uint8_t>& file, int kind)
{
    auto w = std::make_unique<CWaveDataEx>();
    WaveSetup setup = doc.m_waveDataEx.m_Setup;
    setup.m_InstrumentType = kind;
    w->SetSetup(setup);
    w->SetProcessingParameters(doc.m_waveDataEx.m_ProcPar);
    for (size_t pos = kHeaderConfigBytes; pos + 4 <= file.size();) {
        const uint8_t* r = file.data() + pos;
        const int size = GetRecordSize(r);
        if (r[0] != RECORD_SYNC || size < 8 || static_cast<size_t>(size) > file.size() - pos) {
            ++pos;
            continue;
        }
        if (r[1] == REC_WAVE_HEADER || r[1] == REC_WAVE_DATA || r[1] == REC_WAVE_DATA_EXT ||
            r[1] == REC_WAVE_DATA_CELLS) {
            w->Decode(nullptr, std::span<const uint8_t>(r, static_cast<size_t>(size)));
            if (w->IsBurstComplete() && !w->IsBurstProcessed()) {
                w->ProcessBurst(TRUE);
                w->ComputeDirectionalSpectra(kind % 4);
            }
        }
        pos += static_cast<size_t>(size);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    constexpr size_t kControl = 8;
    if (size < kControl)
        return 0;

    CQlConf conf;
    fuzzworkspace::SetUpConf(data, conf);
    if (data[3] & 8)
        conf.SetAdvOutputFormat(1);
    if (data[3] & 16)
        conf.SetWaveSuvEnabled(TRUE);
    std::vector<uint8_t> file = fuzzworkspace::ConfigHeader(conf);

    // The body: each chunk starts with a control byte: bits 0-6 the chunk length / 2, bit 7 a
    // repeated record (the next byte gives the count x 16). A chunk starting with 0xFF stays as
    // it is; every other one is framed as a record.
    size_t pos = kControl;
    while (pos < size && file.size() < (1u << 20)) {
        const uint8_t control = data[pos++];
        size_t repeat = 1;
        if ((control & 0x80) && pos < size)
            repeat = 1 + data[pos++] * 16u;
        const size_t n = std::min<size_t>(2u * (control & 0x7F) + 8, size - pos);
        std::vector<uint8_t> chunk(data + pos, data + pos + n);
        pos += n;
        if (chunk.empty() || chunk[0] != 0xFF)
            Frame(chunk);
        for (size_t k = 0; k < repeat; ++k)
            file.insert(file.end(), chunk.begin(), chunk.end());
    }

    static const fuzzworkspace::WorkFolderHolder work("fuzz-processing");
    const std::filesystem::path& folder = work.Path();
    const std::filesystem::path raw = folder / "raw.skq";
    fuzzworkspace::WriteWholeFile(raw, file);

    auto doc = std::make_unique<CPelmiraGUIDoc>();
    doc->m_strRawFilePath = raw.string();
    doc->m_strProcessedFilePath = (folder / "raw.skb").string();
    doc->m_bRawFile = true;
    if (!doc->m_rawFileInfo.ReadHeader(file.data(), file.size()))
        return 0;
    // Settings the user could have changed, beyond the range too.
    if (data[5] & 1)
        doc->m_rawFileInfo.m_Config.m_Cells = static_cast<int16_t>(data[6]);
    if (data[5] & 2)
        doc->m_rawFileInfo.m_Config.m_Beams = static_cast<uint16_t>(data[7] % 8);
    doc->m_waveProcParam.m_Method = 1 + (data[5] >> 2) % 4;
    // Any non-empty set of the four beams: with the method, it gives the channels.
    doc->m_waveProcParam.m_BeamMask = 1 + data[4] % 15;
    doc->m_profProcParam.m_CorrelationCheck = data[5] & 0x40;
    // The surface-track option (which MLM with the surface track needs).
    if (data[5] & 0x80)
        doc->m_rawFileInfo.m_Config.m_AstOption = 1;
    doc->m_rawFileInfo.m_CurrentInfo.m_WindowStart = CSystemTime(SYSTEMTIME{2000, 1, 0, 1, 0, 0, 0, 0});
    doc->m_rawFileInfo.m_CurrentInfo.m_WindowStop = CSystemTime(SYSTEMTIME{2099, 12, 0, 31, 23, 59, 59, 0});
    doc->m_fileFirstTime = CSystemTime(SYSTEMTIME{2024, 1, 0, 1, 0, 0, 0, 0});
    doc->m_fileLastTime = CSystemTime(SYSTEMTIME{2024, 1, 0, 2, 0, 0, 0, 0});
    doc->m_segmentStart = doc->m_fileFirstTime;
    doc->m_segmentEnd = CSystemTime(SYSTEMTIME{2024, 1, 0, 1, 0, 0, 1, 0});
    doc->ProcessDataFile();
    if (data[3] & 0x60)
        WavesOfKind(*doc, file, kWaveKinds[((data[3] >> 5) & 3) - 1]);
    return 0;
}
