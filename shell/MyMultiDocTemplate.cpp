/*
 * Cuts fields out of the newline-separated document string, numbers untitled titles, and keeps
 * unowned pointers to the child frames that ShowChildFrames walks.
 */
#include "shell/MyMultiDocTemplate.h"

#include <algorithm>
#include <utility>

CMyMultiDocTemplate::CMyMultiDocTemplate(std::string className, std::string docString)
    : m_strClassName(std::move(className)), m_strDocString(std::move(docString))
{
}

std::string CMyMultiDocTemplate::GetDocString(DocStringIndex index) const
{
    size_t start = 0;
    for (int i = 0; i < index; ++i) {
        size_t nl = m_strDocString.find('\n', start);
        if (nl == std::string::npos)
            return {};
        start = nl + 1;
    }
    // For docName in the default string, start is 7 and end 15, giving "Untitled"; the last field
    // has no newline after it and runs to the string's end.
    size_t end = m_strDocString.find('\n', start);
    return m_strDocString.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string CMyMultiDocTemplate::GetDefaultTitle() const
{
    // A counter of 0 gives "Untitled1"; the counter stays unchanged here, so repeated calls agree
    // until IncrementUntitledCount runs.
    return GetDocString(docName) + std::to_string(static_cast<long long>(m_nUntitledCount) + 1);
}

void CMyMultiDocTemplate::AddChildFrame(IChildFrameWindow* frame)
{
    if (frame && std::find(m_frames.begin(), m_frames.end(), frame) == m_frames.end())
        m_frames.push_back(frame);
}

void CMyMultiDocTemplate::RemoveChildFrame(IChildFrameWindow* frame)
{
    m_frames.erase(std::remove(m_frames.begin(), m_frames.end(), frame), m_frames.end());
}

void CMyMultiDocTemplate::ShowChildFrames(int showCommand)
{
    // A frame may remove itself while it is shown; walk a copy.
    std::vector<IChildFrameWindow*> frames = m_frames;
    for (IChildFrameWindow* frame : frames)
        frame->ShowWindow(showCommand);
}
