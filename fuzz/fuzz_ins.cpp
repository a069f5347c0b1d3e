// Feeds arbitrary inertial records to the inertial sensor decoder, as they come and with a
// repaired frame (sync, id, size word, checksum) so that the data types' own checks are
// reached, then rotates a velocity with whatever orientation the decoder holds. A refused
// record must leave the decoder as it was; the angles stay in their ranges.

#include "processing/CoordTrans.h"
#include "processing/INSData.h"
#include "records/RecordFrame.h"
#include "records/RecordHelpers.h"

#include "platform/ByteAccess.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

namespace {

void Require(bool ok)
{
    if (!ok)
        std::abort();
}

std::vector<uint8_t> State(const CINSData& d)
{
    std::vector<uint8_t> s;
    auto add = [&s](const auto& member) {
        const auto* p = reinterpret_cast<const uint8_t*>(&member);
        s.insert(s.end(), p, p + sizeof member);
    };
    add(d.m_Time), add(d.m_RecordTime), add(d.m_EnsembleCounter), add(d.m_Timer);
    add(d.m_Acceleration), add(d.m_AngularRate), add(d.m_Magnetometer), add(d.m_OrientationMatrix);
    add(d.m_DeltaAngle), add(d.m_DeltaVelocity), add(d.m_MagneticField), add(d.m_EnuVelocity);
    add(d.m_Heading), add(d.m_Pitch), add(d.m_Roll), add(d.m_Valid);
    return s;
}

// The bytes as a record with a correct frame: the size word says the (even) length, and
// the last word is the frame checksum.
std::vector<uint8_t> Framed(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> r(data, data + size);
    if (r.size() % 2)
        r.pop_back();
    if (r.size() < 8)
        r.resize(8, 0);
    r[0] = RECORD_SYNC;
    r[1] = REC_INS_DATA;
    bytes::PutU16(r.data(), 2, static_cast<uint16_t>(r.size() / 2));
    const int words = static_cast<int>(r.size() / 2);
    bytes::PutU16(r.data(), r.size() - 2, RecordChecksum(r.data(), words - 1));
    return r;
}

// The bytes laid out as a record of their data type's own size with both checksums repaired,
// so that every decoded value comes from the input.
std::vector<uint8_t> FramedAsDataType(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> r(data, data + size);
    if (r.size() < 6)
        r.resize(6, 0);
    const int typeSize = GetInsRecordSize(r[5]);
    if (typeSize == 0)
        return Framed(r.data(), r.size());
    r.resize(static_cast<size_t>(typeSize), 0);
    if (r[5] == 0xCC)
        bytes::PutU16(r.data(), 82, ByteChecksum(r.data() + 5, 76));
    else if (r[5] != 0xC3)
        bytes::PutU16(r.data(), 46, ByteChecksum(r.data() + 5, 40));
    return Framed(r.data(), r.size());
}

void Decode(CINSData& d, const std::vector<uint8_t>& record, size_t available)
{
    // A buffer of exactly the bytes offered, so that any read past them is caught.
    std::vector<uint8_t> offered(record.begin(), record.begin() + available);
    const std::vector<uint8_t> before = State(d);
    SYSTEMTIME t{};
    t.wYear = 2020;
    if (!d.ParseRecord(t, std::span<const uint8_t>(offered.data(), offered.size()))) {
        // Only a failed inner checksum may have taken the time and the counter.
        std::vector<uint8_t> after = State(d);
        if (after != before) {
            Require(after.size() == before.size());
            const size_t taken = 2 * sizeof(SYSTEMTIME) + sizeof(uint32_t);
            Require(std::memcmp(after.data() + taken, before.data() + taken, after.size() - taken) == 0);
        }
    }
}

void Rotate(CINSData& d, const uint8_t* data, size_t size)
{
    double xyz[3] = {1.0, -0.5, 0.25};
    if (size >= 24)
        for (int i = 0; i < 3; ++i)
            xyz[i] = bytes::F64(data, 8 * static_cast<size_t>(i));
    double enu[3];
    double heading = -1, pitch = -1, roll = -1;
    Require(d.RotateToEnu(xyz, enu, heading, pitch, roll) == TRUE);
    Require(std::isnan(heading) || (heading >= 0.0 && heading <= 360.0));
    Require(std::isnan(pitch) || (pitch >= -90.0 && pitch <= 90.0));
    Require(std::isnan(roll) || (roll >= -180.0 && roll <= 180.0));

    // The orientation as a head matrix: singular, NaN and huge values must all be survived.
    double head[9];
    for (int i = 0; i < 9; ++i)
        head[i] = d.m_OrientationMatrix[i];
    CCoordTrans t;
    const int32_t from = static_cast<int32_t>(size % 3);
    const int32_t to = static_cast<int32_t>((size / 3) % 3);
    t.SetMatrix(from, to, head, (size & 1) != 0, 3);
    t.SetAttitude(heading, pitch, roll);
    double out[3];
    t.Transform(xyz, out);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CINSData d;
    std::vector<uint8_t> raw(data, data + size);
    Decode(d, raw, raw.size());
    Rotate(d, data, size);

    const std::vector<uint8_t> framed = Framed(data, size);
    Decode(d, framed, framed.size());
    // The same record cut short at a point the input chooses.
    if (size > 0)
        Decode(d, framed, data[0] % (framed.size() + 1));
    Rotate(d, data, size);

    const std::vector<uint8_t> typed = FramedAsDataType(data, size);
    Decode(d, typed, typed.size());
    Rotate(d, data, size);
    return 0;
}
