// Synthetic raw files for the processing-run tests and the document set up to process them.
#pragma once

#include "workspace/PelmiraGUIDoc.h"
#include "workspace/tests/RunFixture.h"

#include "testsupport/CurrentRecordBuilder.h"
#include "testsupport/DataFileBuilder.h"
#include "wavelib/testsupport/SyntheticBurst.h"

#include <memory>
#include <string>
#include <vector>

namespace testsupport {

// A profiler of the given kind with the beams and cells in its user record.
ConfigSetup ProfilerSetup(Kind kind, int beams, int cells);

// A classic profile (0x20 or 0x21) at t whose every velocity is v counts and amplitude a.
Bytes Profile(uint8_t id, const SYSTEMTIME& t, int beams, int cells, int16_t v = 100, uint8_t a = 120);

// The water and the sea of a synthetic burst.
struct BurstSea {
    double meanPress = 8.0;          // m of water above the pressure sensor
    int16_t cellDistanceCount = 175; // range of the wave cell, units of 0.02288818359375 m
    std::vector<swellkit::test::WaveComponent> waves; // none: a regular 8 s wave of 1.5 m toward 200 degrees
};

// The records of one wave burst: the header at t and its samples (0x30), from a synthetic sea
// the wave library accepts for the configuration of the document prepared for the file. With
// fewer samples than the header announces the burst stays incomplete.
std::vector<Bytes> WaveBurst(const CPelmiraGUIDoc& prepared, const SYSTEMTIME& t, int announced, int given,
                             const BurstSea& sea = {});

// The document for the raw file written into the folder as "deploy.skq": its header read, the
// current stream's window set to [start, stop], the processed path "deploy.skb" beside it.
std::unique_ptr<CPelmiraGUIDoc> DocumentFor(const Bytes& raw, const TempFolder& folder, const SYSTEMTIME& start,
                                            const SYSTEMTIME& stop, INoticeSink& notices = SilentNotices(),
                                            IProgressSink& progress = SilentProgress());

// The records of a file from its first record to its end, walked by their sizes; a record that
// is not valid where one should start ends the list with (-1, offset).
std::vector<std::pair<int, int>> WalkRecords(std::span<const uint8_t> file);

// The record starting at the offset of the k-th walked record.
std::span<const uint8_t> NthRecord(std::span<const uint8_t> file, size_t k);

} // namespace testsupport
