// What the settings tests share: short names for the instrument kinds, a clock that always
// reads the same moment, a notice sink that keeps what it is shown, and models built at a
// kind's defaults or with only the kind and head set.
#pragma once

#include "core/Notices.h"
#include "records/Config.h"
#include "records/InstrumentType.h"

#include <string>
#include <vector>

namespace testsupport {

// The instrument kinds by number, for tables of cases.
namespace kinds {
constexpr int K0 = INSTRUMENT_TYPE_CURRENT_METER;
constexpr int K1 = INSTRUMENT_TYPE_VELOCIMETER;
constexpr int K2 = INSTRUMENT_TYPE_PROFILER;
constexpr int K3 = INSTRUMENT_TYPE_WAVE_PROFILER;
constexpr int K4 = INSTRUMENT_TYPE_TWO_BEAM_METER;
constexpr int K5 = INSTRUMENT_TYPE_LARGE_PROFILER;
constexpr int K6 = INSTRUMENT_TYPE_LAB_VELOCIMETER;
} // namespace kinds

// A clock fixed at 2024-05-14 10:30:00 local time.
const FixedClock& TestClock();

// Keeps the text of every notice in the order shown.
class RecordingNoticeSink final : public INoticeSink {
public:
    void Notice(const std::string& text, int) override { notices.push_back(text); }
    std::vector<std::string> notices;
};

// A model with only the kind, the head frequency and high resolution set; nothing derived.
CConfig BareModel(int kind, double frequencyHz, bool highResolution = false);

// A model of the kind at its defaults for the head, with 25-degree beams and the test clock.
CConfig KindDefaults(int kind, double frequencyHz, int beams = 3, bool highResolution = false);

} // namespace testsupport
