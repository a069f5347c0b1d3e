/*
 * Passes text and bytes on to an AtomicFile and, in text mode, completes bare line ends on the
 * way. m_lastWasCr remembers between WriteString calls whether the text ended in "\r", so a pair
 * split over two calls gets no second "\r". Errors of the writer are kept by Fail() for the caller
 * to read. Open comes first: without it writes return false, while Close returns true.
 */
#include "conversion/StdioFileExt.h"

#include <cstring>
#include <vector>

bool CStdioFileExt::Open(const std::filesystem::path& target, bool text)
{
    m_path = target;
    m_text = text;
    m_lastWasCr = false;
    m_systemError.clear();
    m_systemErrno = 0;
    if (!m_file.Open(target))
        return Fail();
    return true;
}

bool CStdioFileExt::Fail()
{
    m_systemErrno = m_file.ErrorCode();
    // The reason is preferred; the writer's general error text stands in when there is none.
    m_systemError = !m_file.Reason().empty() ? m_file.Reason() : m_file.Error();
    return false;
}

bool CStdioFileExt::WriteString(std::string_view text)
{
    if (!m_file.IsOpen())
        return false;
    if (!m_text)
        return Write(text.data(), text.size());
    // Spans up to each "\n" go out as they are, a "\r" put before the "\n" where the text
    // has none.
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p != end) {
        const auto* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        if (nl == nullptr) {
            if (!m_file.Write(p, static_cast<size_t>(end - p)))
                return Fail();
            m_lastWasCr = end[-1] == '\r';
            break;
        }
        // At the start of the text the character before lies in the previous call. "a\nb\r\n" goes
        // out as "a\r\nb\r\n".
        const bool crBefore = nl != p ? nl[-1] == '\r' : m_lastWasCr;
        const bool written = crBefore ? m_file.Write(p, static_cast<size_t>(nl + 1 - p))
                                      : m_file.Write(p, static_cast<size_t>(nl - p)) && m_file.Write("\r\n", 2);
        if (!written)
            return Fail();
        m_lastWasCr = false;
        p = nl + 1;
    }
    return true;
}

bool CStdioFileExt::Write(const void* data, size_t n)
{
    if (!m_file.IsOpen())
        return false;
    if (!m_file.Write(data, n))
        return Fail();
    return true;
}

bool CStdioFileExt::Truncate(uint64_t size)
{
    if (!m_file.Truncate(size))
        return Fail();
    // The cut is at a line boundary, so no "\r" is pending.
    m_lastWasCr = false;
    return true;
}

bool CStdioFileExt::Close()
{
    if (!m_file.IsOpen())
        return true;
    if (!m_file.Commit())
        return Fail();
    return true;
}

void CStdioFileExt::Discard() { m_file.Discard(); }

bool CStdioFileExt::CloseAll(std::span<CStdioFileExt* const> files, CStdioFileExt** failed)
{
    std::vector<AtomicFile*> set;
    set.reserve(files.size());
    for (CStdioFileExt* f : files)
        set.push_back(&f->m_file);
    if (AtomicFile::CommitAll(set))
        return true;
    for (CStdioFileExt* f : files) {
        // The set reports only overall failure; the first file with an error text is taken as the
        // failed one.
        if (!f->m_file.Error().empty()) {
            f->Fail();
            if (failed)
                *failed = f;
            break;
        }
    }
    return false;
}
