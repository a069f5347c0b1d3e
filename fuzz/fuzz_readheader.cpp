// Feeds arbitrary bytes to CFileInfo::ReadHeader: as they are, with the frames and checksums
// of the three configuration records (and of the XB3RP configuration record) mended so that
// the settings and the string record behind them are read, and once more with the XB3RP
// hardware serial. The same bytes are also loaded as the archives of the header objects.
#include "platform/ByteAccess.h"
#include "fuzz/FuzzFrame.h"
#include "records/QlConfRecords.h"
#include "records/FileInfo.h"
#include "records/RecordFrame.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

using fuzzframe::FrameAt;

void Read(const Bytes& bytes)
{
    CFileInfo info;
    info.ReadHeader(bytes.data(), bytes.size());
    (void)info.GetFirstTime();
    (void)info.GetLastTime();
    const size_t text = info.GetConfigText().size();
    if (text != 0 && (text < kStringRecordTextOffset || kHeaderStringRecordOffset + text > bytes.size()))
        __builtin_trap();
}

template <typename T>
void Load(const uint8_t* data, size_t size)
{
    T object;
    try {
        CArchive ar(std::span<const uint8_t>(data, size));
        object.Serialize(ar);
    } catch (const CArchiveException&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Bytes bytes(data, data + size);
    Read(bytes);

    if (size >= kXb3rpConfigRecordBytes) {
        Bytes xb3rp = bytes;
        FrameAt(xb3rp, 0, REC_XB3RP_CONFIG, kXb3rpConfigRecordBytes);
        Read(xb3rp);
    }
    if (size >= kHeaderConfigBytes) {
        Bytes classic = bytes;
        FrameAt(classic, kHeaderHardwareOffset, REC_HARDWARE_CONFIG, HARDWARE_CONFIG_SIZE);
        FrameAt(classic, kHeaderHeadOffset, REC_HEAD_CONFIG, HEAD_CONFIG_SIZE);
        FrameAt(classic, kHeaderUserOffset, REC_USER_CONFIG, USER_CONFIG_SIZE);
        Read(classic);

        std::memcpy(classic.data() + hwcfg::SERIAL, "XB3RP", 5);
        FrameAt(classic, kHeaderHardwareOffset, REC_HARDWARE_CONFIG, HARDWARE_CONFIG_SIZE);
        Read(classic);
    }

    Load<CFileInfo>(data, size);
    Load<CDataInfo>(data, size);
    Load<CDataFile>(data, size);
    return 0;
}
