#include "DocFixtures.h"

#include "QlConfRecords.h"
#include "RecordFrame.h"

namespace doctest {

using namespace testsupport;

SYSTEMTIME At(int64_t seconds)
{
    SYSTEMTIME t{};
    t.wYear = 2026;
    t.wMonth = 3;
    t.wDay = 1;
    t.wHour = 10;
    return AddSeconds(t, seconds);
}

CSystemTime CAt(int64_t seconds) { return CSystemTime(At(seconds)); }

ConfigSetup ProfilerConfig(int beams, int cells, uint16_t interval)
{
    ConfigSetup s = SetupForKind(Kind::Profiler, interval, 3600);
    s.headBeams = static_cast<uint16_t>(beams);
    s.userWords[usercfg::BEAMS] = static_cast<uint16_t>(beams);
    s.userWords[usercfg::CELLS] = static_cast<uint16_t>(cells);
    s.userWords[usercfg::COORDINATE_SYSTEM] = 2;
    return s;
}

Bytes Profile(int64_t seconds, int beams, int cells, int16_t v, uint8_t a)
{
    ProfileFields f;
    f.id = REC_PROFILE;
    f.clock = At(seconds);
    f.beams = beams;
    f.cells = cells;
    f.pressure = 10000;
    f.velocity.assign(static_cast<size_t>(beams * cells), v);
    f.amplitude.assign(static_cast<size_t>(beams * cells), a);
    return BuildProfile(f);
}

Bytes CurrentProfilerFile()
{
    DataFileBuilder file(ProfilerConfig(3, 20));
    for (int k = 0; k <= 11; ++k) {
        if (k >= 4 && k <= 6)
            continue;
        file.Add(Profile(60 * k, 3, 20, static_cast<int16_t>(FixtureVelocity(k)),
                         static_cast<uint8_t>(FixtureAmplitude(k))));
        if (k == 8)
            file.Add(Profile(60 * k + 30, 3, 19, 999, 99));
    }
    return file.Data();
}

} // namespace doctest
