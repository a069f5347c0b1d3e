// Header objects of the data files a workspace holds: CFileInfo (one opened data file: its
// path, configuration, deployment settings, configuration text and the statistics of its two
// record streams), CDataInfo (the statistics of one stream) and CDataFile (a data file chosen
// for opening). All three are serialisable; their archive orders are part of the workspace
// file and must not change.
#pragma once

#include "platform/Archive.h"
#include "platform/Object.h"
#include "records/Config.h"
#include "records/QlConf.h"
#include "core/SystemTime.h"
#include "platform/WinTypes.h"
#include "records/Xb3rpConfig.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Byte offsets of the configuration records at the start of a classic data file, and the
// offset of the configuration string record that follows them on the XB3RP platform.
constexpr size_t kHeaderHardwareOffset = 0;
constexpr size_t kHeaderHeadOffset = 48;
constexpr size_t kHeaderUserOffset = 272;
constexpr size_t kHeaderConfigBytes = 784;
constexpr size_t kHeaderStringRecordOffset = kHeaderConfigBytes;
// The XB3RP platform's binary configuration record that may start a file instead.
constexpr size_t kXb3rpConfigRecordBytes = 66;

// The statistics of one record stream of a data file.
class CDataInfo : public CObject {
public:
    static constexpr const char* kClassName = "CDataInfo";

    CDataInfo() = default;
    CDataInfo(const CDataInfo&) = default;
    CDataInfo& operator=(const CDataInfo&) = default;

    virtual const char* GetRuntimeClassName() const { return kClassName; }
    virtual ~CDataInfo() = default;
    // Nine int32: record id, interval, expected, valid and rejected counts, the three
    // further counters, gap count. The times are not archived.
    virtual void Serialize(CArchive& ar);

    // Valid, rejected, the three further counters and gaps = 0 (the expected count stays).
    void ResetCounts();
    // Stores each count only when it is above 0.
    void SetCounts(int32_t valid, int32_t rejected, int32_t gaps);
    // The times of the stream's first and last record in the file.
    void SetFileSpan(const CSystemTime& first, const CSystemTime& last);
    // Stores the window and sets the expected count from its whole seconds and the interval
    // (an interval below 1 counts as 1). FALSE, with expected count 0, for a window shorter
    // than one second. A count beyond int32 is held at its largest value.
    BOOL SetTimeWindow(const CSystemTime& start, const CSystemTime& stop);

    int32_t m_RecordId = 0;  // record id carrying the stream
    int32_t m_Interval = 0;  // measurement interval, s
    CSystemTime m_FileFirst;
    CSystemTime m_FileLast;
    CSystemTime m_WindowStart;
    CSystemTime m_WindowStop;
    int32_t m_ExpectedCount = 0; // records expected in the window
    int32_t m_ValidCount = 0;    // records loaded
    int32_t m_RejectedCount = 0; // records rejected while loading
    int32_t m_FurtherCounts[3] = {0, 0, 0}; // always 0; archived
    int32_t m_GapCount = 0;      // records inserted for time gaps while loading
};

// The header object of one data file.
class CFileInfo : public CObject {
public:
    static constexpr const char* kClassName = "CFileInfo";

    CFileInfo() = default;
    CFileInfo(const CFileInfo&) = default;
    CFileInfo& operator=(const CFileInfo&) = default;

    virtual const char* GetRuntimeClassName() const { return kClassName; }
    virtual ~CFileInfo() = default;
    // The path, then the current and the second stream's CDataInfo. The configuration is
    // not archived: it is read again from the data file. A path written on Windows is kept
    // as it was read.
    virtual void Serialize(CArchive& ar);

    // Fills the configuration, the settings and the stream ids and intervals from the start
    // of a data file: the first available bytes of data (a mapped view, say). Classic files
    // need the 784 bytes of the three configuration records, XB3RP files also the string
    // record behind them; an XB3RP platform file may instead start with its 66-byte
    // configuration record. FALSE when no configuration is valid, the string record does
    // not fit in the bytes, or the instrument type has no streams (the two-beam meter and
    // the lab velocimeter; their configuration is loaded all the same). The notices the
    // settings check shows go to m_Config's notice sink: without one (as it starts), nowhere.
    BOOL ReadHeader(const BYTE* data, size_t available);
    BOOL ReadHeader(std::span<const BYTE> data) { return ReadHeader(data.data(), data.size()); }

    // Parts of m_Path, which may hold '\', '/' and a drive letter.
    std::string GetFileTitle() const; // name without extension
    std::string GetFileName() const;  // name with extension
    std::string GetFileDir() const;   // drive and folder with the trailing separator
    std::string GetFileExt() const;   // extension with the dot

    // The earlier of the two streams' window starts, taking the second stream only when its
    // start is set and after 1960; an empty start never wins over a set one.
    CSystemTime GetFirstTime() const;
    // The later of the two window stops, on the same terms.
    CSystemTime GetLastTime() const;

    // The copy of the configuration string record; empty when the file has none.
    const std::vector<BYTE>& GetConfigText() const { return m_ConfigText; }

    std::string m_Path;
    CQlConf m_Conf;
    CConfig m_Config;
    CXb3rpConfig m_Xb3rpConfig;
    // Copy of the configuration string record (text length + 11 bytes); empty when none.
    std::vector<BYTE> m_ConfigText;
    CDataInfo m_CurrentInfo; // the current (main) record stream
    CDataInfo m_WaveInfo;    // the second stream: wave bursts, diagnostics or system data
};

// A data file chosen for opening.
class CDataFile {
public:
    static constexpr const char* kClassName = "CDataFile";

    CDataFile() = default;
    CDataFile(const CDataFile&) = default;
    CDataFile& operator=(const CDataFile&) = default;

    virtual const char* GetRuntimeClassName() const { return kClassName; }
    virtual ~CDataFile() = default;
    // Path, the two values, the first and last times as OLE dates with milliseconds, beams,
    // m_Setting512, the flag as one byte, m_Setting1, m_Setting3600.
    virtual void Serialize(CArchive& ar);

    std::string m_Path;
    int32_t m_Value1 = 0;
    int32_t m_Value2 = 0;
    CSystemTime m_First;
    CSystemTime m_Last;
    bool m_Flag = false;
    int32_t m_Beams = 4; // the opener sets it from the deployment settings
    int32_t m_Setting512 = 512;
    int32_t m_Setting1 = 1;
    int32_t m_Setting3600 = 3600;
};
