// The base of the measurement data records: what every record needs to write its text lines
// to an output file of its own. The file is built beside its target and appears whole only
// when it is closed; a record destroyed with its file open leaves the target as it was.
#pragma once

#include "core/TickCount.h"
#include "platform/AtomicFile.h"
#include "platform/WinTypes.h"

#include <mutex>
#include <string>
#include <string_view>

class CDataRecord {
public:
    CDataRecord() = default;
    virtual ~CDataRecord() = default;

    CDataRecord(const CDataRecord&) = delete;
    CDataRecord& operator=(const CDataRecord&) = delete;

    // Writes the record's current values as one line to the output file and returns the
    // bytes written. The base writes nothing.
    virtual int WriteLine() { return 0; }

    // Starts a new output file for path (an existing file is replaced when the file is
    // closed). FALSE when the file cannot be created; nothing else changes then.
    BOOL OpenOutputFile(const std::string& path);
    // Completes the output file and puts it in place: closing is the commit. FALSE when the
    // file cannot be completed (its folder gone, the disk full); the target then stays as it
    // was and OutputError() tells why. TRUE for a record without an open file.
    BOOL CloseOutputFile();
    BOOL IsOutputFileOpen() const { return m_file.IsOpen() ? TRUE : FALSE; }

    // Appends text to the open output file; FALSE when no file is open or the write fails.
    BOOL WriteOutput(std::string_view text);

    // The last open or close failure (path and the system's error text), or empty.
    const std::string& OutputError() const { return m_outputError; }

    std::string m_strPath;   // absolute path of the output file; empty until the first open
    CTickCount m_openTime;   // tick count when the file was opened

protected:
    AtomicFile m_file;
    std::mutex m_lock;       // guards m_file during open and close
    std::string m_outputError;
};
