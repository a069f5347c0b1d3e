/*
 * Keeps what the current-profile and wave documents share. A load goes through CHeaderLoad, which
 * takes the kept mapping of the file, locks it and reads the header into the workspace's file
 * info. The time window, slot count and instrument queries then answer from that info. The mapping
 * survives between builds while the file's stamp stays the same, and new view settings rebuild the
 * series before the views are told.
 */
#include "charts/documents/DataDocument.h"

#include "charts/documents/GraphIds.h"
#include "records/FileInfo.h"
#include "records/InstrumentType.h"
#include "records/MemMapFile.h"
#include "records/RecordFrame.h"
#include "workspace/PelmiraGUIDoc.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

CDataDocument::CDataDocument(const DocumentContext& context, CDataInfo CFileInfo::*stream)
    : CMyDocument(context), m_stream(stream)
{
}

CDataDocument::~CDataDocument() = default;

CFileInfo* CDataDocument::GetFileInfo() { return m_ctx.workspace ? &m_ctx.workspace->m_rawFileInfo : nullptr; }

CFileInfo* CDataDocument::ProcessedFileInfo()
{
    return m_ctx.workspace ? &m_ctx.workspace->m_processedFileInfo : nullptr;
}

bool CDataDocument::OpenMapping(CMemMapFile& map, const std::string& path) const
{
    // Cleared first, so the code reported after a failed open cannot be left over from an earlier
    // call.
    errno = 0;
    if (!map.Open(path)) {
        ReportNotEnoughMemory(errno);
        return false;
    }
    return true;
}

bool CDataDocument::StampOf(const std::string& path, FileStamp& stamp)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return false;
    stamp.device = static_cast<uint64_t>(st.st_dev);
    stamp.inode = static_cast<uint64_t>(st.st_ino);
    stamp.size = static_cast<uint64_t>(st.st_size);
    // Nanoseconds are kept because two writes within one second would look alike in whole seconds.
    stamp.modifiedNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

CMemMapFile* CDataDocument::KeptMapping(const std::string& path)
{
    FileStamp stamp;
    const bool stamped = StampOf(path, stamp);
    // A file replaced under the same path shows a new inode, size or time, so the path alone does
    // not decide.
    if (m_kept && stamped && path == m_keptPath && stamp == m_keptStamp && !m_kept->IsDamaged())
        return m_kept.get();
    // The old mapping goes first, so pointers into its view end here and a failed open leaves
    // nothing kept.
    m_kept.reset();
    auto map = std::make_unique<CMemMapFile>();
    if (!OpenMapping(*map, path))
        return nullptr;
    // A file that could not be stamped is mapped anew for every build.
    if (!stamped)
        stamp = FileStamp{};
    m_keptPath = stamped ? path : std::string();
    m_keptStamp = stamp;
    m_kept = std::move(map);
    return m_kept.get();
}

CSystemTime CDataDocument::GetStartTime()
{
    CFileInfo* info = GetFileInfo();
    return info ? (info->*m_stream).m_WindowStart : CSystemTime();
}

CSystemTime CDataDocument::GetEndTime()
{
    CFileInfo* info = GetFileInfo();
    return info ? (info->*m_stream).m_WindowStop : CSystemTime();
}

BOOL CDataDocument::IsXb3rpInstrument()
{
    CFileInfo* info = GetFileInfo();
    return info && ::IsXb3rpInstrument(info->m_Conf) ? TRUE : FALSE;
}

int CDataDocument::GetInstrumentKind()
{
    CFileInfo* info = GetFileInfo();
    return info ? info->m_Conf.GetInstrumentType() : 0;
}

bool CDataDocument::IsProcessingStartEnabled() const
{
    return !(m_ctx.workspace && m_ctx.workspace->m_bAveragedFile);
}

void CDataDocument::ApplyViewSettings(const CViewSettings& settings)
{
    m_viewSettings = settings;
    // The series must be rebuilt first, because the views re-read them when updated.
    BuildSeries(nullptr);
    UpdateAllViews(1);
}

int64_t CDataDocument::ExpectedSlots(int interval)
{
    const CSystemTime start = GetStartTime();
    const CSystemTime end = GetEndTime();
    if (start.IsEmpty() || end.IsEmpty())
        return 0;
    const int64_t seconds = end.DiffSeconds(start);
    if (seconds < 0)
        return 0;
    // A 10 s window at interval 3 gives 10 / 3 + 1 = 4 slots, at 0, 3, 6 and 9 s.
    return seconds / std::max(1, interval) + 1;
}

BOOL CDataDocument::StepIndex(int& current, int64_t code, int64_t length) const
{
    int64_t index = current;
    const int64_t step = m_viewSettings.m_PlaybackStep;
    switch (code) {
    case NAV_FIRST: index = 0; break;
    case NAV_PREVIOUS: index -= step; break;
    case NAV_NEXT: index += step; break;
    case NAV_LAST: index = length - 1; break;
    default:
        if (code < NAV_STAY_LOW || code > NAV_STAY_HIGH) index = code;
        break;
    }
    // Tested before the clamp: from 8 of 10 entries a step of 3 reaches 11, so TRUE is returned
    // and the current index becomes 9.
    const BOOL past = index >= length ? TRUE : FALSE;
    index = std::clamp<int64_t>(index, 0, std::max<int64_t>(length - 1, 0));
    current = length > 0 ? static_cast<int>(index) : -1;
    return past;
}

std::span<const uint8_t> RecordSpan(const uint8_t* base, size_t size, const uint8_t* rec)
{
    // rec must lie inside the block, or this unsigned difference wraps. A record that claims 500
    // bytes with 200 left gives a span of 200.
    const size_t left = size - static_cast<size_t>(rec - base);
    const size_t n = std::min<size_t>(left, static_cast<size_t>(std::max(GetRecordSize(rec), 0)));
    return {rec, n};
}

CDataDocument::CHeaderLoad::CHeaderLoad(CDataDocument& document, const std::string& path,
                                         bool (*accept)(const CFileInfo&))
    : m_info(document.GetFileInfo())
{
    if (path.empty() || !m_info)
        return;
    CMemMapFile* map = document.KeptMapping(path);
    if (!map)
        return;
    // The guard stands before the lock is taken, so each later return leads to an unlock. The
    // scanner is declared after it and is destroyed first, while the view is still locked.
    m_guard.emplace(*map, false);
    const BYTE* base = map->Lock();
    const size_t size = static_cast<size_t>(map->GetViewSize());
    m_scanner.emplace(base, size);
    m_info->m_Path = path;
    if (!m_info->ReadHeader(base, size) || (accept && !accept(*m_info))) {
        document.Notices().Notice(kInvalidHeaderText, NOTICE_ERROR);
        return;
    }
    m_read = true;
}

MappingGuard::~MappingGuard()
{
    map.Unlock();
    if (close)
        map.Close();
}
