#include "charts/documents/ProfileSeriesLoader.h"

#include "platform/Checked.h"
#include "records/FileInfo.h"
#include "records/RecordFrame.h"
#include "records/RecordHelpers.h"
#include "workspace/DayCount.h"
#include "workspace/PelmiraGUIDoc.h"

#include <algorithm>

namespace {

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

constexpr int64_t kTicksPerSecond = 10'000'000;

// The compass offset a processed file was made with: its configuration keeps it in whole
// tenths of a degree, so the workspace's own offset where that is the one kept, else the kept.
double ProcessedCompassOffset(const CQlConf& conf, double workspaceOffset)
{
    const double kept = conf.GetCompassOffset();
    return CheckedFloatToInt<int16_t>(workspaceOffset * 10.0) * 0.1 == kept ? workspaceOffset : kept;
}

} // namespace

ProfileSeriesLoader::ProfileSeriesLoader(CContTSDoc& doc, CFileInfo& info, const uint8_t* base, size_t size,
                                         bool processed)
    : m_doc(doc), m_info(info), m_profile(doc.m_profile), m_sensor(doc.m_sensor), m_series(doc.m_series),
      m_base(base), m_size(size), m_scanner(base, size),
      m_streamId(static_cast<uint8_t>(info.m_CurrentInfo.m_RecordId)), m_cells(doc.GetNumberOfCells()),
      m_processed(processed),
      m_start(doc.GetStartTime()), m_end(doc.GetEndTime()), m_interval(std::max(1, doc.GetMeasurementInterval())),
      m_slot(m_start), m_slots(doc.GetExpectedEnsembleCount()), m_pings(m_streamId == REC_XB3RP_PROFILE),
      m_applyQc(processed)
{
    const CPelmiraGUIDoc* workspace = doc.m_ctx.workspace;
    const bool averagedFile = workspace && workspace->m_bAveragedFile;
    m_tolerance = !processed && averagedFile ? m_interval : 0;
    m_gapMode = doc.m_viewSettings.m_ShowDataGaps ? 1 : 2;
    // The attitude the earth velocities rest on: the heading plus the offset, and the recorded
    // pitch and roll. A raw file takes the workspace's offset. A processed file's earth
    // velocities already hold the offset and the tilt setting it was processed with, which its
    // configuration records (the workspace's may have changed since, and opening a file resets
    // them): with the same attitude its instrument and beam values come out as recorded, and
    // velocities recorded in XYZ or beam coordinates take the two settings here, once.
    const double offset = workspace ? workspace->m_profProcParam.m_CompassOffset : 0.0;
    m_compassOffset = processed ? ProcessedCompassOffset(info.m_Conf, offset) : offset;
    m_keepTilt = !processed || info.m_Conf.IsRemoveTiltEnabled() != FALSE;
    if (m_pings && processed) {
        m_rawPings = std::make_unique<CProfileData>();
        m_rawPings->Copy(m_profile);
        m_rawPings->m_Averaging = true;
        m_rawPings->ClearAccumulators();
    }
    m_startTicks = TicksOrZero(m_start);
    m_endTicks = TicksOrZero(m_end);
    m_byColumn = doc.m_bColumns && !processed && !m_pings && !doc.IsZCellLayout() &&
                 CCurrentData::HasCellColumns(m_streamId) && m_startTicks > 0 && m_endTicks > 0;
    if (m_byColumn)
        m_runner = std::make_unique<ColumnRunner>(m_profile, m_series, m_streamId, m_cells, doc.m_columnThreads);
    if (!processed && doc.m_columnThreads != 1)
        m_ahead = std::make_unique<ScanAhead>(base, size, m_streamId);
}

ProfileSeriesLoader::~ProfileSeriesLoader() = default;

