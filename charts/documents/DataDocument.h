// The common base of the current-profile and wave documents: the file info of the workspace
// they read, the time window of their stream, the configuration queries both ask, the
// settings sheets' side and the step through their intervals or bursts.
#pragma once

#include "charts/documents/MyDocument.h"
#include "processing/ProcParam.h"
#include "workspace/SettingsDocument.h"

#include "records/QlDataBuffer.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

class CDataInfo;
class CFileInfo;
class CMemMapFile;

class CDataDocument : public CMyDocument, public ISettingsDocument {
public:
    class CHeaderLoad;
    static constexpr const char* kInvalidHeaderText = "Invalid data file header";
    static constexpr const char* kTimeSpanText =
        "Invalid data file - Time span check failed.\r\n\r\nThis may be due to an incomplete processed data "
        "file.\r\nPlease try reprocessing.";

    // stream: the file info's stream whose window the document shows.
    CDataDocument(const DocumentContext& context, CDataInfo CFileInfo::*stream);
    ~CDataDocument() override;

    // The series again from the view settings; progress may be null. Returns what was built.
    virtual int BuildSeries(IProgressSink* progress) = 0;
    // The file info of the raw file in the workspace (null without a workspace); the processed
    // documents read the processed file's.
    virtual CFileInfo* GetFileInfo();
    // Copies of the stream's window start and stop (empty without a file info).
    virtual CSystemTime GetStartTime();
    virtual CSystemTime GetEndTime();

    BOOL IsXb3rpInstrument();
    // The configuration's instrument type (0 without a file info).
    int GetInstrumentKind();
    // ID_PROCESSING_START is disabled while the workspace holds an averaged file.
    bool IsProcessingStartEnabled() const;

    // ---- The settings sheets' document ----
    std::string GetSettingsTitle() const override { return GetTitle(); }
    const CViewSettings& GetViewSettings() const { return m_viewSettings; }
    CViewSettings& GetViewSettings() override { return m_viewSettings; }
    // The series again from the view settings, without progress.
    void RebuildSeries(int) override { BuildSeries(nullptr); }
    // Every view re-reads the document (hint 1).
    using CMyDocument::UpdateAllViews;
    void UpdateAllViews() override { UpdateAllViews(1); }
    // The sheet's settings in: rebuilt without progress, views refreshed with hint 1.
    void ApplyViewSettings(const CViewSettings& settings);

    CViewSettings m_viewSettings;

protected:
    CFileInfo* ProcessedFileInfo();
    // Maps the file; FALSE (the workspace's memory message given) when it cannot be.
    bool OpenMapping(CMemMapFile& map, const std::string& path) const;
    // The file mapped and kept between builds: mapped again only when the path names another
    // file, or the file's size or modification time changed, or the mapping was damaged. Null
    // (the memory message given) when it cannot be mapped. The caller locks the view around
    // its use (MappingGuard with close false).
    CMemMapFile* KeptMapping(const std::string& path);

public:
    // The mapping KeptMapping holds, null when none: for tests that check it is kept.
    const CMemMapFile* GetKeptMapping() const { return m_kept.get(); }
    // Whole seconds of the window / max(1, interval) + 1 (0 without a window).
    int64_t ExpectedSlots(int interval);
    // index after the navigation code (NAV_FIRST, NAV_PREVIOUS, NAV_NEXT, NAV_LAST; NAV_STAY_LOW
    // to NAV_STAY_HIGH keep it; any other code is the index itself) over length entries, held to them (-1 when
    // there are none); TRUE when the index reached was at or past the end.
    BOOL StepIndex(int& index, int64_t code, int64_t length) const;

private:
    // The identity of the mapped file when it was mapped.
    struct FileStamp {
        uint64_t device = 0, inode = 0, size = 0;
        int64_t modifiedNs = 0;
        bool operator==(const FileStamp&) const = default;
    };
    static bool StampOf(const std::string& path, FileStamp& stamp);

    CDataInfo CFileInfo::*m_stream;
    std::unique_ptr<CMemMapFile> m_kept;
    std::string m_keptPath;
    FileStamp m_keptStamp;
};

// The readable bytes of a record the scanner found inside the block of size bytes.
std::span<const uint8_t> RecordSpan(const uint8_t* base, size_t size, const uint8_t* rec);

// Unlocks the mapping on every return, and closes it unless it is kept. Its constructor lets
// std::optional make one in place (clang before 16 has no parenthesised aggregate making).
struct MappingGuard {
    MappingGuard(CMemMapFile& mapping, bool closeIt = true) : map(mapping), close(closeIt) {}
    CMemMapFile& map;
    bool close = true;
    ~MappingGuard();
};

// The opening of a document load: the path's kept mapping, locked for as long as this lives,
// a scanner over its view, and the file's header read into the document's file info. False
// for an empty path, no file info or a file that cannot be mapped; and, with the invalid
// header notice, for a header that does not read or that `accept` refuses.
class CDataDocument::CHeaderLoad {
public:
    CHeaderLoad(CDataDocument& document, const std::string& path, bool (*accept)(const CFileInfo&) = nullptr);
    explicit operator bool() const { return m_read; }
    CFileInfo& Info() const { return *m_info; }
    CQlDataBuffer& Scanner() { return *m_scanner; }

private:
    CFileInfo* m_info = nullptr;
    std::optional<MappingGuard> m_guard;
    std::optional<CQlDataBuffer> m_scanner;
    bool m_read = false;
};
