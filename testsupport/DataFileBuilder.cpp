/*
 * Assembles whole instrument data files in memory. A ConfigSetup, often preset by SetupForKind, is
 * turned by BuildConfigRecords into the hardware, head and user records that open the file;
 * DataFileBuilder starts from those and appends data records in call order until Data is read. The
 * remaining functions build text and XB3RP configuration records, or combine these steps into
 * ready setups and a ready profile series.
 */
#include "testsupport/DataFileBuilder.h"

#include "platform/ByteAccess.h"
#include "testsupport/CurrentRecordBuilder.h"
#include "records/QlConfRecords.h"
#include "records/QlConf.h"
#include "records/RecordFrame.h"
#include "core/SystemTime.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace testsupport {
namespace {

// Frames a record image again: keeps bytes 4 .. size-3 and lets RecordBuilder write the size
// word and checksum.
Bytes Reframe(uint8_t id, std::span<const uint8_t> image)
{
    // Four header bytes and two checksum bytes are cut off, so the image must hold at least 6
    // bytes; an image of 48 bytes gives a payload of 42.
    return BuildRecord(id, image.subspan(4, image.size() - 6));
}

} // namespace

ConfigSetup SetupForKind(Kind kind, uint16_t measurementInterval, uint32_t secondInterval)
{
    struct Preset {
        Kind kind;
        int type;
        const char* hardware;
        const char* head;
    };
    // The XB3RP kinds share their instrument type with the plain profiler and wave profiler, so
    // within this table only the serial texts tell them apart.
    static constexpr Preset kPresets[] = {
        {Kind::CurrentMeter, INSTRUMENT_TYPE_CURRENT_METER, "CMT 1001", "HCM 2001"},
        {Kind::Velocimeter, INSTRUMENT_TYPE_VELOCIMETER, "DVX 1002", "HVX 2002"},
        {Kind::Profiler, INSTRUMENT_TYPE_PROFILER, "QTM 1003", "HPR 2003"},
        {Kind::WaveProfiler, INSTRUMENT_TYPE_WAVE_PROFILER, "SKQ 1004", "WHP 2004"},
        {Kind::TwoBeamMeter, INSTRUMENT_TYPE_TWO_BEAM_METER, "MRV 1005", "STB 2005"},
        {Kind::LargeProfiler, INSTRUMENT_TYPE_LARGE_PROFILER, "KTZ 1006", "CLP 2006"},
        {Kind::LabVelocimeter, INSTRUMENT_TYPE_LAB_VELOCIMETER, "LBR 1007", "HLB 2007"},
        {Kind::Xb3rpProfiler, INSTRUMENT_TYPE_PROFILER, "XB3RP108", "XHP 2008"},
        {Kind::Xb3rpWave, INSTRUMENT_TYPE_WAVE_PROFILER, "XB3RPW09", "XHW 2009"},
    };
    const auto* p = std::find_if(std::begin(kPresets), std::end(kPresets), [&](const Preset& x) { return x.kind == kind; });
    // A kind without a row throws here, before the end iterator could be dereferenced.
    if (p == std::end(kPresets))
        throw std::invalid_argument("unknown kind");
    ConfigSetup setup;
    setup.instrumentType = p->type;
    setup.hardwareSerial = p->hardware;
    setup.headSerial = p->head;
    setup.userWords[usercfg::MEASUREMENT_INTERVAL] = measurementInterval;
    // The 32-bit interval spans two words, low half first: 3600 stores 3600 and 0, while 100000
    // stores 34464 and 1.
    setup.userWords[usercfg::DIAGNOSTICS_INTERVAL] = static_cast<uint16_t>(secondInterval);
    setup.userWords[usercfg::DIAGNOSTICS_INTERVAL + 2] = static_cast<uint16_t>(secondInterval >> 16);
    return setup;
}