int ProfileSeriesLoader::Run(IProgressSink* progress)
{
    const double fileDays = LinearDays(m_info.m_CurrentInfo.m_FileLast.GetDateMs()) -
                            LinearDays(m_info.m_CurrentInfo.m_FileFirst.GetDateMs());
    const double windowDays = LinearDays(m_end.GetDateMs()) - LinearDays(m_start.GetDateMs());
    ScanProgress report(progress, GuardedDiv(windowDays, fileDays) * static_cast<double>(m_size));
    report.Start();

    // The next record of the stream, from the scan ahead or from the walk's own scanner, and
    // the position reached.
    const auto next = [&]() -> const uint8_t* {
        if (!m_ahead) {
            m_scanner.SetIdFilter(m_streamId);
            const uint8_t* r = m_scanner.FindNextRecord();
            report.At(m_scanner.GetPosition());
            return r;
        }
        const uint8_t* r = m_ahead->Next();
        if (r)
            report.At(static_cast<size_t>(r - m_base));
        return r;
    };
    const uint8_t* rec = m_ahead ? next() : m_scanner.FindFirstRecord(m_streamId);
    while (rec && !m_done) {
        const std::span<const uint8_t> r = RecordSpan(m_base, m_size, rec);
        if (m_byColumn) {
            if (TakeByColumn(rec, r)) {
                rec = next();
                continue;
            }
            CatchUp();
        }
        if (!TakeRecord(rec, r) || m_done)
            break;
        rec = next();
        if (!rec && m_pings && m_profile.m_SampleCount > 0)
            m_done = !ClosePings();
    }
    const int intervals = Finish();
    report.End();
    return intervals;
}

bool ProfileSeriesLoader::TakeRecord(const uint8_t* rec, std::span<const uint8_t> r)
{
    const CSystemTime t = GetRecordTime(rec);
    if (m_pings && !t.IsEmpty() && t > m_end && !InWindow(t)) {
        // The first ping after the window: the open ensemble is the window's last. It closes
        // before this ping is decoded, which would sum a later ping of the same ensemble
        // into it.
        ClosePings();
        return false;
    }
    if (!m_profile.DecodeScanned(nullptr, r, m_applyQc)) {
        if (!m_processed)
            ++m_bad;
        return true;
    }
    if (m_rawPings)
        m_rawPings->DecodeScanned(nullptr, r, false);
    if (!InWindow(t))
        return true;
    m_sensor.DecodeScanned(nullptr, r);
    if (!m_pings) {
        if (m_applyQc && !ApplyProcessed(t))
            return false;
        m_done = !SlotStep(t);
        return true;
    }
    if (m_profile.m_SampleCount > 0)
        return !m_applyQc || ApplyProcessed(t);
    return TakeClosingPing(t, r);
}

bool ProfileSeriesLoader::TakeClosingPing(const CSystemTime& t, std::span<const uint8_t> r)
{
    // This ping closed the previous ensemble; it opens the next one after the step, and its
    // 0x6A goes to that one.
    m_done = !PingSlotStep();
    if (m_done || m_doc.IsSerialFlagA())
        return true;
    m_profile.DecodeScanned(nullptr, r, m_applyQc);
    if (m_rawPings)
        m_rawPings->DecodeScanned(nullptr, r, false);
    m_sensor.DecodeScanned(nullptr, r);
    return !m_applyQc || ApplyProcessed(t);
}

bool ProfileSeriesLoader::TakeByColumn(const uint8_t* rec, std::span<const uint8_t> r)
{
    if (!m_profile.DecodeScannedHeader(r) || m_profile.m_ActiveCells != m_cells)
        return false;
    // In the window (whole seconds, so not before its start), no gap slot before it.
    const SYSTEMTIME t = GetRecordFields(rec);
    const int64_t ticks = TicksOrZero(t);
    if (ticks <= 0)
        return false;
    const int64_t whole = ticks - int64_t{t.wMilliseconds} * 10'000;
    if (whole < m_startTicks || whole > m_endTicks)
        return false;
    if (!m_slotTicksKnown) {
        m_slotTicks = TicksOrZero(m_slot);
        m_slotTicksKnown = true;
    }
    if ((ticks - m_slotTicks) / kTicksPerSecond > m_tolerance || !m_sensor.DecodeScannedValues(r))
        return false;
    uint64_t version = 0;
    const ColumnConversions* conversions =
        m_profile.PrepareColumns(m_sensor.m_Heading + m_compassOffset, m_sensor.m_Pitch, m_sensor.m_Roll,
                                 (m_sensor.m_Status & 1) != 0, &version);
    if (!conversions)
        return false;
    int64_t finished = -1;
    const bool open =
        m_series.BeginColumnSample(t, ticks, m_profile.m_Pressure, m_profile.m_EnsembleCounter, m_sensor, finished);
    m_runner->Add(rec, *conversions, version, finished, m_series.GetCount(), open);
    m_slotTicks = ticks + int64_t{m_interval} * kTicksPerSecond;
    m_done = ++m_filled >= m_slots;
    m_lagging = rec;
    return true;
}

