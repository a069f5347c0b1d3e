// CQlFile: construction, opening the raw file, the configuration scan and the time-span scan.
#include "conversion/QlFile.h"

#include "core/SplitPath.h"
#include "platform/AsciiCase.h"
#include "platform/ByteAccess.h"
#include "platform/Checked.h"
#include "platform/InputFile.h"
#include "records/RecordFrame.h"
#include "records/RecordHelpers.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

// Extension of the file's own name (lower case) -> instrument kind, in the order tried.
struct ExtensionKind {
    const char* extension;
    int kind;
};
// Matching is exact, so entries must be lower case and keep their dot. The kind given for ".skb"
// is provisional: OpenDataFile replaces it with the one from the configuration.
constexpr ExtensionKind kExtensionKinds[] = {
    {".mrv", 0}, {".zmp", 2}, {".dvx", 1}, {".lbr", 6}, {".jqv", 4},
    {".jqx", 4}, {".ktp", 5}, {".skq", 3}, {".skb", 3},
};

// A timed record at p whose size fits the bytes left and whose checksum holds.
bool IsWholeTimedRecord(const uint8_t* p, size_t left)
{
    // Four bytes are needed before the id and the size word may be read.
    if (left < 4 || p[0] != RECORD_SYNC || !IsTimedDataId(p[1]))
        return false;
    // The size field counts 16-bit words, so 256 means 512 bytes.
    const size_t size = static_cast<size_t>(bytes::U16(p, 2)) * 2;
    // Twelve bytes are the least that hold the four-byte header, the clock in bytes 4 to 9 and the
    // two-byte checksum.
    if (size < 12 || size > left)
        return false;
    // A sync byte can turn up by chance inside other data; the checksum sorts out such false
    // starts.
    return IsRecordChecksumValid(p, static_cast<int>(size / 2)) != FALSE;
}

} // namespace

// ScanTimeSpan reads a clock at byte 4 of records with these ids, so an id belongs here only if
// its record has that layout.
bool IsTimedDataId(unsigned id)
{
    switch (id) {
    case 0x01: case 0x11: case 0x12:
    case 0x20: case 0x21: case 0x22: case 0x23: case 0x24: case 0x25: case 0x26:
    case 0x28: case 0x29: case 0x2A: case 0x2B:
    case 0x31: case 0x40: case 0x41: case 0x70: case 0x80: case 0x81:
        return true;
    default:
        return false;
    }
}

CQlFile::CQlFile(INoticeSink& notices) : m_notices(&notices), m_buffer(kBufferBytes)
{
    // Whatever m_config reports goes to the silent sink, so it does not reach the caller's
    // notices.
    m_config.SetNoticeSink(&SilentNotices());
    // A default COleDateTime counts as a valid date, so these times are marked invalid explicitly
    // until something sets them.
    m_convFirst.SetStatus(COleDateTime::invalid);
    m_convLast.SetStatus(COleDateTime::invalid);
    m_prevTime.SetStatus(COleDateTime::invalid);
}

CQlFile::~CQlFile()
{
    CloseOutputFiles(TRUE, false);
    // freelocale must not be given a null locale, so it is called only when one was made.
    if (m_run.dateLocale != static_cast<locale_t>(nullptr))
        freelocale(m_run.dateLocale);
}

void CQlFile::Close() { m_raw.Close(); }

// Only the pointers are kept and the destructor does not delete them, so the caller's objects must
// outlive their use here.
void CQlFile::SetAnalogScaling(CAnalogInput* input1, CAnalogInput* input2)
{
    m_analogInput1 = input1;
    m_analogInput2 = input2;
}

// The lower bound turns a count of 0 into 1; the upper bounds protect arrays of fixed size, such
// as the four-beam ones in FormatNmeaCurrentSentences.
void CQlFile::ClampBeamsCells()
{
    m_beams = std::clamp(m_beams, 1, kMaxBeams);
    m_cells = std::clamp(m_cells, 1, kMaxCells);
}

