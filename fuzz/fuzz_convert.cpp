// Opens arbitrary bytes as a raw data file and converts them with every option bit, into a
// folder of its own.
#include "QlFile.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("fuzz_convert." + std::to_string(getpid()));
        fs::create_directories(d);
        return d;
    }();
    // The first byte picks the file kind by extension.
    static const char* const kExtensions[] = {".mrv", ".zmp", ".dvx", ".lbr", ".jqv", ".ktp", ".skq", ".skb"};
    const char* ext = kExtensions[size > 0 ? data[0] % 8 : 0];
    const fs::path raw = dir / (std::string("raw") + ext);
    {
        std::ofstream out(raw, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    CQlFile file;
    if (file.OpenDataFile(raw.string())) {
        COleDateTime start, end;
        start.SetStatus(COleDateTime::invalid);
        end.SetStatus(COleDateTime::invalid);
        // Every bit, the header report and the state log included; the third byte may ask
        // for a header-only run.
        const uint32_t options = size > 2 && (data[2] & 1) ? (EXPORT_HEADER | (data[2] & 2 ? EXPORT_FULL_DETAIL : 0))
                                                           : 0x1FFFF;
        file.Convert((dir / "out.x").string(), &start, &end, options, size > 1 ? data[1] & 1 : 0,
                     size > 1 ? (data[1] >> 1) & 1 : 0, size > 1 ? (data[1] >> 2) & 1 : 0, 1, ";");
    }
    return 0;
}
