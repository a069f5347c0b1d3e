// What the converter tests share: a scratch folder, file reading, the worked profile record
// and a run of the converter over a raw file written for it.
#pragma once

#include "conversion/QlFile.h"

#include "platform/ByteAccess.h"
#include "records/QlConfRecords.h"
#include "records/RecordFrame.h"
#include "records/RecordHelpers.h"
#include "testsupport/CurrentRecordBuilder.h"
#include "testsupport/DataFileBuilder.h"
#include "testsupport/SettingsFixtures.h"
#include "testsupport/core/TempFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace convtest {

using namespace testsupport;
namespace fs = std::filesystem;

// A fresh folder removed at the end of the test.
struct ScopedDir {
    ScopedDir() : path(UniqueTempPath(".dir")) { fs::create_directories(path); }
    ~ScopedDir()
    {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

inline std::string ReadText(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t from = 0;
    for (size_t at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2)
        lines.push_back(text.substr(from, at - from));
    return lines;
}

// The 0x21 record of the worked example: 2024-01-02 10:00:00, status 1, battery 123, word 16
// 15000, heading 1234, pitch 12, roll -23, pressure 0/12345, temperature 1023, analog 100.
inline Bytes WorkedProfile(const SYSTEMTIME& clock, int beams = 3, int cells = 1, std::vector<int16_t> velocity = {})
{
    ProfileFields f;
    f.id = 0x21;
    f.clock = clock;
    f.beams = beams;
    f.cells = cells;
    f.velocity = std::move(velocity);
    Bytes r = BuildProfile(f);
    bytes::PutU16(r.data(), 10, 0);
    bytes::PutU16(r.data(), 12, 100);
    bytes::PutU16(r.data(), 14, 123);
    bytes::PutU16(r.data(), 16, 15000);
    bytes::PutI16(r.data(), 18, 1234);
    bytes::PutI16(r.data(), 20, 12);
    bytes::PutI16(r.data(), 22, -23);
    r[24] = 0;
    r[25] = 1;
    bytes::PutU16(r.data(), 26, 12345);
    bytes::PutI16(r.data(), 28, 1023);
    RefreshChecksum(r);
    return r;
}

inline ConfigSetup ProfilerSetup(int beams, int cells, int coordinateSystem = 0)
{
    ConfigSetup setup = SetupForKind(Kind::Profiler);
    setup.userWords[usercfg::BEAMS] = static_cast<uint16_t>(beams);
    setup.userWords[usercfg::CELLS] = static_cast<uint16_t>(cells);
    setup.userWords[usercfg::COORDINATE_SYSTEM] = static_cast<uint16_t>(coordinateSystem);
    return setup;
}

struct ConvRun {
    BOOL result = FALSE;
    fs::path base;
    RecordingNoticeSink notices;
    CQlFile file{notices};
};

// Writes the raw file "SITE.zmp" into dir and converts it into dir/out.
inline void Convert(ConvRun& run, const ScopedDir& dir, const Bytes& data, uint32_t options, const char* separator = ";",
             int interpolation = 0, IYesNoPrompt* prompt = nullptr, const char* name = "SITE.zmp",
             const std::function<void(CQlFile&)>& tweak = {})
{
    const fs::path raw = dir.path / name;
    {
        std::ofstream out(raw, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    }
    fs::create_directories(dir.path / "out");
    ASSERT_TRUE(run.file.OpenDataFile(raw.string()));
    run.file.SetPrompt(prompt);
    if (tweak)
        tweak(run.file);
    run.base = dir.path / "out" / fs::path(name).stem();
    COleDateTime start, end;
    start.SetStatus(COleDateTime::invalid);
    end.SetStatus(COleDateTime::invalid);
    run.result = run.file.Convert((dir.path / "out" / name).string(), &start, &end, options, 0, interpolation, 0, 0,
                                  separator);
}

// The XOR of the characters between '$' and '*' as two upper-case hex digits.
inline std::string OwnChecksum(const std::string& sentence)
{
    const size_t star = sentence.find('*');
    unsigned x = 0;
    for (size_t i = 1; i < star; ++i)
        x ^= static_cast<unsigned char>(sentence[i]);
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", x);
    return hex;
}

} // namespace convtest
