// What the Properties pane tests share: the rows of a category as (caption, value) pairs,
// configuration records patched byte by byte and framed again, and the C locale for the
// date texts.
#pragma once

#include "shell/PropertiesGrid.h"

#include "platform/ByteAccess.h"
#include "records/RecordFrame.h"
#include "records/RecordHelpers.h"
#include "testsupport/DataFileBuilder.h"
#include "testsupport/SettingsFixtures.h"
#include "testsupport/core/TimeZone.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace proptest {

using Rows = std::vector<std::pair<std::string, std::string>>;
using testsupport::Bytes;

inline Rows RowsOf(const PropertyItem& item)
{
    Rows rows;
    for (const PropertyItem& row : item.children)
        rows.emplace_back(row.caption, row.value);
    return rows;
}

inline std::vector<std::string> CaptionsOf(const std::vector<PropertyItem>& items)
{
    std::vector<std::string> captions;
    for (const PropertyItem& item : items)
        captions.push_back(item.caption);
    return captions;
}

// The category of the caption; fails the test when there is none.
inline const PropertyItem& CategoryOf(const CPropertiesGrid& grid, const std::string& caption)
{
    for (const PropertyItem& item : grid.GetItems())
        if (item.category && item.caption == caption)
            return item;
    ADD_FAILURE() << "no category " << caption;
    static const PropertyItem none;
    return none;
}

// The value of the first row of the caption in the category; "<none>" when it is missing.
inline std::string ValueOf(const PropertyItem& category, const std::string& caption)
{
    for (const PropertyItem& row : category.children)
        if (row.caption == caption)
            return row.value;
    return "<none>";
}

inline bool HasRow(const PropertyItem& category, const std::string& caption)
{
    return ValueOf(category, caption) != "<none>";
}

// Changes bytes of a record image and frames it again (size word and checksum).
inline Bytes Reframed(uint8_t id, Bytes image, const std::function<void(uint8_t*)>& patch)
{
    patch(image.data());
    return testsupport::BuildRecord(id, std::span<const uint8_t>(image).subspan(4, image.size() - 6));
}

struct Patches {
    std::function<void(uint8_t*)> hardware = [](uint8_t*) {};
    std::function<void(uint8_t*)> head = [](uint8_t*) {};
};

inline testsupport::ConfigRecords PatchedRecords(const testsupport::ConfigSetup& setup, const Patches& patches)
{
    testsupport::ConfigRecords records = testsupport::BuildConfigRecords(setup);
    records.hardware = Reframed(REC_HARDWARE_CONFIG, records.hardware, patches.hardware);
    records.head = Reframed(REC_HEAD_CONFIG, records.head, patches.head);
    return records;
}

inline CQlConf ConfOf(const testsupport::ConfigRecords& records, int type)
{
    CQlConf conf;
    EXPECT_TRUE(conf.SetHardwareConfig(records.hardware));
    EXPECT_TRUE(conf.SetHeadConfig(records.head));
    EXPECT_TRUE(conf.SetUserConfig(records.user));
    conf.m_InstrumentType = type;
    return conf;
}

// Firmware text of the hardware record (four characters).
inline void PutFirmware(uint8_t* hw, const char text[4])
{
    for (int i = 0; i < 4; ++i)
        hw[hwcfg::FIRMWARE + i] = static_cast<uint8_t>(text[i]);
}

// Tests with the C locale's dates.
class PropertiesTest : public ::testing::Test {
protected:
    testsupport::ScopedEnv m_locale{"LC_ALL", "C"};
};

} // namespace proptest
