// CQlFile CSV lines of the profile records: the column header before the first line of a run,
// then per record its time, sensor values and the speed and direction of every cell.
#include "conversion/QlFile.h"

#include "platform/ByteAccess.h"
#include "platform/StrFormat.h"
#include "platform/StrFormatFast.h"
#include "records/RecordFrame.h"
#include "records/RecordHelpers.h"

#include <cmath>
#include <ctime>

namespace {

// Turns one raw profile record into one line of separated text, with the column header in front
// when asked. CsvFormat gathers the settings that do not change from record to record into a
// CsvLineFormat. The FormatProfileCsvLine overload that takes this struct works from it and the
// record's bytes alone, without touching the object. Columns come out in a fixed order: date,
// sensors, analog inputs, then a speed and direction pair per cell. Each field adds its own
// separator and the last one is taken off at the end.
size_t CsvCellStart(uint8_t id)
{
    // Byte offset of the first velocity cell; it depends on the record id because the sensor block
    // before the cells differs in length.
    switch (id) {
    case REC_PROFILE:
    case REC_PROFILE_ALT: return 30;
    case REC_HR_PROFILE: return 54;
    default: return 118;
    }
}

} // namespace

// Appends nothing when the record's clock is no valid date. The caller still adds its separator,
// so the first column is then empty and the others keep their places.
void CQlFile::AppendCsvDate(std::string& out, const uint8_t* r, locale_t dateLocale)
{
    SYSTEMTIME st;
    BcdClockToSystemTime(st, ReadBcdClock(r + 4), 0);
    const COleDateTime t(st);
    if (t.GetStatus() != COleDateTime::valid)
        return;
    const std::tm tm = SystemTimeToTm(st);
    char date[128] = {};
    size_t n = 0;
    // strftime_l returns 0 when the text does not fit, so n stays 0 both then and without a
    // locale, and the COleDateTime text is used instead.
    if (dateLocale != static_cast<locale_t>(nullptr))
        n = strftime_l(date, sizeof date, "%x", &tm, dateLocale);
    if (n > 0)
        out.append(date, n);
    else
        out += t.FormatLocaleDate();
    // " %X" in the C locale that COleDateTime::Format uses: " HH:MM:SS" of the time's fields.
    SYSTEMTIME clock;
    if (!t.GetAsSystemTime(clock))
        return;
    // Exactly nine characters without a terminator, hence the append by length. Field i fills
    // slots 1 + 3i and 2 + 3i, with colons at 3 and 6: 9:05:30 becomes " 09:05:30".
    char hms[9] = {' '};
    const int fields[3] = {clock.wHour, clock.wMinute, clock.wSecond};
    for (int i = 0; i < 3; ++i) {
        hms[1 + 3 * i] = static_cast<char>('0' + fields[i] / 10 % 10);
        hms[2 + 3 * i] = static_cast<char>('0' + fields[i] % 10);
        if (i < 2)
            hms[3 + 3 * i] = ':';
    }
    out.append(hms, sizeof hms);
}

CQlFile::CsvLineFormat CQlFile::CsvFormat() const
{
    CsvLineFormat f;
    f.separator = m_separator;
    f.velocityScale = m_velocityScale;
    f.salinity = m_conf.GetSalinity();
    CellGeometry(REC_PROFILE, f.blanking, f.cellSize);
    CellGeometry(REC_HR_PROFILE, f.hrBlanking, f.hrCellSize);
    // Both inputs must be present, so the formatter can call Convert through either pointer
    // without a test of its own. The pointers are borrowed and must outlive the struct.
    f.scaled = m_analogScaling && m_analogInput1 != nullptr && m_analogInput2 != nullptr;
    f.analog1 = m_analogInput1;
    f.analog2 = m_analogInput2;
    f.dateLocale = m_run.dateLocale;
    f.coordinateSystem = m_config.m_CoordinateSystem;
    f.pressureLowWord = m_conf.IsModeTestFlag8() != FALSE;
    f.secondAnalog = m_conf.IsAnalogInputUsed() != FALSE;
    f.fineVelocity = m_conf.IsFineVelocityScaling() != FALSE;
    f.zCell = m_conf.IsZCellEnabled() != FALSE;
    return f;
}

// Builds the settings anew on each call; a loop over many records can call CsvFormat once and use
// the other overload.
void CQlFile::FormatProfileCsvLine(std::string& text, const uint8_t* r, int beams, int cells, bool header) const
{
    FormatProfileCsvLine(CsvFormat(), text, r, beams, cells, header);
}

