/*
 * Reads the configuration at the start of an instrument data file, works out which record ids its
 * two streams carry and at what intervals, and stores the results in an archive. ReadHeader fills
 * m_Conf, derives m_Config from it and then picks ids and intervals from a table keyed by
 * instrument type. The interval left in each CDataInfo is the divisor in SetTimeWindow, so it has
 * to be in place before a window is set. GetFirstTime and GetLastTime combine the windows of both
 * streams. Loading a CFileInfo restores no times and no configuration, so those have to be filled
 * again.
 */
#include "records/FileInfo.h"

#include "core/Notices.h"
#include "core/SplitPath.h"
#include "platform/ByteAccess.h"
#include "platform/Checked.h"
#include "records/InstrumentType.h"
#include "records/RecordFrame.h"
#include "records/RecordHelpers.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string>
#include <utility>

// ---- CDataInfo ------------------------------------------------------------------------------

void CDataInfo::Serialize(CArchive& ar)
{
    // The order of this array is the archive order for both directions. Adding, removing or moving
    // an entry shifts every later value in archives already written.
    int32_t* const fields[] = {&m_RecordId,         &m_Interval,         &m_ExpectedCount,
                               &m_ValidCount,       &m_RejectedCount,    &m_FurtherCounts[0],
                               &m_FurtherCounts[1], &m_FurtherCounts[2], &m_GapCount};
    if (ar.IsStoring()) {
        for (const int32_t* f : fields)
            ar << *f;
    } else {
        // Read into a copy first so a short archive leaves the object as it was.
        int32_t values[std::size(fields)];
        for (int32_t& v : values)
            ar >> v;
        for (size_t i = 0; i < std::size(fields); ++i)
            *fields[i] = values[i];
    }
}

void CDataInfo::ResetCounts()
{
    m_ValidCount = 0;
    m_RejectedCount = 0;
    m_FurtherCounts[0] = m_FurtherCounts[1] = m_FurtherCounts[2] = 0;
    m_GapCount = 0;
}

// A zero or negative argument leaves the earlier count standing: after 5 rejected records,
// SetCounts(10, 0, 0) still reports 5. Call ResetCounts first when the counts are for a fresh
// load.
void CDataInfo::SetCounts(int32_t valid, int32_t rejected, int32_t gaps)
{
    if (valid > 0)
        m_ValidCount = valid;
    if (rejected > 0)
        m_RejectedCount = rejected;
    if (gaps > 0)
        m_GapCount = gaps;
}

// Kept apart from the window: the expected count and CFileInfo's first and last times depend on
// the window, not on this span.
void CDataInfo::SetFileSpan(const CSystemTime& first, const CSystemTime& last)
{
    m_FileFirst = first;
    m_FileLast = last;
}

BOOL CDataInfo::SetTimeWindow(const CSystemTime& start, const CSystemTime& stop)
{
    m_WindowStart = start;
    m_WindowStop = stop;
    // Cleared before the early return, so a window that is too short can't keep the count of the
    // previous one.
    m_ExpectedCount = 0;
    const int64_t seconds = m_WindowStop.DiffMilliseconds(m_WindowStart) / 1000;
    if (seconds < 1)
        return FALSE;
    // The extra 1 counts the record at the start of the window as well. With an interval of 600, a
    // window of 3600 s gives 3600 / 600 + 1 = 7, and one of 3599 s gives 5 + 1 = 6. The sum stays
    // in 64 bits until SaturateCast narrows it.
    const int64_t count = seconds / std::max<int64_t>(m_Interval, 1) + 1;
    m_ExpectedCount = SaturateCast<int32_t>(count);
    return TRUE;
}

// ---- CFileInfo ------------------------------------------------------------------------------

