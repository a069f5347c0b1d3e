// The converter's output file: a text (or binary) file built through the atomic file writer,
// so it appears whole under its name only when it is closed. In text mode every "\n" that
// does not follow a "\r" is written as "\r\n".
#pragma once

#include "platform/AtomicFile.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

class CStdioFileExt {
public:
    CStdioFileExt() = default;
    CStdioFileExt(const CStdioFileExt&) = delete;
    CStdioFileExt& operator=(const CStdioFileExt&) = delete;

    // Starts the file for the target (replacing it when closed). FALSE when the temporary
    // file cannot be made; SystemError() then holds the system's text.
    bool Open(const std::filesystem::path& target, bool text = true);
    bool IsOpen() const { return m_file.IsOpen(); }

    // Appends text (line ends translated in text mode). FALSE on a write failure.
    bool WriteString(std::string_view text);
    // Appends bytes as they are.
    bool Write(const void* data, size_t n);

    // Cuts the file back to its first size bytes (a line boundary); FALSE on a failure.
    bool Truncate(uint64_t size);

    // Bytes of the file so far; the position is always its end.
    uint64_t GetPosition() const { return m_file.BytesWritten(); }
    uint64_t GetLength() const { return m_file.BytesWritten(); }

    // Puts the complete file in place. FALSE, the target untouched, on a failure.
    bool Close();
    // Puts open files in place as one set (AtomicFile::CommitAll): a failure while they are
    // completed puts none of them in place. FALSE on a failure; *failed (when given) is then
    // always the file that failed, whose SystemError() tells why.
    static bool CloseAll(std::span<CStdioFileExt* const> files, CStdioFileExt** failed = nullptr);
    // Drops the file; an earlier file of the name stays as it was.
    void Discard();

    const std::filesystem::path& GetFilePath() const { return m_path; }
    // The system's text of the last failure.
    const std::string& SystemError() const { return m_systemError; }
    // The system error number of the last failure; 0 when it had none.
    int SystemErrno() const { return m_systemErrno; }

private:
    bool Fail();

    AtomicFile m_file;
    std::filesystem::path m_path;
    std::string m_systemError;
    int m_systemErrno = 0;
    bool m_text = true;
    bool m_lastWasCr = false;
};
