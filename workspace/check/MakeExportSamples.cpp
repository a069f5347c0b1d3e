// Writes processed current exports of synthetic deployments into the folder given as the
// argument, for the check that reads their NMEA and CSV files with other tools.
#include "workspace/PelmiraGUIDoc.h"

#include "records/QlConfRecords.h"
#include "testsupport/CurrentRecordBuilder.h"
#include "testsupport/DataFileBuilder.h"

#include <filesystem>
#include <fstream>

using namespace testsupport;
namespace fs = std::filesystem;

// Returns 2 for a wrong argument count, 1 if a sample failed and 0 otherwise. Each sample is built
// in memory, written as a raw file, processed and then exported, and a failed sample does not stop
// the next ones.
int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const fs::path dir(argv[1]);
    const fs::path work = dir / "work";
    fs::create_directories(work);
    int failures = 0;
    // One line per sample for the reader: name, cells, delimiter.
    std::ofstream manifest(dir / "samples.txt");
    const struct {
        const char* name;
        int beams, cells, coordinates;
        const char* delimiter;
    } samples[] = {{"e1", 1, 3, 0, ";"}, {"e2", 2, 4, 1, ","}, {"e3", 3, 20, 0, ";"}, {"e4", 4, 5, 2, ","}};
    for (const auto& s : samples) {
        ConfigSetup setup = SetupForKind(Kind::Profiler, 600, 3600);
        // The beam count is set in both the head and the user configuration, so that the two agree
        // with the profiles built below.
        setup.headBeams = static_cast<uint16_t>(s.beams);
        setup.userWords[usercfg::BEAMS] = static_cast<uint16_t>(s.beams);
        setup.userWords[usercfg::CELLS] = static_cast<uint16_t>(s.cells);
        setup.userWords[usercfg::COORDINATE_SYSTEM] = static_cast<uint16_t>(s.coordinates);
        DataFileBuilder builder(setup);
        const SYSTEMTIME start = MakeTime(2024, 1, 2, 10, 0, 0);
        SYSTEMTIME t = start;
        // After four profiles 600 s apart, t stands at 10:40, one interval past the last profile
        // at 10:30. It serves below as the end of the window, which therefore covers all four.
        for (int k = 0; k < 4; ++k, t = AddSeconds(t, 600))
            builder.Add(BuildSampleProfile(t, k, s.beams, s.cells, 60, 12345));

        const fs::path raw = work / (std::string(s.name) + ".skq");
        // The unnamed stream is destroyed at the end of this statement, which closes the file
        // before processing needs it.
        std::ofstream(raw, std::ios::binary)
            .write(reinterpret_cast<const char*>(builder.Data().data()), static_cast<std::streamsize>(builder.Size()));
        CPelmiraGUIDoc doc;
        doc.m_strDataFilePath = doc.m_strRawFilePath = raw.string();
        doc.m_strProcessedFilePath = (work / (std::string(s.name) + ".skb")).string();
        doc.m_bRawFile = true;
        // The header is read from the bytes in memory, so the path has to be filled in separately
        // afterwards.
        if (!doc.m_rawFileInfo.ReadHeader(builder.Data().data(), builder.Size())) {
            ++failures;
            continue;
        }
        doc.m_rawFileInfo.m_Path = raw.string();
        doc.m_rawFileInfo.m_CurrentInfo.m_WindowStart = CSystemTime(start);
        doc.m_rawFileInfo.m_CurrentInfo.m_WindowStop = CSystemTime(t);
        doc.m_rawFileInfo.m_WaveInfo.m_WindowStart.Clear();
        doc.m_rawFileInfo.m_WaveInfo.m_WindowStop.Clear();
        if (!doc.ProcessDataFile()) {
            ++failures;
            continue;
        }
        doc.PrepareProcessing();
        doc.m_exportSeparator = s.delimiter;
        if (!doc.ExportCurrentData(COleDateTime(start), COleDateTime(t), dir.string(), 0, 0,
                                   EXPORT_NMEA | EXPORT_PROFILE_CSV))
            ++failures;
        // The reader gets the export's base name with its "_p" suffix, the cell count and the
        // delimiter: the first sample gives "e1_p 3 ;".
        manifest << s.name << "_p " << s.cells << ' ' << s.delimiter << '\n';
    }
    return failures == 0 ? 0 : 1;
}
