#include "ContTSDoc.h"

#include "ColumnRunner.h"

#include "ByteAccess.h"
#include "Checked.h"
#include "FileInfo.h"
#include "InstrumentType.h"
#include "MemMapFile.h"
#include "PelmiraGUIDoc.h"
#include "QlDataBuffer.h"
#include "RecordFrame.h"
#include "RecordHelpers.h"
#include "RecordSetups.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <memory>
#include <span>

namespace {

// Record ids of the raw current stream that give the title its ":curr(raw)".
constexpr int kRawCurrentIds[] = {1, 32, 33, 36, 42, 43, 129};

// An OLE date as a linear day count: before 1899-12-30 the time of day counts the other way.
double LinearDays(DATE d)
{
    constexpr double kHalfSecond = 0.5 / 86400.0;
    if (d <= -kHalfSecond) {
        const double w = std::ceil(d);
        return 2.0 * w - d;
    }
    return d;
}

// Percentages of a scan over the expected bytes, passed on only when they grow. A scale that
// is not positive reports nothing between the first 0 and the last 100.
class ScanProgress {
public:
    ScanProgress(IProgressSink* sink, double scale) : m_sink(sink), m_scale(scale) {}
    void Start()
    {
        if (m_sink)
            m_sink->Progress(0);
    }
    void At(size_t position)
    {
        if (!m_sink || !(m_scale > 0.0))
            return;
        const int64_t p = CheckedFloatToInt<int64_t>(GuardedDiv(static_cast<double>(position) * 100.0, m_scale));
        if (p > m_last) {
            m_last = p;
            m_sink->Progress(SaturateCast<int>(p));
        }
    }
    void End()
    {
        if (m_sink)
            m_sink->Progress(100);
    }

private:
    IProgressSink* m_sink;
    double m_scale;
    int64_t m_last = 0;
};

} // namespace

double DefaultMountingDepth(int cells, double cellSize, double blankingCm)
{
    return std::ceil(cells * cellSize + blankingCm * 0.01);
}

CContTSDoc::CContTSDoc(const DocumentContext& context) : CDataDocument(context, &CFileInfo::m_CurrentInfo) {}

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

int CContTSDoc::GetAveragingInterval() { return std::max(m_averagingInterval, GetMeasurementInterval()); }

double CContTSDoc::GetAveragingIntervalDays()
{
    m_averagingInterval = GetAveragingInterval();
    return m_averagingInterval / 86400.0;
}

double CContTSDoc::GetBlankingDistance()
{
    CFileInfo* info = GetFileInfo();
    return info ? BeamToVertical2(info->m_Config.m_Blanking * 0.01) : 0.0;
}

double CContTSDoc::GetCellSize()
{
    CFileInfo* info = GetFileInfo();
    return info ? BeamToVertical2(info->m_Config.m_CellSize) : 1.0;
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
    m_viewSettings.m_ShowDataGaps = m_viewSettings.m_ShowDataGaps ? FALSE : TRUE;
    Shell().BeginProgress("Updating...  ");
    BuildSeries(&Progress());
    UpdateAllViewsWithHint(1);
    Shell().EndProgress();
}

void CContTSDoc::SetDirectionsWanted(bool wanted)
{
    m_bDirections = wanted;
    if (!wanted || m_series.GetCapacity() == 0 || m_series.HasDirections())
        return;
    Shell().BeginProgress("Updating...  ");
    BuildSeries(&Progress());
    UpdateAllViewsWithHint(1);
    Shell().EndProgress();
}


// ---- Loading -----------------------------------------------------------------------------------

