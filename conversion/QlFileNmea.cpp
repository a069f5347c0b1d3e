// CQlFile NMEA sentences: "$PQVMI", "$PQVMS" and one "$PQVMC" per cell of a profile record,
// the "$PQVMI" of an XB3RP ensemble, and the sentences of the wave result records.
#include "conversion/QlFile.h"

#include "platform/ByteAccess.h"
#include "platform/StrFormat.h"
#include "records/RecordFrame.h"
#include "records/RecordHelpers.h"

#include <cmath>

namespace {

// Drops every space, inner ones included, so a padded serial number becomes one compact sentence
// field.
std::string WithoutBlanks(std::string s)
{
    std::erase(s, ' ');
    return s;
}

// "MMDDYY,hhmmss"; the fields of a clock that is no date print as -1.
std::string SentenceTime(const COleDateTime& t)
{
    // Only the last two digits of the year are printed, so 2024 gives 24.
    const int year = t.GetYear();
    return StrPrintf("%2.2d%2.2d%2.2d,%2.2d%2.2d%2.2d", t.GetMonth(), t.GetDay(), year < 0 ? -1 : year % 100,
                     t.GetHour(), t.GetMinute(), t.GetSecond());
}

// The clock starts at byte 4 of the record and passes through COleDateTime, so SentenceTime sees
// whether it is a real date.
std::string RecordSentenceTime(const uint8_t* r)
{
    SYSTEMTIME st;
    BcdClockToSystemTime(st, ReadBcdClock(r + 4), 0);
    return SentenceTime(COleDateTime(st));
}

// Unlike RecordSentenceTime this prints the decoded clock fields directly, with no COleDateTime
// between, so a clock that is no date is not turned into -1 fields.
std::string WaveSentenceTime(const uint8_t* r)
{
    SYSTEMTIME st;
    BcdClockToSystemTime(st, ReadBcdClock(r + 4), 0);
    return StrPrintf("%2.2d%2.2d%2.2d,%2.2d%2.2d%2.2d", st.wMonth, st.wDay, st.wYear % 100, st.wHour, st.wMinute,
                     st.wSecond);
}

// Byte offset of the first cell value in a profile record. The default serves every id not listed,
// the compact profile among them.
size_t NmeaCellStart(uint8_t id)
{
    switch (id) {
    case REC_PROFILE:
    case REC_PROFILE_ALT: return 30;
    case REC_HR_PROFILE: return 54;
    default: return 118;
    }
}

// A 16-bit wave value scaled, or -9 for the missing marker 0xFFFF.
double Scaled(const uint8_t* r, size_t off, double scale)
{
    // The marker has to be caught before scaling: at 0.001 it would otherwise print as a plausible
    // 65.54.
    const uint16_t w = bytes::U16(r, off);
    return w == 0xFFFF ? -9.0 : w * scale;
}

} // namespace

