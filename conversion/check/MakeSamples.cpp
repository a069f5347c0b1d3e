// Writes converter outputs of synthetic raw files into the folder given as the argument, for
// the checks that read them with other tools (NMEA parser, CSV reader).
#include "conversion/QlFile.h"

#include "records/QlConfRecords.h"
#include "testsupport/CurrentRecordBuilder.h"
#include "testsupport/DataFileBuilder.h"

#include <filesystem>
#include <fstream>

using namespace testsupport;
namespace fs = std::filesystem;

// Returns 2 when the folder argument is missing or extra ones are given, 1 when at least one
// sample could not be opened or converted, and 0 otherwise. A failed sample does not stop the ones
// after it.
int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const fs::path dir(argv[1]);
    fs::create_directories(dir);
    int failures = 0;
    // One line per sample for the reader: name, cells, delimiter.
    std::ofstream manifest(dir / "samples.txt");
    const struct {
        const char* name;
        int beams, cells, coordinates;
        const char* delimiter;
    } samples[] = {{"p1", 1, 3, 0, ";"}, {"p2", 2, 4, 1, ","}, {"p3", 3, 20, 0, ";"}, {"p4", 3, 5, 2, ","}};
    for (const auto& s : samples) {
        ConfigSetup setup = SetupForKind(Kind::Profiler);
        // The same beams and cells go into the configuration here and into each profile below;
        // they must agree, since the records are laid out by these counts.
        setup.userWords[usercfg::BEAMS] = static_cast<uint16_t>(s.beams);
        setup.userWords[usercfg::CELLS] = static_cast<uint16_t>(s.cells);
        setup.userWords[usercfg::COORDINATE_SYSTEM] = static_cast<uint16_t>(s.coordinates);
        DataFileBuilder builder(setup);
        SYSTEMTIME t = MakeTime(2024, 1, 2, 10, 0, 0);
        // Four profiles ten minutes apart, from 10:00 to 10:30.
        for (int k = 0; k < 4; ++k, t = AddSeconds(t, 600))
            builder.Add(BuildSampleProfile(t, k, s.beams, s.cells, 0));
        const fs::path raw = dir / (std::string(s.name) + ".zmp");
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before OpenDataFile reads it.
        std::ofstream(raw, std::ios::binary)
            .write(reinterpret_cast<const char*>(builder.Data().data()), static_cast<std::streamsize>(builder.Size()));
        CQlFile file;
        if (!file.OpenDataFile(raw.string())) {
            ++failures;
            // Skips the manifest line too, so the reader does not look for this sample.
            continue;
        }
        COleDateTime start, end;
        start.SetStatus(COleDateTime::invalid);
        end.SetStatus(COleDateTime::invalid);
        if (!file.Convert(raw.string(), &start, &end, EXPORT_NMEA | EXPORT_PROFILE_CSV, 0, 0, 0, 0, s.delimiter))
            ++failures;
        manifest << s.name << ' ' << s.cells << ' ' << s.delimiter << '\n';
    }
    return failures == 0 ? 0 : 1;
}
