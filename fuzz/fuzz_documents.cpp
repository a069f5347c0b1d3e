// Loads random data behind a valid configuration header into each data document and calls
// every series, burst, spectrum and spectrogram operation on what was loaded. The header (the
// instrument kind, 1 to 4 beams, the cells, the coordinate system and the interval from the
// input) and the settings read from it use a fixed clock, so that an input means the same at
// any hour. The records can be framed again after mutation, so that they pass their checks.
#include "charts/documents/BurstTSDoc.h"
#include "charts/documents/ContTSDoc.h"
#include "core/Clock.h"
#include "fuzz/FuzzFrame.h"
#include "fuzz/FuzzWorkspace.h"
#include "records/QlConf.h"
#include "records/RecordFrame.h"
#include "workspace/PelmiraGUIDoc.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

const FixedClock& Clock()
{
    static const FixedClock clock(CSystemTime(SYSTEMTIME{2026, 3, 0, 1, 0, 0, 0, 0}));
    return clock;
}

// The three configuration records of a profiler (kind 0), a wave profiler (kind 1) or an
// XB3RP profiler (kind 2, whose ensembles come in pings), of the beams and cells in the
// coordinate system (0 beam, 1 XYZ, 2 ENU).
Bytes Header(int kind, int beams, int cells, int coordinates, int interval)
{
    static const char* const kHardware[] = {"QTM 1003", "SKQ 1004", "XB3RP108"};
    static const char* const kHead[] = {"HPR 2003", "WHP 2004", "XHP 2008"};
    CQlConf conf;
    conf.SetDefaultHardwareConfig(kHardware[kind]);
    conf.SetDefaultHeadConfig(kHead[kind], 1000, beams);
    conf.SetDefaultUserConfig(kind == 1 ? INSTRUMENT_TYPE_WAVE_PROFILER : INSTRUMENT_TYPE_PROFILER, Clock());
    conf.SetNumberOfBeams(beams);
    conf.SetNumberOfCells(cells);
    conf.SetCoordinateSystem(coordinates);
    conf.SetMeasurementInterval(interval);
    conf.SetDiagnosticsInterval(static_cast<DWORD>(interval * 6));
    conf.SetWaveSamples(512);
    conf.SetDiagnosticsEnabled(1);
    return fuzzworkspace::ConfigHeader(conf);
}

std::string Write(const Bytes& b, const char* ext)
{
    const std::string path = "/tmp/fuzz_documents_" + std::to_string(getpid()) + ext;
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(b.data()),
                                                                 static_cast<std::streamsize>(b.size()));
    return path;
}

CSystemTime Start()
{
    SYSTEMTIME t{};
    t.wYear = 2026;
    t.wMonth = 3;
    t.wDay = 1;
    return CSystemTime(t);
}

void Current(CContTSDoc& doc, const std::string& path, const CSystemTime& from, const CSystemTime& to)
{
    CSystemTime a = from, b = to;
    if (!doc.LoadFile(path, from, to, a, b, nullptr))
        return;
    CGraphData& g = doc.GetGraphData();
    for (int id = -1; id <= 48; ++id) {
        const double* t = nullptr;
        const float* v = nullptr;
        const int n = g.GetSeries(id, id % 3 - 1, &t, &v);
        for (int k = 0; k < n; ++k)
            if (v[k] != v[k] && t[k] < 0) // touches every value
                __builtin_trap();
        double time = 0;
        const float* d = nullptr;
        g.GetProfile(id, n / 2, &time, &d, &v);
    }
    std::vector<double> times(64);
    std::vector<float> values(64 * 8);
    g.GetGrid(17, 0, g.GetCellCount(), from, to, 1.5, 2, times, values, 8);
    g.GetBlock(0, g.GetCellCount(), from, to, times, values);
    doc.MoveTo(NAV_LAST);
    doc.MoveTo(NAV_NEXT);
}

void Wave(CBurstTSDoc& doc, int recordId, const std::string& path, const CSystemTime& from, const CSystemTime& to)
{
    CSystemTime a = from, b = to;
    if (!doc.LoadFile(path, from, to, a, b))
        return;
    std::vector<int> ids;
    for (int id = 100; id <= 117; ++id)
        ids.push_back(id);
    for (int id = 200; id <= 241; ++id)
        ids.push_back(id);
    const int n = doc.BuildBurstSeries(recordId, ids, nullptr, nullptr);
    const int sampleIds[] = {8, 12, 17, 27, 33, 38, 39, 237};
    const int spectrumIds[] = {230, 231, 232, 233, 234, 235, 236};
    for (int burst = 0; burst < n && burst < 3; ++burst) {
        doc.MoveTo(burst);
        doc.GetBurstSeries(sampleIds, nullptr, nullptr);
        doc.GetSpectra(spectrumIds, nullptr, nullptr);
        float scale = 0;
        doc.GetDirectionalSpectrum(1 + burst * 18, 232 + burst, &scale, nullptr, nullptr, nullptr);
    }
    if (auto* proc = dynamic_cast<CBurstTSProcDoc*>(&doc)) {
        std::vector<double> times(16);
        std::vector<float> values(16 * 20);
        proc->BuildSpectrogram(231, 0, 40, from, to, 1, 2, times, values, 20);
        proc->BuildSpectrogram(235, 5, 2, from, to, 0, 0, times, values, 20);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Five control bytes: the kind (byte 0, bit 7 frames the records), the cells (byte 1), the
    // interval (byte 2), the window (byte 3), the beams (byte 4 bits 0-1) and the coordinate
    // system (bits 2-3); then the records.
    constexpr size_t kControl = 5;
    if (size < kControl)
        return 0;
    const int kind = (data[0] & 0x7F) % 3;
    const int cells = 1 + data[1] % 130; // a few beyond the 128 the series hold
    const int interval = data[2] % 4 == 0 ? 0 : 60 * (data[2] % 4);
    const int beams = 1 + data[4] % 4;
    const int coordinates = (data[4] >> 2) % 3;
    Bytes records(data + kControl, data + size);
    if (data[0] & 0x80)
        fuzzframe::FrameStream(records);
    Bytes file = Header(kind, beams, cells, coordinates, interval);
    file.insert(file.end(), records.begin(), records.end());
    const CSystemTime from = Start();
    CSystemTime to = from;
    to.AddSeconds(int64_t{data[3]} * 600 + 1);

    CPelmiraGUIDoc workspace;
    workspace.m_rawFileInfo.m_Config.SetClock(&Clock());
    workspace.m_processedFileInfo.m_Config.SetClock(&Clock());
    bool loading = (data[3] & 1) != 0;
    DocumentContext context{&workspace, &SilentNotices(), &SilentProgress(), nullptr, &loading};
    const std::string raw = Write(file, ".zmp");
    const std::string processed = Write(file, ".skb");
    {
        CContTSDoc doc(context);
        Current(doc, raw, from, to);
        CContTSProcDoc proc(context);
        Current(proc, processed, from, to);
    }
    {
        CBurstTSDoc doc(context);
        Wave(doc, REC_WAVE_HEADER, raw, from, to);
        CBurstTSProcDoc proc(context);
        Wave(proc, REC_WAVE_PARAMS, processed, from, to);
    }
    unlink(raw.c_str());
    unlink(processed.c_str());
    return 0;
}
