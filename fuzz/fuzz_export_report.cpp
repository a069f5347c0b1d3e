// Feeds arbitrary configuration records to the processed header report: the bytes after the
// first are read as a data file's header (with the frames and checksums of the three records
// mended so that the settings are read), and the report and its data file format section are
// built from them with option bits and flags taken from the first bytes.
#include "platform/ByteAccess.h"
#include "fuzz/FuzzFrame.h"
#include "records/FileInfo.h"
#include "workspace/PelmiraGUIDoc.h"
#include "records/QlConfRecords.h"
#include "records/RecordFrame.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

using fuzzframe::FrameAt;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    constexpr size_t kControl = 5;
    if (size < kControl)
        return 0;
    const uint32_t bits = bytes::U32(data, 0);
    const uint8_t flags = data[4];
    Bytes header(data + kControl, data + size);
    if (header.size() >= kHeaderConfigBytes && (flags & 1)) {
        FrameAt(header, kHeaderHardwareOffset, REC_HARDWARE_CONFIG, HARDWARE_CONFIG_SIZE);
        FrameAt(header, kHeaderHeadOffset, REC_HEAD_CONFIG, HEAD_CONFIG_SIZE);
        FrameAt(header, kHeaderUserOffset, REC_USER_CONFIG, USER_CONFIG_SIZE);
    }

    CPelmiraGUIDoc doc;
    CFileInfo& info = (flags & 2) ? doc.m_rawFileInfo : doc.m_processedFileInfo;
    info.ReadHeader(header.data(), header.size());
    info.m_Path = "/data/site.skq";
    doc.m_bRawFile = (flags & 2) != 0;
    doc.m_nWaveBursts = flags >> 4;
    const std::string report = doc.FormatHeaderReport("/out/site", bits);
    const std::string format = doc.FormatDataFileFormat("/out/site", bits, (flags & 4) ? TRUE : FALSE);
    if (report.empty() || report.back() != '\n' || (bits != 0) != !format.empty())
        __builtin_trap();
    return 0;
}