// Does not check the record's length. With two or more beams it reads up to start + 4 * cells: 20
// cells of a REC_PROFILE record need 110 bytes.
void CQlFile::FormatProfileCsvLine(const CsvLineFormat& f, std::string& text, const uint8_t* r, int beams, int cells,
                                   bool header)
{
    // Every field is formatted straight onto the end of the text.
    const uint8_t id = r[1];
    const bool hr = id == REC_HR_PROFILE;
    const std::string& d = f.separator;
    const int B = beams, N = cells;
    const double blanking = hr ? f.hrBlanking : f.blanking, cellSize = hr ? f.hrCellSize : f.cellSize;
    // With the Z-cell on, the first column is cell 0, otherwise cell 1; the column labels count
    // from 1 either way.
    const auto distance = [&](int c) { return CellDistanceOf(f.zCell ? c : c + 1, blanking, cellSize); };

    if (header) {
        for (const char* name : {"DateTime", "Battery", "Heading", "Pitch", "Roll", "Pressure", "Temperature",
                                 "AnalogIn1", "AnalogIn2"})
            (text += name) += d;
        for (int c = 0; c < N; ++c) {
            StrAppendPrintf(text, hr ? "Speed#%d(%.3fm)" : "Speed#%d(%.2fm)", c + 1, distance(c));
            text += d;
            StrAppendPrintf(text, hr ? "Dir#%d(%.3fm)" : "Dir#%d(%.2fm)", c + 1, distance(c));
            text += d;
        }
        DropTrailingSeparator(text, d);
        text += "\n";
    }
    const size_t lineStart = text.size();

    const auto field = [&](int width, int precision, double value) {
        strformat::AppendFixed(text, value, width, precision);
        text += d;
    };
    AppendCsvDate(text, r, f.dateLocale);
    text += d;
    // Worked out ahead of its column because the analog conversions below need the temperature
    // too.
    const double t = bytes::I16(r, 28) * 0.01;
    field(5, 1, bytes::U16(r, 14) * 0.1);
    // Unsigned in the high-resolution record, signed in the others: the word 0xFFFF gives 6553.5
    // or -0.1.
    field(5, 1, (hr ? bytes::U16(r, 18) : bytes::I16(r, 18)) * 0.1);
    field(5, 1, bytes::I16(r, 20) * 0.1);
    field(5, 1, bytes::I16(r, 22) * 0.1);
    const bool alt = !hr && f.pressureLowWord;
    // A 24-bit value with its high byte at 24 and its low word at 26: 1 and 0 give 65536, printed
    // as 65.536. With the flag set, the byte at 24 is left out.
    const uint32_t p = alt ? bytes::U16(r, 26) : r[24] * 65536u + bytes::U16(r, 26);
    field(7, 3, p * 0.001);
    field(6, 2, t);
    uint16_t a1, a2;
    if (hr) {
        a1 = bytes::U16(r, 30);
        a2 = bytes::U16(r, 32);
    } else {
        a1 = bytes::U16(r, 12);
        a2 = f.secondAnalog ? bytes::U16(r, 16) : 0;
    }
    if (f.scaled) {
        field(5, 1, f.analog1->Convert(a1, t, f.salinity));
        field(5, 1, f.analog2->Convert(a2, t, f.salinity));
    } else {
        AppendAnalogText(text, a1, t);
        text += d;
        AppendAnalogText(text, a2, t);
        text += d;
    }

    const int precision = hr && f.fineVelocity ? 4 : 3; // "%7.4f" or "%7.3f"
    const size_t start = CsvCellStart(id);
    const bool vel = id != REC_PROFILE_COMPACT;
    const int cs = f.coordinateSystem;
    const double scale = f.velocityScale;
    for (int c = 0; c < N; ++c) {
        double x = 0.0, y = 0.0;
        if (vel) {
            // Velocities lie beam by beam, all N cells of the first beam and then those of the
            // second. A compact record skips the reads and prints zeros, so the columns stay
            // aligned.
            x = bytes::I16(r, start + 2 * static_cast<size_t>(c)) * scale;
            if (B > 1)
                y = bytes::I16(r, start + 2 * (static_cast<size_t>(N) + c)) * scale;
        }
        double speed = 0.0, direction = 0.0;
        if (cs == 0 || cs == 1) {
            speed = std::sqrt(x * x + y * y);
            if (x != 0.0 || y != 0.0) {
                // The arguments are x before y so that the angle runs clockwise from the y axis:
                // (1, 0) gives 90, and (-1, 0) gives -90, which becomes 270.
                direction = std::atan2(x, y) * kDegreesPerRadian;
                if (direction < 0.0)
                    direction += 360.0;
            }
        }
        field(7, precision, speed);
        field(7, 2, direction);
    }
    if (text.size() > lineStart)
        DropTrailingSeparator(text, d);
    text += "\n";
}