void CFileInfo::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_Path;
        m_CurrentInfo.Serialize(ar);
        m_WaveInfo.Serialize(ar);
        return;
    }
    // Read into copies first so a short archive leaves the object as it was.
    std::string path;
    // Copied from the members rather than default-constructed, because the archive holds no times:
    // the assignments at the end would otherwise wipe the file spans and windows.
    CDataInfo current = m_CurrentInfo;
    CDataInfo wave = m_WaveInfo;
    ar >> path;
    current.Serialize(ar);
    wave.Serialize(ar);
    m_Path = std::move(path);
    m_CurrentInfo = current;
    m_WaveInfo = wave;
}

namespace {

// Which setting picks a row of the stream table.
enum class StreamCondition {
    // Matches every instrument of its type, so its row must be the last one for that type; a row
    // placed after it would never be reached.
    Always,
    AdvOutputFormat, // the user record's ADV output format bit
    Xb3rpSerial,     // the hardware serial of the XB3RP platform
    HighResolution,  // m_HighResolution of the settings
    AltProfile,      // m_AltProfileFlag of the settings
};

// Which interval of the settings a stream runs at.
enum class StreamInterval {
    Measurement, // m_MeasurementInterval
    Wave,        // m_WaveInterval
    Diagnostics, // m_DiagnosticsInterval
};

struct StreamRow {
    int type;
    StreamCondition condition;
    uint8_t currentId;
    // May equal currentId, in which case both streams carry the same record id and can differ only
    // by interval, as in the high resolution row.
    uint8_t secondId;
    StreamInterval currentInterval;
    StreamInterval secondInterval;
};

// The record streams of each instrument type; the first row of a type whose condition holds
// applies. Types without a row (the two-beam meter, the lab velocimeter, anything else) have
// no streams to load.
constexpr StreamRow kStreamTable[] = {
    {INSTRUMENT_TYPE_CURRENT_METER, StreamCondition::AdvOutputFormat, REC_BURST_VELOCITY, REC_BURST_VELOCITY,
     StreamInterval::Measurement, StreamInterval::Measurement},
    {INSTRUMENT_TYPE_CURRENT_METER, StreamCondition::Always, REC_VELOCITY, REC_DIAG_DATA,
     StreamInterval::Measurement, StreamInterval::Diagnostics},
    {INSTRUMENT_TYPE_VELOCIMETER, StreamCondition::Always, REC_PV_VELOCITY, REC_PV_SYSTEM,
     StreamInterval::Measurement, StreamInterval::Measurement},
    {INSTRUMENT_TYPE_PROFILER, StreamCondition::Xb3rpSerial, REC_XB3RP_PROFILE, REC_XB3RP_PROFILE,
     StreamInterval::Measurement, StreamInterval::Wave},
    {INSTRUMENT_TYPE_PROFILER, StreamCondition::HighResolution, REC_HR_PROFILE, REC_HR_PROFILE,
     StreamInterval::Measurement, StreamInterval::Wave},
    {INSTRUMENT_TYPE_PROFILER, StreamCondition::AltProfile, REC_PROFILE_ALT, REC_PROFILE_ALT,
     StreamInterval::Measurement, StreamInterval::Wave},
    {INSTRUMENT_TYPE_PROFILER, StreamCondition::Always, REC_PROFILE, REC_WAVE_HEADER, StreamInterval::Measurement,
     StreamInterval::Wave},
    {INSTRUMENT_TYPE_WAVE_PROFILER, StreamCondition::Xb3rpSerial, REC_XB3RP_PROFILE, REC_WAVE_HEADER,
     StreamInterval::Measurement, StreamInterval::Wave},
    {INSTRUMENT_TYPE_WAVE_PROFILER, StreamCondition::Always, REC_PROFILE_EXT, REC_WAVE_HEADER,
     StreamInterval::Measurement, StreamInterval::Wave},
    {INSTRUMENT_TYPE_LARGE_PROFILER, StreamCondition::Always, REC_LARGE_PROFILE, REC_DIAG_DATA,
     StreamInterval::Measurement, StreamInterval::Diagnostics},
};

// Two of the conditions read config, so the settings must have been derived from conf before this
// is called.
bool ConditionHolds(StreamCondition condition, const CQlConf& conf, const CConfig& config)
{
    switch (condition) {
    case StreamCondition::Always:
        return true;
    case StreamCondition::AdvOutputFormat:
        return conf.IsAdvOutputFormat() != 0;
    case StreamCondition::Xb3rpSerial:
        return IsXb3rpInstrument(conf) != 0;
    case StreamCondition::HighResolution:
        return config.m_HighResolution != 0;
    case StreamCondition::AltProfile:
        return config.m_AltProfileFlag != 0;
    }
    return false;
}

int32_t IntervalOf(StreamInterval which, const CConfig& config)
{
    switch (which) {
    case StreamInterval::Measurement:
        return config.m_MeasurementInterval;
    case StreamInterval::Wave:
        return config.m_WaveInterval;
    case StreamInterval::Diagnostics:
        return config.m_DiagnosticsInterval;
    }
    return 0;
}

// The bytes of data from offset on; empty when offset lies beyond them.
std::span<const BYTE> From(const BYTE* data, size_t available, size_t offset)
{
    // Testing the offset first keeps the unsigned subtraction below from wrapping. With 300 bytes,
    // offset 272 yields 28 bytes and offset 784 yields an empty span.
    if (data == nullptr || offset >= available)
        return {};
    return {data + offset, available - offset};
}

} // namespace