BOOL CContTSDoc::ReadHeaderAndWindow(const std::string& path, const CSystemTime& fileFirst,
                                     const CSystemTime& fileLast, CSystemTime& segmentStart, CSystemTime& segmentEnd)
{
    CFileInfo* info = GetFileInfo();
    if (path.empty() || !info)
        return FALSE;
    CMemMapFile map;
    if (!OpenMapping(map, path))
        return FALSE;
    MappingGuard guard{map};
    const BYTE* base = map.Lock();
    const size_t size = static_cast<size_t>(map.GetViewSize());
    CQlDataBuffer scanner(base, size);

    info->m_Path = path;
    // The series store keeps at most 128 cells per ensemble.
    if (!info->ReadHeader(base, size) || info->m_Config.m_Cells > kMaxCurrentCells) {
        Notices().Notice(kInvalidHeaderText, NOTICE_ERROR);
        return FALSE;
    }
    CDataInfo& stream = info->m_CurrentInfo;
    stream.ResetCounts();
    const BYTE id = static_cast<BYTE>(stream.m_RecordId);
    const CSystemTime windowStart = segmentStart.IsEmpty() ? scanner.GetFirstRecordTime(id) : segmentStart;
    const CSystemTime windowStop = segmentEnd.IsEmpty() ? scanner.GetLastRecordTime(id) : segmentEnd;
    stream.SetFileSpan(fileFirst, fileLast);
    if (!stream.SetTimeWindow(windowStart, windowStop)) {
        Notices().Notice(kTimeSpanText, NOTICE_ERROR);
        return FALSE;
    }
    UpdateTitle();
    SetUpRecords();
    if (segmentStart.IsEmpty() || segmentStart < windowStart)
        segmentStart = windowStart;
    if (segmentEnd.IsEmpty() || segmentEnd > windowStop)
        segmentEnd = windowStop;
    return TRUE;
}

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

    TransformSetup t{};
    t.m_DistanceOffset = 0.0;
    t.m_Blanking = BeamToVertical2(info.m_Config.m_Blanking * 0.01);
    t.m_CellSize = BeamToVertical2(info.m_Config.m_CellSize);
    const BYTE* head = conf.GetHeadConfig();
    for (int i = 0; i < 16; ++i)
        t.m_HeadMatrix[i] = bytes::I16(head, 30 + 2 * i);
    if (conf.IsZCellEnabled()) {
        for (int i = 0; i < 8; ++i)
            t.m_ZCellMatrix[i] = bytes::I16(head, 200 + 2 * i);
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
    if (m_viewSettings.m_MountingDepth < 0.0) {
        const CConfig& c = GetFileInfo()->m_Config;
        m_viewSettings.m_MountingDepth = DefaultMountingDepth(GetNumberOfCells(), c.m_CellSize, c.m_Blanking);
    }
    BuildSeries(progress);
    UpdateAllViewsWithHint(1);
    return TRUE;
}

int CContTSDoc::BuildSeries(IProgressSink* progress) { return BuildOver(progress, false); }

int CContTSProcDoc::BuildSeries(IProgressSink* progress) { return BuildOver(progress, true); }

