// What the fuzzers of the workspace document share: the instrument kinds they build files for,
// the configuration records at the head of a file, and a folder of the process to write into.
#pragma once

#include "core/Clock.h"
#include "records/QlConf.h"
#include "records/RecordFrame.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <unistd.h>
#include <vector>

namespace fuzzworkspace {

struct KindPreset {
    int type;
    const char* hardware;
    const char* head;
};

// Serial numbers that give each kind the run and the exports handle.
inline constexpr KindPreset kKinds[] = {
    {INSTRUMENT_TYPE_CURRENT_METER, "CMT 1001", "HCM 2001"},
    {INSTRUMENT_TYPE_PROFILER, "QTM 1003", "HPR 2003"},
    {INSTRUMENT_TYPE_WAVE_PROFILER, "SKQ 1004", "WHP 2004"},
    {INSTRUMENT_TYPE_LARGE_PROFILER, "KTZ 1006", "CLP 2006"},
    {INSTRUMENT_TYPE_PROFILER, "XB3RP108", "XHP 2008"},
};

// A configuration from four control bytes: the kind (byte 0), 1 to 4 beams (byte 1), 1 to 128
// cells (byte 2), the head frequency (byte 3 bit 0) and coordinate system (bits 1-2).
inline void SetUpConf(const uint8_t* control, CQlConf& conf)
{
    const KindPreset& kind = kKinds[control[0] % std::size(kKinds)];
    const int beams = 1 + control[1] % 4;
    const FixedClock clock(CSystemTime(SYSTEMTIME{2024, 1, 0, 1, 0, 0, 0, 0}));
    conf.SetDefaultHardwareConfig(kind.hardware);
    conf.SetDefaultHeadConfig(kind.head, control[3] & 1 ? 1000 : 2000, beams);
    conf.SetDefaultUserConfig(kind.type, clock);
    conf.SetNumberOfBeams(beams);
    conf.SetNumberOfCells(1 + control[2] % 128);
    conf.SetCoordinateSystem(control[3] >> 1 & 3);
}

// The three configuration records of conf (checksums set), as a data file starts.
inline std::vector<uint8_t> ConfigHeader(CQlConf& conf)
{
    std::vector<uint8_t> file(kHeaderConfigBytes);
    conf.GetConfigRecords(std::span<uint8_t, HARDWARE_CONFIG_SIZE>(file.data(), HARDWARE_CONFIG_SIZE),
                          std::span<uint8_t, HEAD_CONFIG_SIZE>(file.data() + kHeaderHeadOffset, HEAD_CONFIG_SIZE),
                          std::span<uint8_t, USER_CONFIG_SIZE>(file.data() + kHeaderUserOffset, USER_CONFIG_SIZE));
    return file;
}

// A folder of this process (with an "out" folder inside) in a memory-backed place where there
// is one, removed at exit.
class WorkFolderHolder {
public:
    explicit WorkFolderHolder(const std::string& name)
    {
        std::error_code ec;
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : std::filesystem::temp_directory_path();
        m_path = base / ("brisel-" + name + "-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_path / "out", ec);
    }
    ~WorkFolderHolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

inline void WriteWholeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace fuzzworkspace
