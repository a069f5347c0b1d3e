/*
 * Filters records by time span while tracking the accepted range, and turns failures into notices.
 */
#include "workspace/PelmiraGUIDoc.h"

#include "workspace/SupportMail.h"

#include <cerrno>

// Only the sinks' addresses are kept, so both must outlive their use here.
CPelmiraGUIDoc::CPelmiraGUIDoc(INoticeSink& notices, IProgressSink& progress)
    : m_pNotices(&notices), m_pProgress(&progress)
{
}

BOOL CPelmiraGUIDoc::IsInDataSpan(const CSystemTime& recordTime, const CSystemTime& spanStart,
                                  const CSystemTime& spanEnd)
{
    if (recordTime.IsEmpty() || spanStart.IsEmpty() || spanEnd.IsEmpty())
        return FALSE;
    // The span ends are whole seconds: a record in the last second of the span is inside.
    CSystemTime seconds(recordTime);
    // With a span ending at 12:00:05, a record at 12:00:05.700 compares as 12:00:05 and passes.
    seconds.wMilliseconds = 0;
    if (seconds < spanStart || seconds > spanEnd)
        return FALSE;
    if (m_firstAcceptedTime.IsEmpty())
        m_firstAcceptedTime = recordTime;
    // Follows reading order, not the latest clock, and keeps the milliseconds.
    m_lastAcceptedTime = recordTime;
    return TRUE;
}

void CPelmiraGUIDoc::SendSupportMail(const std::string& attachment, ISupportMail& mail)
{
    mail.Send(m_strAppName, attachment, *m_pNotices);
}

void CPelmiraGUIDoc::ReportNotEnoughMemory(int err)
{
    if (err != ENOMEM)
        return;
    m_pNotices->Notice(kNotEnoughMemoryText + m_strAppName + ".", NOTICE_WARNING);
}

void CPelmiraGUIDoc::ReportFailure(const std::string& text, int err)
{
    // Out of memory replaces the caller's text, so one failure gives one notice.
    if (err == ENOMEM) {
        ReportNotEnoughMemory(err);
        return;
    }
    m_pNotices->Notice(text, NOTICE_ERROR);
}
