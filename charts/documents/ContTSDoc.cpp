/*
 * Loads a time window of a file's continuous current profiles and keeps it as averaged series for
 * the views. LoadFile works in a fixed order: ReadHeaderAndWindow opens the header, settles the
 * window and sets up the record decoding, then BuildSeries fills the series and the views are
 * updated. Both BuildSeries versions end in BuildOver, where PrepareSeries sizes and configures
 * m_series before a ProfileSeriesLoader runs over the mapped file. Toggling data gaps, or asking
 * for directions the series lack, goes through the same build again. The processed variant differs
 * here in its file info, its title and the flag it hands to BuildOver.
 */
#include "charts/documents/ContTSDoc.h"

#include "charts/documents/ProfileSeriesLoader.h"

#include "platform/ByteAccess.h"
#include "records/FileInfo.h"
#include "records/InstrumentType.h"
#include "records/MemMapFile.h"
#include "records/QlDataBuffer.h"
#include "records/RecordFrame.h"
#include "records/RecordHelpers.h"
#include "workspace/PelmiraGUIDoc.h"
#include "workspace/RecordSetups.h"

#include <algorithm>
#include <cerrno>
#include <cmath>

namespace {

// Record ids of the raw current stream that give the title its ":curr(raw)".
constexpr int kRawCurrentIds[] = {REC_VELOCITY,   REC_PROFILE_EXT,   REC_PROFILE,       REC_LARGE_PROFILE,
                                  REC_HR_PROFILE, REC_XB3RP_PROFILE, REC_BURST_VELOCITY};

} // namespace

// The far end of the profile rounded up to a whole number; the blanking comes in centimetres. 20
// cells of 1.0 with a blanking of 50 give 20.5, so 21.
double DefaultMountingDepth(int cells, double cellSize, double blankingCm)
{
    return std::ceil(cells * cellSize + blankingCm * 0.01);
}

// The member pointer ties the base document to the current stream of whichever file info is in
// use.
CContTSDoc::CContTSDoc(const DocumentContext& context) : CDataDocument(context, &CFileInfo::m_CurrentInfo) {}

// The inherited queries all ask GetFileInfo, so this override alone makes them read the processed
// file's configuration.
CFileInfo* CContTSProcDoc::GetFileInfo() { return ProcessedFileInfo(); }

void CContTSDoc::UpdateTitle()
{
    CFileInfo* info = GetFileInfo();
    if (!info)
        return;
    std::string title = info->GetFileTitle();
    const int id = info->m_CurrentInfo.m_RecordId;
    if (std::find(std::begin(kRawCurrentIds), std::end(kRawCurrentIds), id) != std::end(kRawCurrentIds))
        title += ":curr(raw)";
    m_strSavedTitle = title;
    SetTitle(title);
}

void CContTSProcDoc::UpdateTitle()
{
    CFileInfo* info = GetFileInfo();
    if (!info)
        return;
    m_strSavedTitle = info->GetFileTitle() + ":curr(proc)";
    SetTitle(m_strSavedTitle);
}

// ---- Configuration queries ---------------------------------------------------------------------

int CContTSDoc::GetNumberOfCells()
{
    CFileInfo* info = GetFileInfo();
    // At least 1, even without a file or with a count of 0, so the series are never allocated with
    // zero rows. HasSeveralCells tests the stored count instead.
    return info ? std::max<int>(info->m_Config.m_Cells, 1) : 1;
}

BOOL CContTSDoc::HasSeveralCells()
{
    CFileInfo* info = GetFileInfo();
    return info && info->m_Config.m_Cells > 1 ? TRUE : FALSE;
}

int CContTSDoc::GetNumberOfBeams()
{
    CFileInfo* info = GetFileInfo();
    return info ? info->m_Config.m_Beams : 0;
}

int CContTSDoc::GetMeasurementInterval()
{
    CFileInfo* info = GetFileInfo();
    return info ? info->m_Config.m_MeasurementInterval : 0;
}

double CContTSDoc::GetMeasurementIntervalDays() { return GetMeasurementInterval() / 86400.0; }

// An average cannot be shorter than the spacing of the measurements, so the larger of the two
// intervals counts.
int CContTSDoc::GetAveragingInterval() { return std::max(m_averagingInterval, GetMeasurementInterval()); }

double CContTSDoc::GetAveragingIntervalDays()
{
    // Not a pure query: the raised interval is stored back. With 0 stored and a measurement
    // interval of 600 s, the member becomes 600 and the result is 600 / 86400, about 0.0069 days.
    m_averagingInterval = GetAveragingInterval();
    return m_averagingInterval / 86400.0;
}

double CContTSDoc::GetBlankingDistance()
{
    CFileInfo* info = GetFileInfo();
    return info ? BeamToVertical2(info->m_Config.m_Blanking * 0.01, info->m_Config.m_BeamAngle) : 0.0;
}