BOOL CFileInfo::ReadHeader(const BYTE* data, size_t available)
{
    // A null pointer counts as no bytes whatever length came with it, since ReadXb3rpRecord
    // receives both values directly.
    if (data == nullptr)
        available = 0;

    m_Conf.EnableChecksumCheck();
    // The chain stops at the first record that is refused, so the later ones are not attempted and
    // the other layout is tried instead.
    const bool classic = m_Conf.SetHardwareConfig(From(data, available, kHeaderHardwareOffset)) &&
                         m_Conf.SetHeadConfig(From(data, available, kHeaderHeadOffset)) &&
                         m_Conf.SetUserConfig(From(data, available, kHeaderUserOffset));

    if (!classic) {
        // The XB3RP platform's own configuration record.
        if (!m_Config.ReadXb3rpRecord(data, available, m_Conf))
            return FALSE;
        m_Config.ReadConf(m_Conf, FALSE);
        // This layout bypasses the stream table: both streams use the same record id and differ
        // only in interval.
        m_CurrentInfo.m_RecordId = REC_XB3RP_PROFILE;
        m_WaveInfo.m_RecordId = REC_XB3RP_PROFILE;
        m_CurrentInfo.m_Interval = m_Config.m_MeasurementInterval;
        m_WaveInfo.m_Interval = m_Config.m_WaveInterval;
        return TRUE;
    }

    // Must precede the table search, which depends on m_Kind, the two profile flags and the
    // intervals in m_Config.
    m_Config.ReadConf(m_Conf, FALSE);

    const StreamRow* row = nullptr;
    // Row order decides when several conditions hold: a profiler with both m_HighResolution and
    // m_AltProfileFlag set gets REC_HR_PROFILE, because that row comes first.
    for (const StreamRow& r : kStreamTable) {
        if (r.type == m_Config.m_Kind && ConditionHolds(r.condition, m_Conf, m_Config)) {
            row = &r;
            break;
        }
    }
    // Configuration and settings are already filled here, while the stream ids and intervals keep
    // their previous values.
    if (row == nullptr)
        return FALSE;
    m_CurrentInfo.m_RecordId = row->currentId;
    m_WaveInfo.m_RecordId = row->secondId;
    m_CurrentInfo.m_Interval = IntervalOf(row->currentInterval, m_Config);
    m_WaveInfo.m_Interval = IntervalOf(row->secondInterval, m_Config);

    // A failure in this block returns FALSE with the stream ids and intervals already set, so
    // callers must go by the result and not by those fields.
    if (IsXb3rpInstrument(m_Conf)) {
        // The configuration string record behind the three records: its text length, then
        // the record up to the end of the text, both checked against the bytes there are.
        m_ConfigText.clear();
        const std::span<const BYTE> record = From(data, available, kHeaderStringRecordOffset);
        // The two length bytes must lie within the data before U16 reads them.
        if (record.size() < kStringRecordLengthOffset + 2)
            return FALSE;
        // Size of the whole record, counting the bytes in front of the text. A length of 300 needs
        // a file of at least 784 + 300 = 1084 bytes.
        const size_t length = bytes::U16(record.data(), kStringRecordLengthOffset) + kStringRecordTextOffset;
        if (length > record.size())
            return FALSE;
        m_ConfigText.assign(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(length));
        std::string text;
        // A record that yields no text is not an error: parsing is skipped, the copied bytes stay
        // and the header still counts as read.
        if (GetStringRecordText(text, m_ConfigText))
            m_Xb3rpConfig.Parse(text);
    }

    return TRUE;
}

