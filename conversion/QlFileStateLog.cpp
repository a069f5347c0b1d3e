// CQlFile system state log (".ssl"): one line per error, status, wakeup and battery event
// found in the measurement records, and a notice at the end when something suspicious was
// logged.
#include "conversion/QlFile.h"

#include "platform/ByteAccess.h"
#include "platform/StrFormat.h"
#include "records/RecordFrame.h"
#include "records/RecordHelpers.h"

#include <algorithm>

namespace {

constexpr const char* kInfo = "    Info       ";
constexpr const char* kWarning = "    Warning    ";
constexpr const char* kError = "    Error      ";

// Where a record id keeps its error code, status byte and battery word.
struct StateFields {
    uint8_t id;
    size_t errorAt;
    bool errorIsSignedByte;
    size_t statusAt;
    size_t batteryAt;
};

constexpr StateFields kStateFields[] = {
    {REC_VELOCITY, 10, false, 25, 14},        {REC_PROFILE_EXT, 10, false, 25, 14},
    {REC_PROFILE, 10, false, 25, 14},         {REC_LARGE_PROFILE, 10, false, 25, 14},
    {REC_PROFILE_ALT, 10, false, 25, 14},     {REC_PROFILE_COMPACT, 10, false, 25, 14},
    {REC_VELOCITY_EXT, 10, false, 25, 14},    {REC_DIAG_DATA, 10, false, 25, 14},
    {REC_BURST_VELOCITY, 10, false, 25, 14},  {REC_HR_PROFILE, 12, false, 25, 14},
    {REC_XB3RP_PROFILE, 12, false, 25, 14},   {REC_PV_SYSTEM, 22, true, 23, 10},
};

const StateFields* FindStateFields(uint8_t id)
{
    for (const StateFields& f : kStateFields)
        if (f.id == id)
            return &f;
    return nullptr;
}

// The first event bits of the error code: bit, description.
struct ErrorEvent {
    uint16_t bit;
    const char* text;
};
constexpr ErrorEvent kErrorEvents[] = {
    {0x01, "Compass failure\n"}, {0x02, "Measurement failure\n"}, {0x04, "Sensor failure\n"},
    {0x08, "Tag bit error\n"},   {0x10, "Flash failure\n"},
};

} // namespace

BOOL CQlFile::OpenSystemStateLog(const std::string& base)
{
    if (m_kind == INSTRUMENT_TYPE_LAB_VELOCIMETER || m_stateLogFile.IsOpen())
        return FALSE;
    m_stateLog = StateLog{};
    if (!m_stateLogFile.Open(base + ".ssl"))
        return FALSE;
    std::string heading = "Date and Time";
    const size_t width = m_clock->Now().Format().size();
    if (heading.size() < width)
        heading.append(width - heading.size(), ' ');
    heading += "    Ecode Scode Level      Description\n";
    Put(m_stateLogFile, heading);
    return TRUE;
}

BOOL CQlFile::LogSystemState(const uint8_t* record, const COleDateTime* start)
{
    if (!m_stateLogFile.IsOpen() || record == nullptr)
        return FALSE;
    const StateFields* fields = FindStateFields(record[1]);
    if (fields == nullptr)
        return TRUE;
    // The converter hands over whole records; one too short for its fields is passed by.
    const int size = GetRecordSize(record);
    const size_t need = std::max({fields->statusAt + 1, fields->batteryAt + 2, fields->errorAt + 2});
    if (size < 0 || static_cast<size_t>(size) < need)
        return TRUE;

    const uint16_t e = fields->errorIsSignedByte
                           ? static_cast<uint16_t>(static_cast<int16_t>(static_cast<int8_t>(record[fields->errorAt])))
                           : bytes::U16(record, fields->errorAt);
    const uint8_t s = record[fields->statusAt];
    const uint16_t b = bytes::U16(record, fields->batteryAt);

    const CSystemTime time = GetRecordTime(record);
    const COleDateTime when = time.GetOleDateTime();
    // A clock that does not form a date counts as no time at all.
    if (time.IsEmpty() || when.GetStatus() != COleDateTime::valid)
        return FALSE;
    m_stateLog.lastTime = time;
    if (start != nullptr && start->GetStatus() == COleDateTime::valid && *start > when)
        return FALSE;

    const std::string prefix = time.Format() + StrPrintf("%6.2x%6.2x", e, s);
    auto event = [&](const char* level, const char* text, bool suspicious) {
        Put(m_stateLogFile, prefix + level + text);
        if (suspicious)
            m_stateLog.events = true;
    };

    if (!m_stateLog.firstSeen)
        event(kInfo, "First measurement\n", false);
    for (const ErrorEvent& ev : kErrorEvents)
        if (e & ev.bit)
            event(kError, ev.text, true);
    if ((e & 0x40) && !(m_stateLog.previousError & 0x40))
        event(kError, "CT sensor read failure\n", true);
    if (m_stateLog.firstSeen && ((s ^ m_stateLog.previousStatus) & 0x01)) {
        const bool pv = m_kind == INSTRUMENT_TYPE_VELOCIMETER;
        if (s & 0x01)
            event(kWarning, pv ? "Orientation changed to Down (probe pointing Up)\n" : "Orientation changed to Down\n",
                  true);
        else
            event(kWarning, pv ? "Orientation changed to Up (probe pointing Down)\n" : "Orientation changed to Up\n",
                  true);
    }
    if (s & 0x04)
        event(kError, "Pitch out of range\n", true);
    if (s & 0x08)
        event(kError, "Roll out of range\n", true);
    const uint8_t w = s & 0x30;
    const bool wakeupChanged = w != m_stateLog.previousWakeup && m_stateLog.firstSeen;
    if (w == 0x00)
        event(kError, "Wakeup state: Bad Power\n", true);
    else if (w == 0x10)
        event(kWarning, "Wakeup state: Power On\n", false);
    else if (w == 0x20 && wakeupChanged)
        event(kWarning, "Wakeup state: Break\n", true);
    else if (w == 0x30 && wakeupChanged)
        event(kInfo, "Wakeup state: RTC Alarm\n", true);
    // The large profiler reports its battery differently and gets no warning.
    if (b < 80 && m_kind != INSTRUMENT_TYPE_LARGE_PROFILER)
        event(kWarning, "Battery depleted (may cause irregular sampling)\n", false);

    m_stateLog.previousWakeup = w;
    m_stateLog.firstSeen = true;
    m_stateLog.previousError = e;
    m_stateLog.previousStatus = s;
    return TRUE;
}

BOOL CQlFile::CloseSystemStateLog(std::string* error)
{
    if (!m_stateLogFile.IsOpen())
        return TRUE;
    try {
        if (!m_stateLog.lastTime.IsEmpty())
            Put(m_stateLogFile, m_stateLog.lastTime.Format() +
                                    StrPrintf("%6.2x%6.2x", m_stateLog.previousError, m_stateLog.previousStatus) +
                                    kInfo + "Last measurement\n");
    } catch (const CConversionError& e) {
        // The log cannot be completed: it is dropped rather than left half-written, and with it
        // the run's other files, which are one set with it.
        m_stateLogFile.Discard();
        if (error != nullptr)
            *error = e.Message();
        return FALSE;
    }
    if (m_stateLog.events && m_messageBox)
        m_notices->Notice("Errors or suspicious events found.\rPlease check the system state (.ssl) file.",
                          NOTICE_WARNING);
    return TRUE;
}