// Each case starts from a preset and then overrides what its notice depends on. Entries in
// userWords replace a default word, whereas those in userBits are added to it, so the mode words
// keep their other default bits.
ConfigSetup SetupRaisingNotice(NoticeHeader which)
{
    ConfigSetup setup;
    switch (which) {
    case NoticeHeader::Modem:
        // A modem of firmware 3.50 on, a 30 s average in a 60 s interval: 90 s are needed.
        setup = SetupForKind(Kind::Profiler, 60, 3600);
        setup.hardwareWords[hwcfg::CONFIG_WORD] = 1u << hwcfg::CFG_FIRMWARE_FEATURE;
        // The version text is stored as two characters a word, the first in the low byte, so the
        // two words together spell "3.50".
        setup.hardwareWords[hwcfg::FIRMWARE] = static_cast<uint16_t>('3' | '.' << 8);
        setup.hardwareWords[hwcfg::FIRMWARE + 2] = static_cast<uint16_t>('5' | '0' << 8);
        setup.userWords[usercfg::AVERAGE_INTERVAL] = 30;
        setup.userBits[usercfg::MODE_TEST] = 1u << usercfg::MODE_TEST_MODEM;
        break;
    case NoticeHeader::SerialCt:
        // Serial CT with a 10 s average: 15 s are needed.
        setup = SetupForKind(Kind::CurrentMeter, 300, 3600);
        setup.userWords[usercfg::AVERAGE_INTERVAL] = 10;
        setup.userBits[usercfg::MODE_WORD] = 1u << usercfg::MODE_FLAG9;
        break;
    case NoticeHeader::WaveInterval:
        // Bursts of 512 samples every hour, a profile every 30 s.
        setup = SetupForKind(Kind::WaveProfiler, 30, 3600);
        setup.userWords[usercfg::AVERAGE_INTERVAL] = 20;
        setup.userWords[usercfg::BEAMS] = 3;
        setup.userWords[usercfg::CELLS] = 5;
        setup.userWords[usercfg::WAVE_SAMPLES] = 512;
        setup.userBits[usercfg::MODE_WORD] = 1u << usercfg::MODE_DIAGNOSTICS;
        break;
    }
    return setup;
}

Bytes ConfigRecords::Joined() const
{
    // The order hardware, head, user is the order in which the records open every file
    // DataFileBuilder makes.
    Bytes all = hardware;
    Append(all, head);
    Append(all, user);
    return all;
}

ConfigRecords BuildConfigRecords(const ConfigSetup& setup)
{
    // The default records of the type are the starting point; the frames are then rebuilt
    // here, so the checksums do not depend on the code under test.
    const FixedClock clock(CSystemTime(MakeTime(2023, 6, 1, 12, 0, 0)));
    // The fixed clock keeps the wall clock out of the default user configuration, so equal setups
    // do not differ by the time of the run.
    CQlConf conf;
    conf.m_InstrumentType = setup.instrumentType;
    conf.SetDefaultHardwareConfig(setup.hardwareSerial);
    conf.SetDefaultHeadConfig(setup.headSerial, setup.headFrequencyKHz, setup.headBeams);
    conf.SetDefaultUserConfig(setup.instrumentType, clock);

    Bytes hardware(conf.HardwareRecord().begin(), conf.HardwareRecord().end());
    Bytes head(conf.HeadRecord().begin(), conf.HeadRecord().end());
    Bytes user(conf.UserRecord().begin(), conf.UserRecord().end());
    // The option word goes in first, so an entry in hardwareWords for the same offset overrides
    // it.
    bytes::PutU16(hardware.data(), hwcfg::OPTION_WORD, setup.optionWord);
    for (const auto& [offset, word] : setup.hardwareWords)
        bytes::PutU16(hardware.data(), offset, word);
    for (const auto& [offset, word] : setup.headWords)
        bytes::PutU16(head.data(), offset, word);
    for (const auto& [offset, word] : setup.userWords)
        bytes::PutU16(user.data(), offset, word);
    // Runs after userWords so that the bits are ORed into the final word; in the other order a
    // replaced word would wipe them out.
    for (const auto& [offset, bits] : setup.userBits)
        bytes::PutU16(user.data(), offset, static_cast<uint16_t>(bytes::U16(user.data(), offset) | bits));

    // The edits above left the old checksums stale; framing each image again replaces them.
    return {Reframe(REC_HARDWARE_CONFIG, hardware), Reframe(REC_HEAD_CONFIG, head), Reframe(REC_USER_CONFIG, user)};
}

Bytes BuildStringRecord(std::string_view text, uint8_t stringId)
{
    // Payload from record offset 4: text length, four spare bytes, string id, text.
    Bytes payload(7 + text.size(), 0);
    // The length field has 16 bits and counts the text alone. For "AB" it holds 2 and the payload
    // is 9 bytes, with the string id at record offset 10 and the text from 11.
    bytes::PutU16(payload.data(), 0, static_cast<uint16_t>(text.size()));
    payload[6] = stringId;
    std::memcpy(payload.data() + 7, text.data(), text.size());
    return BuildRecord(REC_TEXT, payload);
}