std::string CFileInfo::GetFileTitle() const { return CSplitPath(m_Path).GetFname(); }

std::string CFileInfo::GetFileName() const
{
    const CSplitPath parts(m_Path);
    return parts.GetFname() + parts.GetExt();
}

// For "C:\data\site.prf" this gives "C:\data\", so appending GetFileName rebuilds the path.
std::string CFileInfo::GetFileDir() const
{
    const CSplitPath parts(m_Path);
    return parts.GetDrive() + parts.GetDir();
}

std::string CFileInfo::GetFileExt() const { return CSplitPath(m_Path).GetExt(); }

namespace {

// The second stream's time counts only when it is set and after 1960.
bool Usable(const CSystemTime& t) { return !t.IsEmpty() && t.wYear > 1960; }

} // namespace

// Only the second stream has to pass the year test, which 1961 is the first year to meet; a set
// start of the main stream is taken as it is. If the main start is empty and the second is not
// usable, the result is empty, so callers should check for that.
CSystemTime CFileInfo::GetFirstTime() const
{
    CSystemTime t = m_CurrentInfo.m_WindowStart;
    const CSystemTime& second = m_WaveInfo.m_WindowStart;
    if (Usable(second) && (t.IsEmpty() || second < t))
        t = second;
    return t;
}

CSystemTime CFileInfo::GetLastTime() const
{
    CSystemTime t = m_CurrentInfo.m_WindowStop;
    const CSystemTime& second = m_WaveInfo.m_WindowStop;
    // Usable comes first so that an empty or implausibly old stop never reaches the comparison.
    if (Usable(second) && (t.IsEmpty() || second > t))
        t = second;
    return t;
}

// ---- CDataFile ------------------------------------------------------------------------------

void CDataFile::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_Path << m_Value1 << m_Value2 << m_First.GetDateMs() << m_Last.GetDateMs() << m_Beams << m_Setting512
           << m_Flag << m_Setting1 << m_Setting3600;
        return;
    }
    std::string path;
    int32_t value1 = 0, value2 = 0, beams = 0, setting512 = 0, setting1 = 0, setting3600 = 0;
    double first = 0.0, last = 0.0;
    bool flag = false;
    // Must mirror the order and types of the write above, with both times as double. The members
    // are assigned only after the whole chain has been read.
    ar >> path >> value1 >> value2 >> first >> last >> beams >> setting512 >> flag >> setting1 >> setting3600;
    m_Path = std::move(path);
    m_Value1 = value1;
    m_Value2 = value2;
    m_First.SetDateMs(first);
    m_Last.SetDateMs(last);
    m_Beams = beams;
    m_Setting512 = setting512;
    m_Flag = flag;
    m_Setting1 = setting1;
    m_Setting3600 = setting3600;
}