// Opens the file, takes the kind from the extension, scans the configuration and then the time
// span, and last derives the scales and geometry the conversions use. Each failure gives a notice,
// leaves the raw file closed and returns FALSE; on success the file stays open until Close.
BOOL CQlFile::OpenDataFile(const std::string& path)
{
    Close();
    m_path = path;
    if (!m_raw.Open(path)) {
        // A path that names nothing is not found; anything else there is told for what it is.
        std::error_code ec;
        // The error_code form of exists does not throw when the path itself cannot be examined.
        m_notices->Notice(!std::filesystem::exists(path, ec)
                              ? path + kFileNotFoundText
                              : path + "\rThe file cannot be read: " + InputFileErrorText(path, m_raw.ErrorCode()) + ".",
                          NOTICE_ERROR);
        return FALSE;
    }
    // The kind comes from the file's own extension, never from a dot in a folder name.
    const std::string extension = AsciiLower(CSplitPath(path).GetExt());
    bool known = false;
    // The kind has to be set before ScanConfiguration, which uses it for the default beam count
    // and the profiler's beam correction.
    for (const ExtensionKind& e : kExtensionKinds) {
        if (extension == e.extension) {
            m_kind = e.kind;
            known = true;
            break;
        }
    }
    if (!known || m_raw.Size() == 0) {
        Close();
        m_notices->Notice(path + "\rInvalid file type.", NOTICE_ERROR);
        return FALSE;
    }

    ScanConfiguration();
    // Without its configuration a file's records cannot be read for what they are: converted,
    // they would give files of wrong counts and layouts.
    if (!m_hardwareFound || !m_headFound || !m_userFound) {
        Close();
        m_notices->Notice(path + "\r" + kInvalidHeaderText, NOTICE_ERROR);
        return FALSE;
    }
    if (extension == ".skb")
        m_kind = m_conf.GetInstrumentType();
    // Runs after ScanConfiguration because it needs m_beams to work out cells from a record size.
    // It may change m_cells and clear m_userFound.
    ScanTimeSpan();
    // The flags are 0 or 1 and serve as factors: all three set give 48 + 224 + 512 = 784.
    m_dataStart = 48 * m_hardwareFound + 224 * m_headFound + 512 * m_userFound;
    if (!m_headFound)
        m_conf.SetHeadBeams(m_beams);
    // All flags were set at the check above, so this holds only when ScanTimeSpan found another
    // cell count in the data. The corrected counts must be in m_conf before ReadConf takes them
    // from there.
    if (!m_userFound) {
        m_conf.SetNumberOfBeams(m_beams);
        m_conf.SetNumberOfCells(m_cells);
    }
    // A mismatch only warns and opening goes on. For ".skb" it cannot occur, since the kind was
    // just taken from the same configuration.
    if (m_conf.GetInstrumentType() != m_kind)
        m_notices->Notice(CSplitPath(path).GetFname() + CSplitPath(path).GetExt() + "\r\rInvalid file type.",
                          NOTICE_WARNING);
    if (m_kind == INSTRUMENT_TYPE_TWO_BEAM_METER) {
        const std::string serial = m_conf.GetHeadSerialNumber();
        // The length is tested first so the three characters can be indexed. A serial starting
        // "A1V" gives one cell; "A3V", "S1V" or one shorter than three characters gives three.
        const bool single = serial.size() >= 3 && serial[2] == 'V' && serial[1] != '3' && serial[0] != 'S';
        m_conf.SetNumberOfCells(single ? 1 : 3);
    }
    m_config.m_AstOption = m_conf.HasAstOption();
    m_config.m_HighResolution = m_conf.HasHrOption();
    m_config.ReadConf(m_conf, TRUE);
    m_cells = m_config.m_Cells;
    m_beams = m_config.m_Beams;
    // ScanConfiguration made this correction too, but the assignment from m_config has just
    // overwritten it.
    if (m_kind == INSTRUMENT_TYPE_PROFILER && m_beams == 4 && m_conf.IsModeTestFlag8())
        m_beams = 3;
    // The per-beam files and arrays hold four beams and 128 cells.
    ClampBeamsCells();
    // Factor for the raw 16-bit velocities: 1234 becomes 0.1234 with fine scaling and 1.234
    // without.
    m_velocityScale = m_conf.IsFineVelocityScaling() ? 0.0001 : 0.001;
    if (m_config.m_HighResolution) {
        m_verticalBlanking = BeamToVertical3(m_config.m_Blanking * 0.01, m_config.m_BeamAngle);
        m_verticalCellSize = BeamToVertical3(m_config.m_CellSize, m_config.m_BeamAngle);
    } else {
        m_verticalBlanking = BeamToVertical2(m_config.m_Blanking * 0.01, m_config.m_BeamAngle);
        m_verticalCellSize = BeamToVertical2(m_config.m_CellSize, m_config.m_BeamAngle);
    }
    return TRUE;
}