// Shares REC_TEXT with BuildStringRecord but has another layout: the BCD clock fills record
// offsets 4 to 9 and the text runs from 10 to the end of the payload, with no length or string id
// stored.
Bytes BuildTextRecord(const SYSTEMTIME& clock, std::string_view text)
{
    Bytes payload(6 + text.size(), 0);
    const auto bcd = EncodeBcdClock(clock);
    std::copy(bcd.begin(), bcd.end(), payload.begin());
    std::memcpy(payload.data() + 6, text.data(), text.size());
    return BuildRecord(REC_TEXT, payload);
}

Bytes BuildXb3rpConfigRecord(const Xb3rpRecordSetup& setup)
{
    Bytes payload(60, 0); // record offsets 4..63
    // Takes offsets from the start of the record, as the format counts them, and subtracts the 4
    // header bytes the payload lacks. The last word, at 62, lands in payload bytes 58 and 59 and
    // fills the buffer exactly.
    auto put = [&](size_t recordOffset, uint16_t v) { bytes::PutU16(payload.data(), recordOffset - 4, v); };
    put(4, setup.headFrequencyKHz);
    // The serial has 12 bytes, record offsets 6 to 17. A longer one is cut so that it cannot run
    // into the matrix at 18, and a shorter one leaves zeros behind it.
    std::memcpy(payload.data() + 2, setup.headSerial.data(), std::min<size_t>(setup.headSerial.size(), 12));
    for (size_t i = 0; i < 16; ++i)
        put(18 + 2 * i, static_cast<uint16_t>(setup.matrix[i]));
    put(50, setup.coordinateSystem);
    put(52, setup.measurementInterval);
    put(54, setup.averageInterval);
    put(56, setup.beams);
    put(58, static_cast<uint16_t>(setup.cells));
    put(60, setup.blankingMm);
    put(62, setup.cellSizeMm);
    RecordOptions options;
    // Lets a test ask for a record whose fields are normal but whose checksum is wrong.
    options.badChecksum = setup.badChecksum;
    return BuildRecord(REC_XB3RP_CONFIG, payload, options);
}

DataFileBuilder::DataFileBuilder(const ConfigSetup& setup) : m_data(BuildConfigRecords(setup).Joined()) {}

DataFileBuilder& DataFileBuilder::Add(std::span<const uint8_t> bytes)
{
    // The bytes are appended as they come, with no framing or check, so a test can also add
    // damaged or partial records. Returning the builder allows calls to be chained.
    Append(m_data, bytes);
    return *this;
}

DataFileBuilder& DataFileBuilder::AddStringRecord(std::string_view text, uint8_t stringId)
{
    return Add(BuildStringRecord(text, stringId));
}

DataFileBuilder& DataFileBuilder::AddTimedRecords(uint8_t id, size_t totalBytes, const SYSTEMTIME& first,
                                                  int stepSeconds, int count)
{
    for (int i = 0; i < count; ++i) {
        RecordOptions options;
        // The first record carries the start time itself: a step of 60 and a count of 3 give 0, 60
        // and 120 seconds after it. Widening before the product keeps long series from overflowing
        // int.
        options.clock = AddSeconds(first, static_cast<int64_t>(stepSeconds) * i);
        Add(BuildRecordOfSize(id, totalBytes, options));
    }
    return *this;
}

Bytes ProfileSeriesFile(Kind kind, const SYSTEMTIME& first, int count, uint8_t id)
{
    ConfigSetup setup = SetupForKind(kind, 60, 3600);
    // The configuration has to agree with the records added below: 3 beams and 2 cells match the 6
    // values in each profile, and the 60 s interval matches the spacing of the clocks.
    setup.headBeams = 3;
    setup.userWords[usercfg::BEAMS] = 3;
    setup.userWords[usercfg::CELLS] = 2;
    DataFileBuilder b(setup);
    for (int m = 0; m < count; ++m) {
        ProfileFields f;
        // The id also selects the layout in BuildProfile, so a compact 0x29 series keeps the
        // amplitudes of 120 but not the velocities of 100.
        f.id = id;
        f.clock = AddSeconds(first, 60 * m);
        f.beams = 3;
        f.cells = 2;
        f.velocity.assign(6, 100);
        f.amplitude.assign(6, 120);
        b.Add(BuildProfile(f));
    }
    return b.Data();
}

SYSTEMTIME AddSeconds(const SYSTEMTIME& t, int64_t seconds)
{
    CSystemTime moved(t);
    // A move that CSystemTime rejects throws, so a test stops instead of going on with a wrong
    // clock.
    if (!moved.AddSeconds(seconds))
        throw std::invalid_argument("time out of range");
    SYSTEMTIME out = moved;
    return out;
}

} // namespace testsupport
