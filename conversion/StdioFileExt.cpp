#include "StdioFileExt.h"

#include "StrFormat.h"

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
    m_systemError = m_systemErrno != 0 ? SystemErrorText(m_systemErrno) : m_file.Error();
    return false;
}

bool CStdioFileExt::WriteString(std::string_view text)
{
    if (!m_file.IsOpen())
        return false;
    if (!m_text)
        return Write(text.data(), text.size());
    m_scratch.clear();
    m_scratch.reserve(text.size() + text.size() / 16 + 2);
    for (char c : text) {
        if (c == '\n' && !m_lastWasCr)
            m_scratch.push_back('\r');
        m_scratch.push_back(c);
        m_lastWasCr = c == '\r';
    }
    if (!m_file.Write(m_scratch))
        return Fail();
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
        if (!f->m_file.Error().empty()) {
            f->Fail();
            if (failed)
                *failed = f;
            break;
        }
    }
    return false;
}
