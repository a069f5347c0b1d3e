// CPropertiesGrid: the content of the Properties pane. It rebuilds, from the header of the
// data file loaded last, a tree of categories and rows (statistics of the file's record
// streams, user settings, hardware and head configuration, or the XB3RP platform's system
// information and deployment plan) and remembers which categories the user had expanded.
// The tree is plain data; a view (the wx property grid) renders it and reports the user's
// expand and collapse clicks back into it.
#pragma once

#include "records/FileInfo.h"

#include <string>
#include <vector>

// One item of the pane: a category or a row. Rows carry a value text and may have child rows.
struct PropertyItem {
    std::string caption;
    std::string value;               // empty for a category
    bool category = false;
    bool expanded = false;
    std::vector<PropertyItem> children;
};

// Told when the tree has been rebuilt, so that a view can render it again.
class IPropertiesView {
public:
    virtual ~IPropertiesView() = default;
    virtual void OnTreeRebuilt() = 0;
};

class CPropertiesGrid {
public:
    CPropertiesGrid() = default;
    CPropertiesGrid(const CPropertiesGrid&) = delete;
    CPropertiesGrid& operator=(const CPropertiesGrid&) = delete;

    // Records the expanded categories, empties the tree and fills it from the header.
    void ShowFileInfo(const CFileInfo& info);
    // Sets the four expanded flags from the first items captioned "Data File Statistics",
    // "User Settings", "Hardware Configuration" and "Head Configuration".
    void SaveExpandedState();

    // The category builders; each appends one category (XB3RP: two) to the tree.
    void AddUserSettings(const CConfig& config, const CQlConf& conf);
    void AddHardwareConfig(const CQlConf& conf);
    void AddHeadConfig(const CQlConf& conf);
    void AddXb3rpConfig(const CQlConf& conf, const CXb3rpConfig& xb3rp);

    // Removes every category and row.
    void ResetContent() { m_Items.clear(); }

    const std::vector<PropertyItem>& GetItems() const { return m_Items; }

    // The first item with the caption, depth first in tree order; null when there is none.
    const PropertyItem* FindItem(const std::string& caption) const;

    // Items are addressed by their path: the index of the category, then of each row below it.
    // A unique internal name is made of the path ("0", "0_4", "0_4_1"); no dots, which the
    // wx grid keeps for its own names of rows under rows.
    static std::string PathName(const std::vector<size_t>& path);
    // The item of a name made by PathName; null when the name names none.
    PropertyItem* FindByName(const std::string& name);
    // The user expanded or collapsed the item of the name; FALSE when there is no such item.
    BOOL SetExpanded(const std::string& name, bool expanded);

    // The view told of every rebuild; not owned, null for none.
    void SetView(IPropertiesView* view) { m_pView = view; }
    IPropertiesView* GetView() const { return m_pView; }

    int m_nInstrumentType = INSTRUMENT_TYPE_CURRENT_METER;
    bool m_bStatisticsExpanded = false;
    bool m_bUserSettingsExpanded = false;
    bool m_bHardwareExpanded = false;
    bool m_bHeadExpanded = false;

private:
    // Appends a category and returns it.
    PropertyItem& AddCategory(const std::string& caption);
    // Appends a row under the parent and returns it.
    static PropertyItem& AddRow(PropertyItem& parent, const std::string& caption, const std::string& value);
    // The stream row with its four counters.
    static void AddStreamRow(PropertyItem& category, const std::string& caption, const CDataInfo& info);

    std::vector<PropertyItem> m_Items;
    IPropertiesView* m_pView = nullptr;
};

// ---- Texts shared by the builders -----------------------------------------------------------

namespace propertytext {
// "LOW", "LOW+", "HIGH-", else "HIGH".
const char* PowerLevel(int level);
// "ENU", "XYZ", else "BEAM".
const char* CoordinateSystem(long long code);
// "ENABLED" when the value is non-zero, else "DISABLED".
const char* OnOff(long long value);
// The nominal velocity range of a code 0..6, "± 7.00 m/s" ...; "N/A" for any other code.
std::string VelocityRange(int code);
// The name of a start command; the number for one without a name.
std::string StartCommand(unsigned command);
// "N/A" for 0; "1.23 Beta45" for 12345; "1.23" for 12300.
std::string SoftwareVersion(unsigned version);
// "ON" / "OFF" when bit 1 of the flags says the setting is known, else "Unknown".
const char* CrcDownload(unsigned flags);
// The locale date, a blank and "%H:%M:%S"; "N/A" for 0.0 or a date that does not break down.
std::string DeploymentTime(double oleDate);
// The value dropped to a whole number; a value within 1e-9 of a whole number counts as that
// number, so that 0.29 x 100 gives 29 and not 28.
int TruncateNear(double value);
} // namespace propertytext