int CContTSDoc::BuildOver(IProgressSink* progress, bool processedFile)
{
    CFileInfo* info = GetFileInfo();
    if (!info)
        return 0;
    const int beams = GetNumberOfBeams();
    const int cells = GetNumberOfCells();
    // A measurement interval of 0 steps the slots by 1 s, as the expected count counts them.
    const int interval = std::max(1, GetMeasurementInterval());
    const int64_t expected = GetExpectedEnsembleCount();
    if (expected <= 0)
        return 0;
    const CSystemTime start = GetStartTime();
    const CSystemTime end = GetEndTime();
    CSystemTime slot = start;
    m_profile.SelectAll();

    m_averagingInterval = m_viewSettings.GetAveragingInterval(GetMeasurementInterval());
    const int64_t capacity = CGraphData::IntervalCapacity(end.DiffMilliseconds(start),
                                                          std::max(m_averagingInterval, 0), expected);
    if (!m_series.Allocate(beams, cells, capacity, m_averagingInterval)) {
        ReportNotEnoughMemory(ENOMEM);
        m_seriesLength = 0;
        return 0;
    }
    m_series.SetCellGeometry(GetBlankingDistance(), GetCellSize(), GetMountingDepth(), IsZCellLayout() != 0,
                             IsDownlooking(), IsDepthAxis());
    m_series.SetAnalogScales(m_viewSettings.m_AnalogScale1, m_viewSettings.m_AnalogScale2);
    m_series.SetDirections(m_bDirections);
    // The series take directions from east and north; the last ensemble gets its own at the end.
    m_profile.m_WantDirection = 0;

    CMemMapFile map;
    if (!OpenMapping(map, info->m_Path))
        return 0;
    MappingGuard guard{map};
    const BYTE* base = map.Lock();
    const size_t size = static_cast<size_t>(map.GetViewSize());
    CQlDataBuffer scanner(base, size);

    const double fileDays = LinearDays(info->m_CurrentInfo.m_FileLast.GetDateMs()) -
                            LinearDays(info->m_CurrentInfo.m_FileFirst.GetDateMs());
    const double windowDays = LinearDays(end.GetDateMs()) - LinearDays(start.GetDateMs());
    ScanProgress report(progress, GuardedDiv(windowDays, fileDays) * static_cast<double>(size));
    report.Start();

    const BYTE streamId = static_cast<BYTE>(info->m_CurrentInfo.m_RecordId);
    const bool pings = streamId == REC_XB3RP_PROFILE;
    const bool averagedFile = m_ctx.workspace && m_ctx.workspace->m_bAveragedFile;
    const int64_t tolerance = !processedFile && averagedFile ? interval : 0;
    const int gapMode = m_viewSettings.m_ShowDataGaps ? 1 : 2;
    const double compassOffset = m_ctx.workspace ? m_ctx.workspace->m_profProcParam.m_CompassOffset : 0.0;
    bool applyQc = processedFile;
    // Processed XB3RP pings take their velocities only from their 0x6A records; beside them the
    // raw average, for an ensemble none of whose pings has its 0x6A.
    std::unique_ptr<CProfileData> rawPings;
    if (pings && processedFile) {
        rawPings = std::make_unique<CProfileData>();
        rawPings->Copy(m_profile);
        rawPings->m_Averaging = true;
        rawPings->ClearAccumulators();
    }
    int qcApplied = 0; // 0x6A records laid over the open ensemble
    // The slots the build may fill: the expected ensembles and every gap slot inserted. A
    // record a second late after one a second early inserts a gap slot where no ensemble
    // is missing; without its own slot the window's last record would be left out.
    int64_t slots = expected;
    int64_t i = 0;
    int gaps = 0, bad = 0;
    bool done = false;

    // One ensemble at time T into its slot, after gap slots up to it. FALSE ends the build.
    auto slotStep = [&](const CSystemTime& T) {
        if (T.DiffSeconds(start) < 0)
            return true;
        while (T.DiffSeconds(slot) > tolerance) {
            m_series.AddSample(slot, m_profile, m_sensor, gapMode);
            ++gaps;
            ++slots;
            ++i;
            slot = start;
            slot.AddSeconds(i * interval);
        }
        if (i >= slots)
            return false;
        if (m_profile.m_Decoded) {
            m_profile.SelectAll();
            m_profile.Transform(m_sensor.m_Heading + compassOffset, m_sensor.m_Pitch, m_sensor.m_Roll,
                                (m_sensor.m_Status & 1) != 0);
        }
        m_series.AddSample(T, m_profile, m_sensor, 0);
        slot = T;
        slot.AddSeconds(interval);
        return ++i < slots;
    };

    // The quality-controlled record that follows the ensemble at T, laid over it. FALSE ends
    // the build (a 0x6A record without a time).
    auto applyProcessed = [&](const CSystemTime& T) {
        const size_t after = scanner.GetPosition();
        scanner.SetIdFilter(REC_PROCESSED_CURRENT);
        const BYTE* qc = scanner.FindNextRecord();
        if (!qc) {
            applyQc = false;
            scanner.SetPosition(after);
        } else {
            const CSystemTime q = GetRecordTime(qc);
            if (q.IsEmpty())
                return false;
            if (q == T)
                qcApplied += m_profile.DecodeScanned(nullptr, RecordSpan(base, size, qc), true) ? 1 : 0;
            else
                scanner.SetPosition(after); // a damaged 0x6A: the one found is the next ensemble's
        }
        scanner.SetIdFilter(streamId);
        return true;
    };

    // The closed ensemble of pings into its slot.
    auto pingSlotStep = [&]() {
        if (rawPings && qcApplied == 0)
            m_profile.Copy(*rawPings);
        qcApplied = 0;
        return slotStep(CSystemTime(m_profile.m_Time));
    };
    // The open ensemble of pings closed (if its next ping has not closed it) and, when it lies
    // in the window, into its slot.
    auto closePings = [&]() {
        m_profile.FinishAverage(applyQc);
        if (rawPings)
            rawPings->FinishAverage(false);
        m_sensor.FinishAverage();
        return !IsTimeInRange(CSystemTime(m_profile.m_Time), start, end) || pingSlotStep();
    };

    // The lane compares file times (100 ns ticks) as the time differences do; it runs only
    // where the window's ends are date-times (0 ticks, which no record clock gives, counts as
    // not a date-time: records then go the usual way).
    constexpr int64_t kTicksPerSecond = 10'000'000;
    const int64_t startTicks = TicksOrZero(start), endTicks = TicksOrZero(end);
    // Raw profiles of the classic layouts go by column. The ensemble state and the slot then
    // lag behind: `lagging` is the last record taken so, whose decode, sensors and conversion
    // the state is brought up to, and from whose time the slot is made, before anything else
    // reads them.
    const bool byColumn = m_bColumns && !processedFile && !pings && !IsZCellLayout() &&
                          CCurrentData::HasCellColumns(streamId) && startTicks > 0 && endTicks > 0;
    std::unique_ptr<ColumnRunner> runner;
    if (byColumn)
        runner = std::make_unique<ColumnRunner>(m_profile, m_series, streamId, cells, m_columnThreads);
    const BYTE* lagging = nullptr;
    int64_t slotTicks = 0;
    bool slotTicksKnown = false;
    auto catchUp = [&]() {
        if (runner)
            runner->Flush();
        slotTicksKnown = false;
        if (!lagging)
            return;
        slot = GetRecordTime(lagging);
        slot.AddSeconds(interval);
        const std::span<const uint8_t> r = RecordSpan(base, size, lagging);
        m_profile.DecodeScanned(nullptr, r, false);
        m_sensor.DecodeScanned(nullptr, r);
        m_profile.SelectAll();
        m_profile.Transform(m_sensor.m_Heading + compassOffset, m_sensor.m_Pitch, m_sensor.m_Roll,
                            (m_sensor.m_Status & 1) != 0);
        lagging = nullptr;
    };
    // An ensemble in the window that needs no gap slot before it, by column; FALSE where the
    // record goes the usual way.
    auto byColumns = [&](const BYTE* rec, std::span<const uint8_t> r) {
        if (!m_profile.DecodeScannedHeader(r) || m_profile.m_ActiveCells != cells)
            return false;
        // In the window (whole seconds, so not before its start), no gap slot before it.
        const SYSTEMTIME t = GetRecordFields(rec);
        const int64_t ticks = TicksOrZero(t);
        if (ticks <= 0)
            return false;
        const int64_t whole = ticks - int64_t{t.wMilliseconds} * 10'000;
        if (whole < startTicks || whole > endTicks)
            return false;
        if (!slotTicksKnown) {
            slotTicks = TicksOrZero(slot);
            slotTicksKnown = true;
        }
        if ((ticks - slotTicks) / kTicksPerSecond > tolerance || !m_sensor.DecodeScannedValues(r))
            return false;
        uint64_t version = 0;
        const ColumnConversions* conversions = m_profile.PrepareColumns(
            m_sensor.m_Heading + compassOffset, m_sensor.m_Pitch, m_sensor.m_Roll, (m_sensor.m_Status & 1) != 0, &version);
        if (!conversions)
            return false;
        int64_t finished = -1;
        const bool open = m_series.BeginColumnSample(t, ticks, m_profile.m_Pressure, m_profile.m_EnsembleCounter,
                                                     m_sensor, finished);
        runner->Add(rec, *conversions, version, finished, m_series.GetCount(), open);
        slotTicks = ticks + int64_t{interval} * kTicksPerSecond;
        done = ++i >= slots;
        lagging = rec;
        return true;
    };

    const BYTE* rec = scanner.FindFirstRecord(streamId);
    while (rec && !done) {
        const std::span<const uint8_t> r = RecordSpan(base, size, rec);
        if (byColumn) {
            if (byColumns(rec, r)) {
                rec = scanner.FindNextRecord();
                report.At(scanner.GetPosition());
                continue;
            }
            catchUp();
        }
        if (!m_profile.DecodeScanned(nullptr, r, applyQc)) {
            if (!processedFile)
                ++bad;
        } else {
            if (rawPings)
                rawPings->DecodeScanned(nullptr, r, false);
            const CSystemTime t = GetRecordTime(rec);
            if (pings && !t.IsEmpty() && t > end && !IsTimeInRange(t, start, end)) {
                // The first ping after the window: the open ensemble is the window's last, and
                // later pings must not be summed into it.
                closePings();
                break;
            }
            if (IsTimeInRange(t, start, end)) {
                m_sensor.DecodeScanned(nullptr, r);
                if (!pings) {
                    if (applyQc && !applyProcessed(t))
                        break;
                    done = !slotStep(t);
                } else if (m_profile.m_SampleCount > 0) {
                    if (applyQc && !applyProcessed(t))
                        break;
                } else {
                    // This ping closed the previous ensemble; it opens the next one after the
                    // step, and its 0x6A goes to that one.
                    done = !pingSlotStep();
                    if (!done && !IsSerialFlagA()) {
                        m_profile.DecodeScanned(nullptr, r, applyQc);
                        if (rawPings)
                            rawPings->DecodeScanned(nullptr, r, false);
                        m_sensor.DecodeScanned(nullptr, r);
                        if (applyQc && !applyProcessed(t))
                            break;
                    }
                }
            }
        }
        if (done)
            break;
        scanner.SetIdFilter(streamId);
        rec = scanner.FindNextRecord();
        report.At(scanner.GetPosition());
        if (!rec && pings && m_profile.m_SampleCount > 0)
            done = !closePings();
    }

    // The ensemble state stays what a build with directions leaves (the next build's first
    // gap slots read it).
    catchUp();
    m_profile.CompleteDirections();
    report.End();
    if (i > 0) {
        m_series.FinishAll();
        m_seriesLength = m_series.GetCount();
        if (!processedFile)
            info->m_CurrentInfo.SetCounts(m_seriesLength, bad, gaps);
    }
    return m_series.GetCount();
}
