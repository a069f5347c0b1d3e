/*
 * Pins the memory layout of five records by comparing what the compiler produces with tables of
 * literal numbers. One test compares total sizes, taken both from sizeof here and from a function
 * with C linkage. The other compares the offset of each listed field, as this C++ translation unit
 * sees it. Both walk a local table and report each mismatch under the name of its row, so one run
 * shows all the rows that moved.
 */
#include "flowkit/include/Flowkit64.h"

#include <gtest/gtest.h>

#include <cstddef>

// The five slots are matched to records by position alone, so the function must fill them in the
// order in which the table below reads inC[0] to inC[4]. The 5 in the parameter is not enforced,
// since an array parameter is a pointer.
extern "C" void FlowkitRecordSizesInC(size_t sizes[5]);

namespace {

// The boundary records are the binary interface between the program and the library: every size and
// offset is fixed, and C sees the same sizes as C++.
TEST(FlowkitRecords, Sizes)
{
    // Zeroed so that a slot left unwritten reads as 0 and fails, as no expected size is 0.
    size_t inC[5] = {};
    FlowkitRecordSizesInC(inC);
    const struct {
        const char* record;
        // Odd totals such as 41 and 2089 leave no room for tail padding: in CurrentEnsemble,
        // pressure starts at 2085 and its 4 bytes end at 2089.
        size_t size, sizeInC, expected;
    } cases[] = {
        {"CurrentDataInfo", sizeof(CurrentDataInfo), inC[0], 64},
        {"CurrentQualityParams", sizeof(CurrentQualityParams), inC[1], 41},
        {"CurrentEnsemble", sizeof(CurrentEnsemble), inC[2], 2089},
        {"CurrentQualityFlags", sizeof(CurrentQualityFlags), inC[3], 2560},
        {"CurrentQualityResult", sizeof(CurrentQualityResult), inC[4], 8320},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        EXPECT_EQ(c.expected, c.size);
        // Checked apart from the C++ size, so a failure shows which side differs.
        EXPECT_EQ(c.expected, c.sizeInC);
    }
}

// Catches what a total size cannot, such as two fields of equal width changing places.
TEST(FlowkitRecords, FieldOffsets)
{
// The first row becomes {"CurrentDataInfo.cells", offsetof(CurrentDataInfo, cells), 0}, so the
// name in a failure message cannot drift from the field measured.
#define FIELD(record, field, offset) {#record "." #field, offsetof(record, field), offset}
    const struct {
        const char* field;
        // Neighbouring rows also fix the space between fields: velocity at 37 and amplitude at
        // 1061 leave 1024 bytes.
        size_t offset, expected;
    } cases[] = {
        FIELD(CurrentDataInfo, cells, 0),
        FIELD(CurrentDataInfo, beams, 4),
        FIELD(CurrentDataInfo, headFrequency, 8),
        FIELD(CurrentDataInfo, instrumentKind, 12),
        FIELD(CurrentDataInfo, coordSystem, 16),
        FIELD(CurrentDataInfo, headMatrix, 20),
        FIELD(CurrentDataInfo, beamAngle, 52),
        FIELD(CurrentDataInfo, blanking, 56),
        FIELD(CurrentDataInfo, cellSize, 60),
        FIELD(CurrentQualityParams, lowSnrThreshold, 0),
        FIELD(CurrentQualityParams, surfaceBottom, 4),
        FIELD(CurrentQualityParams, sideLobeFactor1, 8),
        FIELD(CurrentQualityParams, sideLobeFactor2, 12),
        FIELD(CurrentQualityParams, echoSpikeThreshold, 16),
        FIELD(CurrentQualityParams, velocityVariationFactor, 20),
        FIELD(CurrentQualityParams, correlationThreshold, 24),
        FIELD(CurrentQualityParams, compassOffset, 25),
        FIELD(CurrentQualityParams, removeTilt, 29),
        FIELD(CurrentQualityParams, beamSelection, 30),
        FIELD(CurrentQualityParams, beamMask, 31),
        FIELD(CurrentQualityParams, compassOffsetInUse, 35),
        FIELD(CurrentQualityParams, sideLobeOn, 36),
        FIELD(CurrentQualityParams, lowSnrOn, 37),
        FIELD(CurrentQualityParams, echoSpikeOn, 38),
        FIELD(CurrentQualityParams, velocityVariationOn, 39),
        FIELD(CurrentQualityParams, correlationCheckOn, 40),
        FIELD(CurrentEnsemble, errorWord, 0),
        FIELD(CurrentEnsemble, analogInput1, 4),
        FIELD(CurrentEnsemble, battery, 8),
        FIELD(CurrentEnsemble, soundSpeed, 12),
        FIELD(CurrentEnsemble, heading, 16),
        FIELD(CurrentEnsemble, pitch, 20),
        FIELD(CurrentEnsemble, roll, 24),
        FIELD(CurrentEnsemble, temperature, 28),
        FIELD(CurrentEnsemble, noise, 32),
        FIELD(CurrentEnsemble, orientation, 36),
        FIELD(CurrentEnsemble, velocity, 37),
        FIELD(CurrentEnsemble, amplitude, 1061),
        FIELD(CurrentEnsemble, correlation, 1573),
        FIELD(CurrentEnsemble, pressure, 2085),
        FIELD(CurrentQualityFlags, beamFlags, 0),
        FIELD(CurrentQualityFlags, cellFlags, 2048),
        FIELD(CurrentQualityResult, velocity, 0),
        FIELD(CurrentQualityResult, snr, 2048),
        FIELD(CurrentQualityResult, plane3, 4096),
        FIELD(CurrentQualityResult, cellResult1, 6144),
        FIELD(CurrentQualityResult, cellResult2, 6656),
        FIELD(CurrentQualityResult, cellResult3, 7168),
        FIELD(CurrentQualityResult, reserved, 7680),
        FIELD(CurrentQualityResult, cellResult4, 7808),
    };
#undef FIELD
    for (const auto& c : cases) {
        // Names the field in a failure, which would otherwise show only two numbers.
        SCOPED_TRACE(c.field);
        EXPECT_EQ(c.expected, c.offset);
    }
}

} // namespace
