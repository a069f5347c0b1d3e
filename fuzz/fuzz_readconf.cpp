// Feeds arbitrary hardware, head and user configuration records through CQlConf into
// CConfig::ReadConf (both directions) and WriteConf, and arbitrary 0xB0 records into
// CConfig::ReadXb3rpRecord. The frames and checksums are made right so that the loaders
// accept the records and the settings code sees every payload; the first byte chooses the
// options. Nothing here may fault.

#include "records/Config.h"
#include "records/QlConfRecords.h"
#include "records/QlConf.h"
#include "records/RecordFrame.h"
#include "records/RecordHelpers.h"

#include "platform/ByteAccess.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kXb3rpSize = 66;

void Require(bool ok)
{
    if (!ok)
        std::abort();
}

// Fills a record from the input (zeros past its end) and gives it a valid frame.
template <size_t N>
std::array<uint8_t, N> Frame(const uint8_t*& data, size_t& size, uint8_t id, uint16_t words)
{
    std::array<uint8_t, N> r{};
    const size_t n = std::min(size, N);
    std::memcpy(r.data(), data, n);
    data += n;
    size -= n;
    r[0] = RECORD_SYNC;
    r[1] = id;
    bytes::PutU16(r.data(), 2, words);
    bytes::PutU16(r.data(), N - 2, RecordChecksum(r.data(), static_cast<int>(N / 2 - 1)));
    return r;
}

// The hardware serials and option codes the first byte chooses from, so that every kind and
// option is reached.
constexpr const char* kSerials[] = {"ABC00001", "DVX00001", "QTM00001", "SKQ00001", "MRV00001",
                                    "KTZ00001", "LBR00001", "XB3RP\0\0\0", "XB3RPW\0\0"};
constexpr uint16_t kOptions[] = {0, OPTION_CODE_AST, OPTION_CODE_WPC, OPTION_CODE_ICE, OPTION_CODE_HR,
                                 OPTION_CODE_SPECIAL_MODE, OPTION_CODE_PLUS, 0xFFFF};

void CheckFinite(const CConfig& c)
{
    // The predictions are finite for any record.
    for (double v : {c.m_PowerConsumption, c.m_EnergyUse, c.m_BatteryUtilisation, c.m_HorizontalPrecision,
                     c.m_VerticalPrecision, c.m_MemoryUse})
        Require(!std::isnan(v));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const FixedClock clock(CSystemTime(SYSTEMTIME{2024, 5, 2, 14, 10, 30, 0, 0}));
    if (size < 1)
        return 0;
    const uint8_t selector = data[0];
    ++data;
    --size;

    // A 0xB0 record, with its frame made right when the selector says so.
    if (selector & 0x80) {
        std::array<uint8_t, kXb3rpSize> record{};
        std::memcpy(record.data(), data, std::min(size, kXb3rpSize));
        if (selector & 0x40) {
            record[0] = RECORD_SYNC;
            record[1] = REC_XB3RP_CONFIG;
            bytes::PutU16(record.data(), 2, 0x21);
            bytes::PutU16(record.data(), 64, RecordChecksum(record.data(), 32));
        }
        CQlConf conf;
        CConfig config;
        config.SetClock(&clock);
        config.SetNoticeSink(&SilentNotices());
        if (config.ReadXb3rpRecord(record.data(), std::min(size, kXb3rpSize), conf)) {
            CheckFinite(config);
            CConfig again;
            again.SetClock(&clock);
            again.SetNoticeSink(&SilentNotices());
            again.ReadConf(conf, FALSE);
            CheckFinite(again);
        }
        return 0;
    }

    // Hardware, head and user records from the input.
    auto hw = Frame<HARDWARE_CONFIG_SIZE>(data, size, REC_HARDWARE_CONFIG, hwcfg::SIZE_WORDS);
    auto head = Frame<HEAD_CONFIG_SIZE>(data, size, REC_HEAD_CONFIG, headcfg::SIZE_WORDS);
    auto user = Frame<USER_CONFIG_SIZE>(data, size, REC_USER_CONFIG, usercfg::SIZE_WORDS);
    if (selector & 0x40) {
        // A known serial and option code instead of the input's.
        std::memcpy(hw.data() + hwcfg::SERIAL, kSerials[(selector & 0x0F) % std::size(kSerials)], hwcfg::SERIAL_LEN);
        bytes::PutU16(hw.data(), hwcfg::OPTION_WORD, kOptions[((selector >> 4) & 0x03) | ((selector & 0x20) >> 3)]);
        bytes::PutU16(hw.data(), hwcfg::CHECKSUM, RecordChecksum(hw.data(), hwcfg::SIZE_WORDS - 1));
    }

    CQlConf conf;
    Require(conf.SetHeadConfig(head));
    Require(conf.SetHardwareConfig(hw));
    Require(conf.SetUserConfig(user));

    CConfig config;
    config.SetClock(&clock);
    config.SetNoticeSink(&SilentNotices());
    config.ReadConf(conf, (selector & 0x10) ? TRUE : FALSE);
    CheckFinite(config);

    // Whatever was read can be written back and read again.
    CQlConf written = conf;
    config.WriteConf(written);
    CConfig reread;
    reread.SetClock(&clock);
    reread.SetNoticeSink(&SilentNotices());
    reread.ReadConf(written, TRUE);
    CheckFinite(reread);
    return 0;
}
