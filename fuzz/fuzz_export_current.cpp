// Runs the processed current export on a processed file made of a valid configuration header
// (instrument kind, beams, cells and coordinates from the input) and a body from the input:
// chunks of bytes, most of them framed as records. Chunk ids are steered towards the current
// records and their quality-controlled records, which may take the clock of the current record
// before them and the size the settings give, so that whole ensembles reach the line writers.
// Every output kind is exported, into a folder of this process.

#include "workspace/PelmiraGUIDoc.h"

#include "core/Clock.h"
#include "fuzz/FuzzFrame.h"
#include "fuzz/FuzzWorkspace.h"
#include "platform/ByteAccess.h"
#include "records/RecordFrame.h"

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

// The ids a chunk may take: the exported current records, their quality record, and others.
constexpr uint8_t kIds[] = {REC_VELOCITY,    REC_PROFILE_EXT,       REC_PROFILE,           REC_LARGE_PROFILE,
                            REC_HR_PROFILE,  REC_XB3RP_PROFILE,     REC_BURST_VELOCITY,    REC_PROCESSED_CURRENT,
                            REC_PROCESSED_CURRENT, REC_PROCESSED_CURRENT, REC_WAVE_PARAMS, REC_SENSOR};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    constexpr size_t kControl = 8;
    if (size < kControl)
        return 0;

    CQlConf conf;
    fuzzworkspace::SetUpConf(data, conf);
    conf.SetMeasurementInterval(data[4]);
    const int beams = conf.GetNumberOfBeams();
    const int cells = conf.GetNumberOfCells();
    std::vector<uint8_t> file = fuzzworkspace::ConfigHeader(conf);

    // The body: each chunk starts with a control byte: bits 0-4 the chunk length / 8, bit 5 the
    // chunk keeps its bytes unframed, bit 6 the clock of the last current record, bit 7 the size
    // the settings give a quality record. The chunk's second byte picks its id.
    size_t pos = kControl;
    std::vector<uint8_t> lastClock(8, 0);
    while (pos < size && file.size() < (1u << 20)) {
        const uint8_t control = data[pos++];
        const size_t n = std::min<size_t>(8u * (control & 0x1F) + 12, size - pos);
        std::vector<uint8_t> chunk(data + pos, data + pos + n);
        pos += n;
        if (chunk.size() >= 2 && !(control & 0x20)) {
            chunk[1] = kIds[chunk[1] % std::size(kIds)];
            if (chunk[1] == REC_PROCESSED_CURRENT && (control & 0x80)) {
                chunk.resize(static_cast<size_t>(GetExpectedRecordSize(REC_PROCESSED_CURRENT, beams, cells)), 0);
                chunk[12] = static_cast<uint8_t>(beams);
                chunk[13] = static_cast<uint8_t>(cells);
            }
            if (chunk.size() >= 12 && (control & 0x40) && chunk[1] == REC_PROCESSED_CURRENT)
                std::copy(lastClock.begin(), lastClock.end(), chunk.begin() + 4);
            Frame(chunk);
            if (chunk.size() >= 12 && chunk[1] != REC_PROCESSED_CURRENT)
                std::copy(chunk.begin() + 4, chunk.begin() + 12, lastClock.begin());
        }
        file.insert(file.end(), chunk.begin(), chunk.end());
    }

    static const fuzzworkspace::WorkFolderHolder work("fuzz-export-current");
    const std::filesystem::path& folder = work.Path();
    const std::filesystem::path skb = folder / "deploy.skb";
    fuzzworkspace::WriteWholeFile(skb, file);

    auto doc = std::make_unique<CPelmiraGUIDoc>();
    doc->m_strDataFilePath = doc->m_strProcessedFilePath = skb.string();
    doc->m_bProcessedFile = true;
    if (!doc->m_processedFileInfo.ReadHeader(file.data(), file.size()))
        return 0;
    doc->m_processedFileInfo.m_Path = skb.string();
    doc->m_processedFileInfo.m_CurrentInfo.m_WindowStart = CSystemTime(SYSTEMTIME{2024, 1, 0, 1, 0, 0, 0, 0});
    doc->m_processedFileInfo.m_CurrentInfo.m_WindowStop = CSystemTime(SYSTEMTIME{2024, 1, 0, 2, 0, 0, 0, 0});
    doc->m_exportSeparator = data[5] & 1 ? ";" : ",";
    doc->m_exportAnalogScaling = data[5] >> 1 & 1;
    doc->PrepareProcessing();
    const COleDateTime start(SYSTEMTIME{2000, 1, 0, 1, 0, 0, 0, 0});
    const COleDateTime end(SYSTEMTIME{2099, 12, 0, 31, 23, 59, 59, 0});
    doc->ExportCurrentData(start, end, (folder / "out").string(), data[6] & 1, data[6] >> 1 & 1,
                           EXPORT_CURRENT_MASK | EXPORT_HEADER | EXPORT_HEADER_REPORT);
    return 0;
}
