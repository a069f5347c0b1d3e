/*
 * Starts the dialog's four values at one moment, joins a picked date with a picked time, and
 * formats record times as text.
 */
#include "shell/OpenSegmentDlg.h"

COpenSegmentDlg::COpenSegmentDlg(const COleDateTime& now)
    : m_fromDate(now), m_toDate(now), m_fromTime(now), m_toTime(now)
{
}

CSystemTime BuildSegmentTime(const COleDateTime& date, const COleDateTime& time)
{
    // The getters give -1 for a value that is not valid, which no calendar field accepts.
    COleDateTime joined;
    // A date value of 5 March 14:30 and a time value of 1 January 08:15 join to 5 March 08:15.
    joined.SetDateTime(date.GetYear(), date.GetMonth(), date.GetDay(), time.GetHour(), time.GetMinute(),
                       time.GetSecond());
    CSystemTime result;
    result.SetFromOleDateTime(joined);
    return result;
}

std::string FormatSegmentText(const COleDateTime& time)
{
    if (time.GetStatus() != COleDateTime::valid)
        return {};
    const std::string date = time.FormatLocaleDate();
    if (date.empty())
        return {};
    return date + time.Format(" %H:%M:%S");
}
