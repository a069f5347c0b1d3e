// The "Select Segment" dialog as a plain model: the file's first and last record time as
// texts and the From and To dates and times the user picks. The dialog has no logic of its
// own: a To before a From is accepted, the readers of the segment deal with it. The wx dialog
// shows the controls of the table below and writes their values back on OK.
#pragma once

#include "core/SystemTime.h"
#include "platform/OleDateTime.h"

#include <string>

class COpenSegmentDlg {
public:
    static constexpr int IDD = 176;
    static constexpr const char* kCaption = "Select Segment";
    enum ControlId {
        IDC_FIRST = 1069,     // text right of "First:"
        IDC_LAST = 1072,      // text right of "Last:"
        IDC_FROM_DATE = 1187, // date picker; a "none" date is an invalid value
        IDC_FROM_TIME = 1188,
        IDC_TO_DATE = 1189,
        IDC_TO_TIME = 1190,
    };

    // The four date-time members take now, the texts are empty.
    explicit COpenSegmentDlg(const COleDateTime& now);

    std::string m_strFirst;
    std::string m_strLast;
    COleDateTime m_fromDate;
    COleDateTime m_toDate;
    COleDateTime m_fromTime;
    COleDateTime m_toTime;
};

// One end of the segment: the year, month and day of date with the hour, minute and second
// of time, milliseconds 0. A part that is not valid makes the whole value empty.
CSystemTime BuildSegmentTime(const COleDateTime& date, const COleDateTime& time);

// A record time as the dialog's First and Last texts show it: the date in the user's locale
// and the time of day; empty for a value that is not valid.
std::string FormatSegmentText(const COleDateTime& time);
