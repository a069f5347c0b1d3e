// The column texts of the "Data file format" sections of the raw and the processed header reports: the list
// builder, and the lists that both reports write alike.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace report {

// The lines of one file's column text. A numbered line is the number right-aligned in two characters, three
// blanks, the label padded to 33 characters and the unit; a line without a unit ends after the label.
class ColumnList {
public:
    // The next number, the label and the unit.
    ColumnList& Add(std::string_view label, std::string_view unit = {});
    // A line numbered with the given text ("n" for the last cell).
    ColumnList& Numbered(const std::string& number, std::string_view label, std::string_view unit = {});
    // The next number and the label padded, with no unit.
    ColumnList& AddPadded(std::string_view label);
    // A line without a number: blanks in place of the number and its gap.
    ColumnList& Unnumbered(std::string_view label, std::string_view unit);
    // Two lines of one dot under the labels.
    ColumnList& Dots();
    ColumnList& Raw(std::string line);
    // The six date-time lines; the second with milliseconds when asked.
    ColumnList& Time(bool milliseconds = false);
    // Lines "<word> (Beam1)" .. "(Beam<last>)" with the unit.
    ColumnList& Beams(std::string_view word, std::string_view unit, int last = 3);
    // The velocities of the first three beams by their beam, XYZ and ENU names.
    ColumnList& CoordinateVelocities();
    ColumnList& Attitude(std::string_view unit = "(degrees)");
    void SetNumber(int n) { m_number = n; }
    int Number() const { return m_number; }

    // Lines joined by "\n"; with endEach every line, the last included, ends with "\n".
    std::string Text(bool endEach = false) const;

private:
    std::vector<std::string> m_lines;
    int m_number = 0;
};

// One file's block: "\n", a rule, "[<base><suffix>]\n" and the column text.
std::string FileBlock(const std::string& base, std::string_view suffix, const std::string& columns);

// The header lines of a profile list: "Header...", the date and time, with counters the burst and ensemble
// counters, the sensors and the numbers of beams and cells.
ColumnList& ProfileHeader(ColumnList& l, bool counters);

// Velocity, amplitude or correlation cells of one beam: with counters the burst and ensemble counters first;
// cells 0 and 1 or 1 and 2, the dots and cell n; endLine ends the last line.
std::string BeamCells(const char* quantity, const char* beamWord, const char* unit, bool counters, bool fromCellZero,
                      bool endLine);
// The profiler's sensor columns: with distance the distance columns in place of the pressure; otherwise with
// counters the seconds with milliseconds and the counters after them.
std::string ProfilerSen(bool distance, bool counters, bool endLine);
// The three-beam profile list, with the high-resolution columns when asked.
std::string ProfilerDat(bool highResolution);
std::string ProfilerCsv();
std::string WaveParameters();
// An open spectrum list under the frequency line.
std::string WaveSpectrum(std::string_view label, std::string_view unit);
std::string FourierCoefficients();

} // namespace report
