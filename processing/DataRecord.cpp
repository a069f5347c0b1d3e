/*
 * Puts a record's text into a file that OpenOutputFile starts, WriteOutput fills and
 * CloseOutputFile commits, with opening and closing serialized by m_lock.
 */
#include "processing/DataRecord.h"

BOOL CDataRecord::OpenOutputFile(const std::string& path)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Opening again on an open record discards the file that was being written.
    if (!m_file.Open(path)) {
        m_outputError = m_file.Error();
        return FALSE;
    }
    m_outputError.clear();
    // Reached only after a successful open, so a failed one keeps the previous path and open time.
    m_strPath = m_file.Target().string();
    m_openTime.Start();
    return TRUE;
}

BOOL CDataRecord::CloseOutputFile()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_file.IsOpen())
        return TRUE;
    if (!m_file.Commit()) {
        m_outputError = m_file.Error();
        return FALSE;
    }
    return TRUE;
}

BOOL CDataRecord::WriteOutput(std::string_view text)
{
    if (!m_file.IsOpen())
        return FALSE;
    return m_file.Write(text) ? TRUE : FALSE;
}