// Returns the sentences joined in one string, each with its own checksum. Fields are read at fixed
// offsets and no record size is passed in, so the caller must supply a record that holds m_beams
// times m_cells cells. m_beams must lie in 1 to 4, which ClampBeamsCells sees to, because the
// per-cell arrays have four places.
std::string CQlFile::FormatNmeaCurrentSentences(const uint8_t* r) const
{
    const uint8_t id = r[1];
    const bool hr = id == REC_HR_PROFILE;
    double blanking, cellSize;
    CellGeometry(id, blanking, cellSize);
    const std::string T = RecordSentenceTime(r);
    const double battery = bytes::U16(r, 14) * 0.1;
    const double heading = bytes::I16(r, 18) * 0.1;
    const double pitch = bytes::I16(r, 20) * 0.1;
    const double roll = bytes::I16(r, 22) * 0.1;
    const double t = bytes::I16(r, 28) * 0.01;
    // Pressure is a 24-bit count of thousandths: the high byte is at 24 and the low word at 26. A
    // high byte of 1 and a low word of 1000 give 66536, printed as 66.536. Byte 25 between them is
    // a separate value and goes out as hex in "$PQVMS".
    const double p = (r[24] * 65536.0 + bytes::U16(r, 26)) * 0.001;
    unsigned error;
    double sound;
    unsigned a1, a2;
    // The high-resolution record keeps the error word, the sound speed and both analog inputs in
    // places of their own; in the other layouts the last two compete for one word.
    if (hr) {
        error = bytes::U16(r, 12);
        sound = bytes::U16(r, 16) * 0.1;
        a1 = bytes::U16(r, 30);
        a2 = bytes::U16(r, 32);
    } else {
        error = bytes::U16(r, 10);
        a1 = bytes::U16(r, 12);
        // The word at 16 holds either the second analog input or the measured sound speed. When
        // the input occupies it, the sound speed comes from the configuration or is calculated
        // from salinity, temperature and pressure.
        if (m_conf.IsAnalogInputUsed()) {
            a2 = bytes::U16(r, 16);
            sound = m_conf.IsModeFlag0() ? m_conf.GetSoundSpeed() : CalcSoundSpeed(m_conf.GetSalinity(), t, p);
        } else {
            a2 = 0;
            sound = bytes::U16(r, 16) * 0.1;
        }
    }
    const int B = m_beams, N = m_cells;
    std::string text = AddNmeaChecksum(StrPrintf("$PQVMI,%d,%s,%u,%u,%.2f,%.2f,%d", m_config.m_Kind,
                                                 WithoutBlanks(m_conf.GetHeadSerialNumber()).c_str(),
                                                 static_cast<unsigned>(B), static_cast<unsigned>(N), blanking, cellSize,
                                                 m_config.m_CoordinateSystem));
    text += AddNmeaChecksum(StrPrintf("$PQVMS,%s,%2.2X,%2.2X,%.1f,%.1f,%.1f,%.1f,%.1f,%.3f,%.2f,%d,%d", T.c_str(), error,
                                      static_cast<unsigned>(r[25]), battery, sound, heading, pitch, roll, p, t,
                                      static_cast<int>(a1), static_cast<int>(a2)));
    const size_t start = NmeaCellStart(id);
    // A compact record has no velocities: its amplitudes begin right at the cell start, and the
    // velocity fields print as 0.00.
    const bool vel = id != REC_PROFILE_COMPACT;
    const size_t bc = static_cast<size_t>(B) * N;
    // Amplitudes follow the whole velocity block, which takes two bytes a value. For REC_PROFILE
    // with 3 beams and 20 cells that is 30 + 2 * 60 = 150.
    const size_t ampStart = vel ? start + 2 * bc : start;
    const int cs = m_config.m_CoordinateSystem;
    for (int c = 0; c < N; ++c) {
        double v[4] = {};
        unsigned a[4] = {};
        for (int b = 0; b < B; ++b) {
            // Values are stored beam by beam, not cell by cell. With 20 cells, beam index 1 and
            // cell index 4 give 24: the velocity lies 48 bytes into its block, the one-byte
            // amplitude 24 bytes into its own.
            const size_t i = static_cast<size_t>(b) * N + c;
            v[b] = vel ? bytes::I16(r, start + 2 * i) * m_velocityScale : 0.0;
            a[b] = r[ampStart + i];
        }
        double speed = 0.0, direction = 0.0;
        // Speed and direction are worked out only for coordinate systems 0 and 1; otherwise both
        // stay 0.
        if (cs == 0 || cs == 1) {
            speed = std::sqrt(v[0] * v[0] + v[1] * v[1]);
            // The first component is the first argument of atan2, so the angle runs clockwise from
            // the axis of the second: (0, 1) gives 0, (1, 0) gives 90, and (-1, 0) gives -90,
            // which is wrapped to 270. A zero vector keeps direction 0.
            if (v[0] != 0.0 || v[1] != 0.0) {
                direction = std::atan2(v[0], v[1]) * kDegreesPerRadian;
                if (direction < 0.0)
                    direction += 360.0;
            }
        }
        std::string sentence;
        // Empty fields hold the places of absent beams, so one to three beams give the same field
        // count with "C" in the same position. The four-beam form has one more velocity field,
        // which moves "C" one place on. Cells are numbered from 1.
        switch (B) {
        case 1:
            sentence = StrPrintf("$PQVMC,%s,%d,%.2f,,,,,C,%u,,,,,", T.c_str(), c + 1, v[0], a[0]);
            break;
        case 2:
            sentence = StrPrintf("$PQVMC,%s,%d,%.2f,%.2f,,%.2f,%.1f,C,%u,%u,,,,", T.c_str(), c + 1, v[0], v[1], speed,
                                 direction, a[0], a[1]);
            break;
        case 3:
            sentence = StrPrintf("$PQVMC,%s,%d,%.2f,%.2f,%.2f,%.2f,%.1f,C,%u,%u,%u,,,", T.c_str(), c + 1, v[0], v[1],
                                 v[2], speed, direction, a[0], a[1], a[2]);
            break;
        default:
            sentence = StrPrintf("$PQVMC,%s,%d,%.2f,%.2f,%.2f,%.2f,%.2f,%.1f,C,%u,%u,%u,%u,,,,", T.c_str(), c + 1, v[0],
                                 v[1], v[2], v[3], speed, direction, a[0], a[1], a[2], a[3]);
            break;
        }
        text += AddNmeaChecksum(sentence);
    }
    return text;
}

// Needs no record: the geometry is the vertical blanking and cell size that OpenDataFile worked
// out, so a file must have been opened first. An XB3RP goes out as kind 4 whatever m_kind says.
std::string CQlFile::FormatNmeaInfoSentence() const
{
    const int kind = m_config.m_IsXb3rp ? 4 : m_kind;
    return AddNmeaChecksum(StrPrintf("$PQVMI,%d,%s,%u,%u,%.2f,%.2f,%d", kind,
                                     WithoutBlanks(m_conf.GetHeadSerialNumber()).c_str(),
                                     static_cast<unsigned>(m_beams), static_cast<unsigned>(m_cells), m_verticalBlanking,
                                     m_verticalCellSize, m_config.m_CoordinateSystem));
}

