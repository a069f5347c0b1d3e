// ChartModel: the typed property store of one chart. Properties are keyed by number (and, for
// the per-axis ones, by the working axis); an unset property reads as its default. Only the
// numbers of the property table are kept.
#pragma once

#include "platform/chart/ChartProps.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct PropValue {
    PropType type = PropType::Int;
    int i = 0;
    double d = 0.0;
    std::string text;
    std::vector<double> nums;                    // IntArray, FloatArray, DoubleArray
    std::vector<std::string> texts;              // TextArray
    std::map<std::pair<int, int>, int> cells;    // IntCells
    std::vector<uint8_t> bytes;                  // Record

    bool operator==(const PropValue&) const = default;
};

class ChartModel {
public:
    using Key = std::pair<int, int>;  // number, axis or table (0 for properties kept once)

    // The type of a property of the table; false for a number it does not have.
    bool TypeOf(int number, PropType& type) const;
    // The key of a property under the current working axis.
    Key KeyOf(int number) const;

    // The stored value or nullptr.
    const PropValue* Find(int number) const;
    // The value of the given axis or table (for properties kept per axis or table).
    const PropValue* FindAt(int number, int axis) const;
    // The value to write into; created with the table's type (`type` for a number not in it).
    PropValue& Slot(int number, PropType type);
    // The same for a write of the array elements [first, end) only (the array grows to end).
    PropValue& SlotRange(int number, PropType type, size_t first, size_t end);

    // Reads with defaults.
    int GetInt(int number) const;
    int GetIntAt(int number, int axis) const;
    double GetDouble(int number) const;
    double GetDoubleAt(int number, int axis) const;
    std::string GetText(int number) const;
    std::string GetTextAt(int number, int axis) const;
    const std::vector<double>& GetNums(int number) const;
    const std::vector<std::string>& GetTexts(int number) const;
    int GetCell(int number, int row, int col, int fallback = 0) const;
    // Element i of a numeric array, or fallback when it was never set.
    double GetNum(int number, size_t i, double fallback) const;
    std::string GetTextElement(int number, size_t i) const;

    // Writes (the caller has checked the type).
    void SetInt(int number, int v);
    void SetDouble(int number, double v);
    void SetText(int number, std::string v);
    void Erase(int number);

    int WorkingAxis() const;
    int SelectedTable() const;

    const std::map<Key, PropValue>& All() const { return m_props; }
    std::map<Key, PropValue>& AllMutable()
    {
        ++m_dataGeneration;
        // Everything may change: no earlier change may be taken as the whole story since.
        m_changes.clear();
        m_changesKnownFrom = m_dataGeneration;
        return m_props;
    }
    // Changes with every write of what the points are read from (the data arrays, the counts,
    // the date switch and the missing values); layouts keep what they read from the data by it.
    // Writing a value a property already has changes nothing.
    uint64_t DataGeneration() const { return m_dataGeneration; }

    // One change of the data: the elements [first, end) of an array, or (end == kWhole) the
    // whole property.
    static constexpr size_t kWhole = SIZE_MAX;
    struct DataChange {
        int number;
        size_t first;
        size_t end;
    };
    // The changes since the data generation given, oldest first; false when they are no longer
    // all known (take everything as changed).
    bool DataChangesSince(uint64_t generation, std::vector<DataChange>& out) const;

private:
    void Touch(int number, size_t first = kWhole, size_t end = kWhole);
    int IndexOf(int number) const;

    std::map<Key, PropValue> m_props;
    uint64_t m_dataGeneration = 0;
    // The latest changes, change i making generation m_dataGeneration - size + 1 + i; those
    // up to m_changesKnownFrom are not all kept.
    static constexpr size_t kKeptChanges = 64;
    std::vector<DataChange> m_changes;
    uint64_t m_changesKnownFrom = 0;
};

// The default of an int property that is not set.
int DefaultInt(int number);
double DefaultDouble(int number);