// Searches the first kBufferBytes of the file at every byte offset, so the records may stand in
// any order or place. The result is always TRUE; callers must look at the three found flags.
BOOL CQlFile::ScanConfiguration()
{
    const size_t n = static_cast<size_t>(std::min<uint64_t>(m_raw.Size(), kBufferBytes));
    const size_t got = m_raw.ReadAt(0, m_buffer.data(), n);
    m_hardwareFound = m_headFound = m_userFound = 0;
    m_rawDumpNote = 0;
    m_conf.EnableChecksumCheck();
    const uint8_t* b = m_buffer.data();
    auto allFound = [&] { return m_hardwareFound && m_headFound && m_userFound; };
    for (size_t p = 0; p + 1 < got && !allFound(); ++p) {
        if (b[p] != RECORD_SYNC)
            continue;
        const size_t left = got - p;
        switch (b[p + 1]) {
        case REC_USER_CONFIG:
            // The flag is set only when m_conf accepts the bytes, so after a false start a later
            // candidate can still be taken. Once set, further records of that type are ignored.
            if (!m_userFound && m_conf.SetUserConfig(b + p, left)) {
                m_userFound = 1;
                // In the usual order the user record follows 48 bytes of hardware and 224 of head
                // configuration, hence 272. Any other place sets the note.
                if (p != 272)
                    m_rawDumpNote = 1;
            }
            break;
        case REC_HEAD_CONFIG:
            if (!m_headFound && m_conf.SetHeadConfig(b + p, left)) {
                m_headFound = 1;
                if (p != 48)
                    m_rawDumpNote = 1;
            }
            break;
        case REC_HARDWARE_CONFIG:
            if (!m_hardwareFound && m_conf.SetHardwareConfig(b + p, left)) {
                m_hardwareFound = 1;
                if (p != 0)
                    m_rawDumpNote = 1;
            }
            break;
        case REC_XB3RP_CONFIG:
            // This one record stands for all three configurations, so accepting it ends the scan.
            if (m_config.ReadXb3rpRecord(b + p, left, m_conf))
                m_hardwareFound = m_headFound = m_userFound = 1;
            break;
        default:
            break;
        }
    }
    // Defaults first, then the head's beam count, then the user configuration, each overriding the
    // one before.
    m_beams = m_kind == INSTRUMENT_TYPE_LAB_VELOCIMETER ? 4 : 3;
    m_cells = 1;
    if (m_headFound)
        m_beams = m_conf.GetHeadBeams();
    if (m_userFound) {
        m_beams = m_conf.GetNumberOfBeams();
        m_cells = m_conf.GetNumberOfCells();
    }
    if (m_kind == INSTRUMENT_TYPE_PROFILER && m_beams == 4 && m_conf.IsModeTestFlag8())
        m_beams = 3;
    ClampBeamsCells();
    return TRUE;
}

BOOL CQlFile::ScanTimeSpan()
{
    const uint64_t fileSize = m_raw.Size();
    const size_t n = static_cast<size_t>(std::min<uint64_t>(fileSize, kBufferBytes));
    uint8_t* b = m_buffer.data();
    if (n == 0)
        return TRUE;

    // Forward: the first timed record (or a leading text record) gives the first time.
    bool found = false;
    for (uint64_t start = 0; start < fileSize && !found; start += n) {
        const size_t got = m_raw.ReadAt(start, b, n);
        if (got == 0)
            break;
        for (size_t p = 0; p + 1 < got; ++p) {
            if (b[p] != RECORD_SYNC)
                continue;
            // A text record is taken on its id alone, with no checksum test; its clock is read
            // only if all ten bytes up to its end were loaded.
            if (b[p + 1] == REC_TEXT) {
                if (p + 10 <= got)
                    m_firstTime = BcdClockToOleDateTime(ReadBcdClock(b + p + 4));
                found = true;
                break;
            }
            if (!IsWholeTimedRecord(b + p, got - p))
                continue;
            m_firstTime = BcdClockToOleDateTime(ReadBcdClock(b + p + 4));
            // The record's size shows how many cells it really holds. If a plausible count differs
            // from the configured one, the data wins, and clearing m_userFound makes OpenDataFile
            // write the counts back into m_conf.
            if (IsProfileRecordId(b[p + 1])) {
                const int size = bytes::U16(b, p + 2) * 2;
                const int c = GetCellsFromSize(b[p + 1], size, m_beams);
                if (c >= 1 && c <= kMaxCells && c != m_cells) {
                    m_cells = c;
                    m_userFound = 0;
                }
            }
            found = true;
            break;
        }
        if (got < n)
            break;
    }

    // Backward: the last timed record gives the last time.
    uint64_t end = fileSize;
    while (end > 0) {
        // Blocks are taken from the end of the file: 2500 bytes with n = 1000 give 1500 to 2500,
        // 500 to 1500, then 0 to 500. The test keeps the unsigned subtraction from wrapping.
        const uint64_t start = end > n ? end - n : 0;
        const size_t len = static_cast<size_t>(end - start);
        const size_t got = m_raw.ReadAt(start, b, len);
        if (got < len)
            break;
        // Decrementing inside the condition lets the unsigned index reach 0 and stop. Going
        // downwards, the first whole record met is the last one in the block.
        for (size_t q = got; q-- > 0;) {
            if (IsWholeTimedRecord(b + q, got - q)) {
                m_lastTime = BcdClockToOleDateTime(ReadBcdClock(b + q + 4));
                return TRUE;
            }
        }
        end = start;
    }
    return TRUE;
}

// Assumes records are spread evenly over time: 2.5 days out of a 10-day file of 1,000,000 bytes
// give 250,000. The result is not capped, so a span longer than the file's exceeds its size.
uint64_t CQlFile::EstimateFilePosition(double t0, double t1) const
{
    // A file of one record (or without timed records) has no span: the whole file is the mark.
    const double ratio = GuardedDiv(t1 - t0, m_lastTime - m_firstTime, -1.0);
    const double size = static_cast<double>(m_raw.Size());
    if (ratio <= 0.0)
        return m_raw.Size();
    const uint64_t estimate = CheckedFloatToInt<uint64_t>(ratio * size);
    // A tiny ratio can truncate to 0; the file size is returned instead, as it is for a span that
    // is zero or negative.
    return estimate > 0 ? estimate : m_raw.Size();
}