double CContTSDoc::GetCellSize()
{
    CFileInfo* info = GetFileInfo();
    // Without a file the size is 1.0 and not 0, unlike the blanking distance.
    return info ? BeamToVertical2(info->m_Config.m_CellSize, info->m_Config.m_BeamAngle) : 1.0;
}

BOOL CContTSDoc::IsZCellLayout()
{
    CFileInfo* info = GetFileInfo();
    return info && info->m_Conf.IsZCellEnabled() ? TRUE : FALSE;
}

BOOL CContTSDoc::IsSerialFlagA()
{
    CFileInfo* info = GetFileInfo();
    return info && info->m_Conf.IsSerialFlagA() ? TRUE : FALSE;
}

BOOL CContTSDoc::IsProfiler()
{
    const int kind = GetInstrumentKind();
    return kind == INSTRUMENT_TYPE_PROFILER || kind == INSTRUMENT_TYPE_WAVE_PROFILER ? TRUE : FALSE;
}

BOOL CContTSDoc::IsWaveEnabled()
{
    CFileInfo* info = GetFileInfo();
    return info && info->m_Config.m_WaveEnabled ? TRUE : FALSE;
}

int64_t CContTSDoc::GetExpectedEnsembleCount() { return ExpectedSlots(GetMeasurementInterval()); }

// ---- Navigation and commands -------------------------------------------------------------------

BOOL CContTSDoc::MoveTo(int64_t code) { return StepIndex(m_currentIndex, code, GetSeriesLength()); }

void CContTSDoc::OnViewShowDataGaps()
{
    // Flipped before the rebuild, and the views are told only after it, so they redraw from the
    // new series.
    m_viewSettings.m_ShowDataGaps = m_viewSettings.m_ShowDataGaps ? FALSE : TRUE;
    Shell().BeginProgress("Updating...  ");
    BuildSeries(&Progress());
    UpdateAllViews(1);
    Shell().EndProgress();
}

void CContTSDoc::SetDirectionsWanted(bool wanted)
{
    // Stored before any return, because PrepareSeries hands this flag to the series at the next
    // build. Switching off leaves the present series alone, and with nothing allocated yet there
    // is nothing to rebuild.
    m_bDirections = wanted;
    if (!wanted || m_series.GetCapacity() == 0 || m_series.HasDirections())
        return;
    Shell().BeginProgress("Updating...  ");
    BuildSeries(&Progress());
    UpdateAllViews(1);
    Shell().EndProgress();
}

// ---- Loading -----------------------------------------------------------------------------------

BOOL CContTSDoc::ReadHeaderAndWindow(const std::string& path, const CSystemTime& fileFirst,
                                     const CSystemTime& fileLast, CSystemTime& segmentStart, CSystemTime& segmentEnd)
{
    // The series store keeps at most 128 cells per ensemble.
    CHeaderLoad load(*this, path, [](const CFileInfo& info) { return info.m_Config.m_Cells <= kMaxCurrentCells; });
    if (!load)
        return FALSE;
    CFileInfo* info = &load.Info();
    CQlDataBuffer& scanner = load.Scanner();
    CDataInfo& stream = info->m_CurrentInfo;
    stream.ResetCounts();
    const BYTE id = static_cast<BYTE>(stream.m_RecordId);
    // An empty bound means "as far as the stream goes": the first or last record with this id
    // supplies the time.
    const CSystemTime windowStart = segmentStart.IsEmpty() ? scanner.GetFirstRecordTime(id) : segmentStart;
    const CSystemTime windowStop = segmentEnd.IsEmpty() ? scanner.GetLastRecordTime(id) : segmentEnd;
    stream.SetFileSpan(fileFirst, fileLast);
    if (!stream.SetTimeWindow(windowStart, windowStop)) {
        Notices().Notice(kTimeSpanText, NOTICE_ERROR);
        return FALSE;
    }
    UpdateTitle();
    SetUpRecords();
    // The bounds are in-out parameters: one passed empty returns the record time found above,
    // while one the caller gave already equals the window's and stays unchanged.
    if (segmentStart.IsEmpty() || segmentStart < windowStart)
        segmentStart = windowStart;
    if (segmentEnd.IsEmpty() || segmentEnd > windowStop)
        segmentEnd = windowStop;
    return TRUE;
}

