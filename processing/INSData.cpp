#include "processing/INSData.h"

#include "platform/ByteAccess.h"
#include "processing/Matrix.h"
#include "records/RecordFrame.h"
#include "records/RecordHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr double kStandardGravity = 9.80665;

enum class Block { Acceleration, AngularRate, Magnetometer, Orientation, DeltaAngle, DeltaVelocity, MagneticField };

struct BlockAt {
    size_t offset;
    Block block;
};

// Where each data type keeps its values. The inner checksum is the 16-bit byte sum of
// checksumBytes bytes from offset 5 (none when 0), stored at checksumAt.
struct InsLayout {
    uint8_t subType;
    BlockAt blocks[4];
    size_t blockCount;
    size_t timerAt;
    int checksumBytes;
    size_t checksumAt;
};

constexpr InsLayout kInsLayouts[] = {
    {0xCC,
     {{6, Block::Acceleration}, {18, Block::AngularRate}, {30, Block::Magnetometer}, {42, Block::Orientation}},
     4, 78, 76, 82},
    {0xD2, {{6, Block::Acceleration}, {18, Block::AngularRate}, {30, Block::Magnetometer}}, 3, 42, 40, 46},
    {0xD3, {{6, Block::DeltaAngle}, {18, Block::DeltaVelocity}, {30, Block::MagneticField}}, 3, 42, 40, 46},
    {0xC3, {{6, Block::DeltaAngle}, {18, Block::DeltaVelocity}, {30, Block::Orientation}}, 3, 66, 0, 0},
};

const InsLayout* FindLayout(uint8_t subType)
{
    for (const InsLayout& layout : kInsLayouts)
        if (layout.subType == subType)
            return &layout;
    return nullptr;
}

// atan2 in degrees, 0 when both parts are 0 (also for -0, where atan2 gives +-180).
double Atan2OrZero(double y, double x)
{
    if (y == 0.0 && x == 0.0)
        return 0.0;
    return std::atan2(y, x) * kDegreesPerRadian;
}

} // namespace

CINSData::CINSData() { Reset(); }

void CINSData::Reset()
{
    m_Time = SYSTEMTIME{};
    m_RecordTime = SYSTEMTIME{};
    m_EnsembleCounter = 0;
    m_Timer = 0;
    std::fill(std::begin(m_Acceleration), std::end(m_Acceleration), 0.0f);
    std::fill(std::begin(m_AngularRate), std::end(m_AngularRate), 0.0f);
    std::fill(std::begin(m_Magnetometer), std::end(m_Magnetometer), 0.0f);
    std::fill(std::begin(m_OrientationMatrix), std::end(m_OrientationMatrix), 0.0f);
    std::fill(std::begin(m_DeltaAngle), std::end(m_DeltaAngle), 0.0f);
    std::fill(std::begin(m_DeltaVelocity), std::end(m_DeltaVelocity), 0.0f);
    std::fill(std::begin(m_MagneticField), std::end(m_MagneticField), 0.0f);
    std::fill(std::begin(m_EnuVelocity), std::end(m_EnuVelocity), 0.0);
    m_Heading = 0.0;
    m_Pitch = 0.0;
    m_Roll = 0.0;
    m_Valid = 0;
}

BOOL CINSData::ParseRecord(const SYSTEMTIME& time, std::span<const uint8_t> record)
{
    if (!IsRecordValid(record.data(), record.size()) || record[1] != REC_INS_DATA)
        return FALSE;
    // A valid frame is at least 8 bytes, all readable, so the counter and the data type are.
    const int size = GetRecordSize(record.data());
    const uint8_t subType = record[5];
    const InsLayout* layout = FindLayout(subType);
    // Every field of a data type lies inside its own record size, so a record of another
    // size is refused before anything is taken.
    if (layout != nullptr && size != GetInsRecordSize(subType))
        return FALSE;

    m_Time = time;
    m_RecordTime = time;
    m_EnsembleCounter = record[4];
    if (layout == nullptr) {
        m_Valid = 1;
        return TRUE;
    }

    const uint8_t* r = record.data();
    if (layout->checksumBytes > 0 &&
        ByteChecksum(r + 5, layout->checksumBytes) != bytes::U16(r, layout->checksumAt))
        return FALSE;

    for (size_t b = 0; b < layout->blockCount; ++b) {
        const size_t at = layout->blocks[b].offset;
        float* to = nullptr;
        size_t count = 3;
        bool inG = false; // delta velocity comes in g and is kept in m/s
        switch (layout->blocks[b].block) {
        case Block::Acceleration: to = m_Acceleration; break;
        case Block::AngularRate: to = m_AngularRate; break;
        case Block::Magnetometer: to = m_Magnetometer; break;
        case Block::Orientation: to = m_OrientationMatrix; count = 9; break;
        case Block::DeltaAngle: to = m_DeltaAngle; break;
        case Block::DeltaVelocity: to = m_DeltaVelocity; inG = true; break;
        case Block::MagneticField: to = m_MagneticField; break;
        }
        for (size_t i = 0; i < count; ++i) {
            const float v = bytes::F32(r, at + 4 * i);
            to[i] = inG ? static_cast<float>(v * kStandardGravity) : v;
        }
    }
    m_Timer = bytes::U32(r, layout->timerAt);
    m_Valid = 1;
    return TRUE;
}

BOOL CINSData::RotateToEnu(std::span<const double, 3> xyz, std::span<double, 3> enu, double& heading,
                           double& pitch, double& roll)
{
    math::matrix s(3, 3), a(3, 3), b(3, 3);
    for (size_t r = 0; r < 3; ++r)
        for (size_t c = 0; c < 3; ++c)
            s(r, c) = m_OrientationMatrix[3 * r + c];
    // The sensor's axes against the instrument's, on either side of its orientation.
    a(0, 2) = -1;
    a(1, 1) = 1;
    a(2, 0) = 1;
    b(0, 1) = 1;
    b(1, 0) = 1;
    b(2, 2) = -1;
    const math::matrix k = a * s * b;

    for (size_t i = 0; i < 3; ++i)
        m_EnuVelocity[i] = k(0, i) * xyz[0] + k(1, i) * xyz[1] + k(2, i) * xyz[2];

    m_Roll = Atan2OrZero(k(1, 2), k(2, 2));
    // A single-precision matrix can put this element just past +-1.
    m_Pitch = std::asin(std::clamp(k(0, 2), -1.0, 1.0)) * kDegreesPerRadian;
    double h = 90.0 - Atan2OrZero(k(0, 1), k(0, 0));
    if (h < 0.0)
        h += 360.0;
    if (h > 360.0)
        h -= 360.0;
    m_Heading = h;

    std::copy(std::begin(m_EnuVelocity), std::end(m_EnuVelocity), enu.begin());
    heading = m_Heading;
    pitch = m_Pitch;
    roll = m_Roll;
    return TRUE;
}