void ProfileSeriesLoader::CatchUp()
{
    if (m_runner)
        m_runner->Flush();
    m_slotTicksKnown = false;
    if (!m_lagging)
        return;
    m_slot = GetRecordTime(m_lagging);
    m_slot.AddSeconds(m_interval);
    const std::span<const uint8_t> r = RecordSpan(m_base, m_size, m_lagging);
    m_profile.DecodeScanned(nullptr, r, false);
    m_sensor.DecodeScanned(nullptr, r);
    TransformProfile();
    m_lagging = nullptr;
}

void ProfileSeriesLoader::TransformProfile()
{
    m_profile.SelectAll();
    m_profile.Transform(m_sensor.m_Heading + m_compassOffset, m_keepTilt ? m_sensor.m_Pitch : 0.0,
                        m_keepTilt ? m_sensor.m_Roll : 0.0, (m_sensor.m_Status & 1) != 0);
}

bool ProfileSeriesLoader::SlotStep(const CSystemTime& T)
{
    if (T.DiffSeconds(m_start) < 0)
        return true;
    while (T.DiffSeconds(m_slot) > m_tolerance) {
        m_series.AddSample(m_slot, m_profile, m_sensor, m_gapMode);
        ++m_gaps;
        ++m_slots;
        ++m_filled;
        m_slot = m_start;
        m_slot.AddSeconds(m_filled * m_interval);
    }
    if (m_filled >= m_slots)
        return false;
    if (m_profile.m_Decoded)
        TransformProfile();
    m_series.AddSample(T, m_profile, m_sensor, 0);
    m_slot = T;
    m_slot.AddSeconds(m_interval);
    return ++m_filled < m_slots;
}

bool ProfileSeriesLoader::ApplyProcessed(const CSystemTime& T)
{
    const size_t after = m_scanner.GetPosition();
    m_scanner.SetIdFilter(REC_PROCESSED_CURRENT);
    const uint8_t* qc = m_scanner.FindNextRecord();
    if (!qc) {
        m_applyQc = false;
        m_scanner.SetPosition(after);
    } else {
        const CSystemTime q = GetRecordTime(qc);
        if (q.IsEmpty())
            return false;
        if (q == T)
            m_qcApplied += m_profile.DecodeScanned(nullptr, RecordSpan(m_base, m_size, qc), true) ? 1 : 0;
        else
            m_scanner.SetPosition(after); // a damaged 0x6A: the one found is the next ensemble's
    }
    m_scanner.SetIdFilter(m_streamId);
    return true;
}

bool ProfileSeriesLoader::PingSlotStep()
{
    if (m_rawPings && m_qcApplied == 0)
        m_profile.Copy(*m_rawPings);
    m_qcApplied = 0;
    return SlotStep(CSystemTime(m_profile.m_Time));
}

bool ProfileSeriesLoader::ClosePings()
{
    m_profile.FinishAverage(m_applyQc);
    if (m_rawPings)
        m_rawPings->FinishAverage(false);
    m_sensor.FinishAverage();
    return !InWindow(CSystemTime(m_profile.m_Time)) || PingSlotStep();
}

int ProfileSeriesLoader::Finish()
{
    // The ensemble state stays what a build with directions leaves (the next build's first
    // gap slots read it).
    CatchUp();
    m_profile.CompleteDirections();
    if (m_filled > 0) {
        m_series.FinishAll();
        m_doc.m_seriesLength = m_series.GetCount();
        if (!m_processed)
            m_info.m_CurrentInfo.SetCounts(m_doc.m_seriesLength, m_bad, m_gaps);
    }
    return m_series.GetCount();
}