// Needs the file info in place, since it is used without a null test; ReadHeaderAndWindow calls
// this once the header is loaded.
void CContTSDoc::SetUpRecords()
{
    CFileInfo& info = *GetFileInfo();
    CQlConf& conf = info.m_Conf;
    m_profile.SetSetup(MakeCurrentSetup(conf, info.m_Config));
    m_sensor.SetSetup(MakeSensorSetup(conf));
    // XB3RP profiles carry one ensemble in several pings, averaged by the records.
    const bool pings = ::IsXb3rpInstrument(conf);
    m_profile.m_Averaging = pings;
    m_sensor.m_Averaging = pings;

    // Zeroed first, so a head without Z cells leaves m_HasZCell and its matrix at 0.
    TransformSetup t{};
    t.m_DistanceOffset = 0.0;
    t.m_Blanking = BeamToVertical2(info.m_Config.m_Blanking * 0.01, info.m_Config.m_BeamAngle);
    t.m_CellSize = BeamToVertical2(info.m_Config.m_CellSize, info.m_Config.m_BeamAngle);
    const BYTE* head = conf.GetHeadConfig();
    // Sixteen 16-bit values from byte 30 of the head configuration, element i at 30 + 2i, so the
    // last one starts at byte 60.
    for (int i = 0; i < 16; ++i)
        t.m_HeadMatrix[i] = bytes::I16(head, 30 + 2 * i);
    if (conf.IsZCellEnabled()) {
        for (int i = 0; i < 8; ++i)
            t.m_ZCellMatrix[i] = bytes::I16(head, 200 + 2 * i);
        // The ninth element follows directly on the eight of the loop, which end with the one at
        // byte 214.
        t.m_ZCellMatrix[8] = bytes::I16(head, 216);
        t.m_HasZCell = 1;
    }
    m_profile.SetTransforms(t);
}

BOOL CContTSDoc::LoadFile(const std::string& path, const CSystemTime& fileFirst, const CSystemTime& fileLast,
                          CSystemTime& segmentStart, CSystemTime& segmentEnd, IProgressSink* progress)
{
    if (!ReadHeaderAndWindow(path, fileFirst, fileLast, segmentStart, segmentEnd))
        return FALSE;
    if (IsLoadingData() && m_ctx.workspace)
        m_ctx.workspace->m_profProcParam.SetDefaults();
    // A negative depth means none has been set. It must be filled in before BuildSeries, as
    // PrepareSeries passes the mounting depth to the cell geometry; a depth of 0 or more is kept.
    if (m_viewSettings.m_MountingDepth < 0.0) {
        const CConfig& c = GetFileInfo()->m_Config;
        m_viewSettings.m_MountingDepth = DefaultMountingDepth(GetNumberOfCells(), c.m_CellSize, c.m_Blanking);
    }
    BuildSeries(progress);
    UpdateAllViews(1);
    // TRUE reports that the header and window were accepted; the count from BuildSeries is not
    // passed on.
    return TRUE;
}

int CContTSDoc::BuildSeries(IProgressSink* progress) { return BuildOver(progress, false); }

int CContTSProcDoc::BuildSeries(IProgressSink* progress) { return BuildOver(progress, true); }

// Returns 0 when there is no file, the window holds no slots, memory runs out or the file cannot
// be mapped.
int CContTSDoc::BuildOver(IProgressSink* progress, bool processedFile)
{
    CFileInfo* info = GetFileInfo();
    if (!info || !PrepareSeries())
        return 0;
    CMemMapFile* map = KeptMapping(info->m_Path);
    if (!map)
        return 0;
    // Declared before the loader and so destroyed after it: the loader works on a pointer into
    // this mapping.
    MappingGuard guard{*map, false};
    const BYTE* base = map->Lock();
    ProfileSeriesLoader loader(*this, *info, base, static_cast<size_t>(map->GetViewSize()), processedFile);
    return loader.Run(progress);
}

bool CContTSDoc::PrepareSeries()
{
    // A window without slots stops here, before the existing series are touched.
    const int64_t slots = GetExpectedEnsembleCount();
    if (slots <= 0)
        return false;
    const CSystemTime start = GetStartTime();
    const CSystemTime end = GetEndTime();
    m_profile.SelectAll();
    m_averagingInterval = m_viewSettings.GetAveragingInterval(GetMeasurementInterval());
    // The capacity follows from the window's length in milliseconds, the averaging interval (a
    // negative one counts as 0) and the expected slots.
    const int64_t capacity =
        CGraphData::IntervalCapacity(end.DiffMilliseconds(start), std::max(m_averagingInterval, 0), slots);
    if (!m_series.Allocate(GetNumberOfBeams(), GetNumberOfCells(), capacity, m_averagingInterval)) {
        ReportNotEnoughMemory(ENOMEM);
        // The length drops to 0 with the failed allocation, so that no ensembles are claimed that
        // the store does not hold.
        m_seriesLength = 0;
        return false;
    }
    // Geometry, scales and the direction flag are set again at each build, after Allocate and
    // before the loader runs, so changed view settings reach the new series.
    m_series.SetCellGeometry(GetBlankingDistance(), GetCellSize(), GetMountingDepth(), IsZCellLayout() != 0,
                             IsDownlooking(), IsDepthAxis());
    m_series.SetAnalogScales(m_viewSettings.m_AnalogScale1, m_viewSettings.m_AnalogScale2);
    m_series.SetDirections(m_bDirections);
    // The series take directions from east and north; the last ensemble gets its own at the end.
    m_profile.m_WantDirection = 0;
    return true;
}
