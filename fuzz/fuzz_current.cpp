// Feeds a sequence of records, most of them given a sync byte, size word and checksum so that
// they pass the frame check, to the current-data decoders of a plain and a profile ensemble
// under a set-up taken from the input, then runs every text formatter, the coordinate
// transformation and the copy. Each record lies in a heap block of exactly its bytes, so a
// read past it is caught.

#include "processing/CurrentData.h"
#include "processing/ProfileData.h"
#include "fuzz/FuzzFrame.h"
#include "records/RecordFrame.h"

#include "platform/ByteAccess.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using fuzzframe::Frame;

void Format(const CCurrentData& d, int first, int second)
{
    for (int beam = -1; beam <= 4; ++beam) {
        (void)d.FormatVelocityLine(beam, first, second);
        (void)d.FormatAmplitudeLine(beam, first, second);
        (void)d.FormatCorrelationLine(beam, first, second);
    }
    (void)d.FormatCellRows(first, second);
    (void)d.FormatColumnHeader(";");
    (void)d.FormatSpeedDirection(", ");
    (void)d.FormatNmeaSentences();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    constexpr size_t kHeader = 16;
    if (size < kHeader)
        return 0;

    CurrentSetup s;
    s.m_Kind = data[0] % 7;
    s.m_Beams = static_cast<int8_t>(data[1]);               // also out of range: clamped
    s.m_Cells = static_cast<int16_t>(bytes::U16(data, 2));  // likewise
    s.m_ZCell = data[4] & 1;
    s.m_HighResolution = (data[4] >> 1) & 1;
    s.m_Xb3rp = (data[4] >> 2) & 1;
    s.m_VelocityScale = (data[4] & 8) ? 0.0001 : 0.001;
    s.m_AnalogRouting1 = (data[4] >> 4) & 3;
    s.m_AnalogRouting2 = (data[4] >> 6) & 3;
    s.m_CoordinateSystem = data[5] % 4;
    for (int k = 0; k < 4; ++k)
        s.m_DefaultNoise[k] = data[6];
    const bool averaging = data[7] & 1;
    const bool processed = data[7] & 2;
    const bool downward = data[7] & 4;

    TransformSetup t{};
    t.m_Blanking = data[8] * 0.01;
    t.m_CellSize = data[9] * 0.01;
    t.m_HasZCell = data[10] & 1;
    for (int k = 0; k < 16; ++k)
        t.m_HeadMatrix[k] = static_cast<int16_t>((k % 5 == 0 ? 4096 : 0) + static_cast<int8_t>(data[11]) * (k + 1));
    for (int k = 0; k < 9; ++k)
        t.m_ZCellMatrix[k] = static_cast<int16_t>((k % 4 == 0 ? 4096 : 0) + static_cast<int8_t>(data[12]) * k);

    CCurrentData current;
    current.SetSetup(s);
    current.m_Averaging = averaging;
    CProfileData profile;
    profile.SetSetup(s);
    profile.m_Averaging = averaging;
    profile.SetTransforms(t);
    profile.SelectAll();
    const SYSTEMTIME override{2024, 5, 5, 17, 12, 0, 0, 0};

    size_t pos = kHeader;
    while (pos + 3 <= size) {
        const size_t want = bytes::U16(data, pos);
        const bool frame = data[pos + 2] & 1;
        const bool useOverride = data[pos + 2] & 2;
        pos += 3;
        const size_t n = std::min(want, size - pos);
        std::vector<uint8_t> record(data + pos, data + pos + n);
        pos += n;
        if (frame)
            Frame(record);
        std::unique_ptr<uint8_t[]> block(new uint8_t[record.size()]);
        if (!record.empty()) // an empty vector's data() may be null, which memcpy must not get
            std::memcpy(block.get(), record.data(), record.size());
        const std::span<const uint8_t> exact(block.get(), record.size());
        const SYSTEMTIME* when = useOverride ? &override : nullptr;
        current.Decode(when, exact, processed);
        profile.Decode(when, exact, processed);
    }
    if (averaging) {
        current.FinishAverage(processed);
        profile.FinishAverage(processed);
    }

    const int first = static_cast<int8_t>(data[13]);
    const int second = static_cast<int8_t>(data[14]);
    Format(current, first, second);
    profile.Transform(data[15] * 1.5, static_cast<int8_t>(data[13]) * 0.5, static_cast<int8_t>(data[14]) * 0.5,
                      downward);
    CProfileData copy;
    copy = profile;
    Format(copy, first, second);
    return 0;
}