std::string CQlFile::FormatNmeaWaveParameters(const uint8_t* r) const
{
    // This value is signed and 32 bits wide, so its missing marker is INT32_MIN instead of 0xFFFF;
    // it too prints as -9.00.
    const int32_t meanPressure = bytes::I32(r, 34);
    return AddNmeaChecksum(StrPrintf(
        "$PQVMW,%s,%d,%d,%.2f,%.2f,%.2f,%.2f,%.2f,%.2f,%.2f,%.2f,%.2f,%.2f,%.2f,%.2f,%d,%d,%.2f,%.2f,%4.4X",
        WaveSentenceTime(r).c_str(), r[10], r[11], Scaled(r, 12, 0.001), Scaled(r, 14, 0.001), Scaled(r, 16, 0.001),
        Scaled(r, 18, 0.001), Scaled(r, 20, 0.01), Scaled(r, 22, 0.01), Scaled(r, 24, 0.01), Scaled(r, 26, 0.01),
        Scaled(r, 28, 0.01), Scaled(r, 30, 0.01), Scaled(r, 32, 1.0 / 65535.0),
        meanPressure == INT32_MIN ? -9.0 : meanPressure * 0.001, bytes::U16(r, 38), bytes::U16(r, 40),
        Scaled(r, 42, 0.001), Scaled(r, 44, 0.01), bytes::U32(r, 46)));
}

// Follows the pattern of FormatNmeaWaveParameters: missing words become -9.00, and the closing
// 32-bit word is hex of at least four digits.
std::string CQlFile::FormatNmeaWaveBands(const uint8_t* r) const
{
    return AddNmeaChecksum(StrPrintf("$PQVMB,%s,%d,%d,%.2f,%.2f,%.2f,%.2f,%.2f,%.2f,%.2f,%.2f,%4.4X",
                                     WaveSentenceTime(r).c_str(), r[10], r[11], Scaled(r, 12, 0.001),
                                     Scaled(r, 14, 0.001), Scaled(r, 16, 0.001), Scaled(r, 18, 0.01),
                                     Scaled(r, 20, 0.01), Scaled(r, 22, 0.01), Scaled(r, 26, 0.01),
                                     Scaled(r, 24, 0.01), bytes::U32(r, 28)));
}

// Bytes up to 41 are read before size is looked at, so the caller must supply at least that much.
// The count field shows the n stored in the record, even when fewer values fit and follow it.
std::string CQlFile::FormatNmeaEnergySpectrum(const uint8_t* r, size_t size) const
{
    const unsigned n = bytes::U16(r, 12);
    const float startFrequency = bytes::U16(r, 14) / 1000.0f;
    const float step = bytes::U16(r, 18) / 1000.0f;
    std::string text = StrPrintf("$PQVME,%s,%d,%.2f,%.2f,%d", WaveSentenceTime(r).c_str(), r[10],
                                 static_cast<double>(startFrequency), static_cast<double>(step), static_cast<int>(n));
    // Each value is a fraction of a common multiplier stored in units of 0.0001. A multiplier of
    // 20000 stands for 2.0, so a value of 32768 prints as about 1.0.
    const double scale = bytes::U32(r, 38) * 0.0001 / 65535.0;
    // Only the values that lie inside the record before its checksum.
    for (unsigned i = 0; i < n && 42 + 2 * static_cast<size_t>(i) + 2 <= size - 2; ++i) {
        const uint16_t w = bytes::U16(r, 42 + 2 * static_cast<size_t>(i));
        text += StrPrintf(",%.7f", w == 0xFFFF ? -9.0 : w * scale);
    }
    // The checksum comes last because the values are appended to the same sentence.
    return AddNmeaChecksum(text);
}

std::string CQlFile::FormatNmeaFourierCoefficients(const uint8_t* r, size_t size) const
{
    const unsigned n = bytes::U16(r, 12);
    const double f0 = bytes::U16(r, 14) / 1000.0;
    const double df = bytes::U16(r, 18) / 1000.0;
    const std::string T = WaveSentenceTime(r);
    const char* names[4] = {"A1", "B1", "A2", "B2"};
    std::string text;
    for (int k = 0; k < 4; ++k) {
        std::string s = StrPrintf("$PQVMF,%s,%s,%d,%.2f,%.2f,%d", names[k], T.c_str(), k == 0 ? r[11] : r[10], f0, df,
                                  static_cast<int>(n));
        for (unsigned i = 0; i < n; ++i) {
            // The four coefficient sets lie one after another, n values each. With n = 100 the
            // first B1 value is at 30 + 2 * 100 = 230.
            const size_t off = 30 + 2 * (static_cast<size_t>(k) * n + i);
            // Running out of record ends only the current sentence. The later sets still give
            // their sentence, with the header fields and no values, so four sentences always come
            // out.
            if (off + 2 > size - 2)
                break;
            const int16_t c = bytes::I16(r, off);
            // Coefficients are signed fractions of 32767, so 16384 prints as 0.5000; INT16_MIN
            // marks a missing one.
            s += StrPrintf(",%.4f", c == INT16_MIN ? -9.0 : c / 32767.0);
        }
        text += AddNmeaChecksum(s);
    }
    return text;
}
