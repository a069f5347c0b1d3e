// The shared column texts of the header reports.
#include "conversion/ColumnLists.h"

#include "conversion/ReportLayout.h"
#include "platform/StrFormat.h"

namespace report {

namespace {

// Builds the numbered column lists that explain the columns of a data file, and wraps a finished
// list in a titled block. A ColumnList keeps its lines in call order and its adding calls return
// the list itself, so a list is written as one chain that ends in Text(). The running number
// belongs to the list: Add, AddPadded and the helpers built on Add raise it, while Raw,
// Unnumbered, Dots and Numbered leave it alone. The functions for whole lists start with a fresh
// ColumnList, except ProfileHeader, which extends the caller's.
constexpr size_t kColumnLabelWidth = 33;

// A 20-character label gets 13 blanks; a label of 33 characters or more comes back unchanged, so a
// unit put after it follows without a gap.
std::string PadLabel(std::string_view label)
{
    std::string s(label);
    // The test also keeps the unsigned subtraction from wrapping round on a long label.
    if (s.size() < kColumnLabelWidth)
        s.append(kColumnLabelWidth - s.size(), ' ');
    return s;
}

} // namespace

ColumnList& ColumnList::Add(std::string_view label, std::string_view unit)
{
    // The number is raised before it is printed, so a new list starts at " 1". From 100 on the
    // field grows to three characters and pushes the label one place right.
    return Numbered(StrPrintf("%2d", ++m_number), label, unit);
}

ColumnList& ColumnList::Numbered(const std::string& number, std::string_view label, std::string_view unit)
{
    std::string line = number + "   ";
    // The label is padded only when a unit follows, so a line without one gets no trailing blanks.
    line += unit.empty() ? std::string(label) : PadLabel(label) + std::string(unit);
    m_lines.push_back(line);
    return *this;
}

ColumnList& ColumnList::AddPadded(std::string_view label)
{
    // Unlike Add without a unit, this keeps the padding blanks at the end of the line.
    m_lines.push_back(StrPrintf("%2d   ", ++m_number) + PadLabel(label));
    return *this;
}

ColumnList& ColumnList::Unnumbered(std::string_view label, std::string_view unit)
{
    // Five blanks stand for the two-character number and its gap of three, so the label lines up
    // with the numbered ones.
    m_lines.push_back("     " + PadLabel(label) + std::string(unit));
    return *this;
}

ColumnList& ColumnList::Dots()
{
    m_lines.push_back("     .");
    m_lines.push_back("     .");
    return *this;
}

ColumnList& ColumnList::Raw(std::string line)
{
    m_lines.push_back(std::move(line));
    return *this;
}

ColumnList& ColumnList::Time(bool milliseconds)
{
    // Six numbers are used whatever the flag says, as it changes only the range text of the
    // second; the columns after the time keep their numbers.
    Add("Month", "(1-12)").Add("Day", "(1-31)").Add("Year").Add("Hour", "(0-23)").Add("Minute", "(0-59)");
    return Add("Second", milliseconds ? "(0-59.999)" : "(0-59)");
}

ColumnList& ColumnList::Beams(std::string_view word, std::string_view unit, int last)
{
    // The word is a view that need not end in a null character, so its length is passed to the
    // format. A last of 0 adds nothing.
    for (int b = 1; b <= last; ++b)
        Add(StrPrintf("%.*s (Beam%d)", static_cast<int>(word.size()), word.data(), b), unit);
    return *this;
}

ColumnList& ColumnList::CoordinateVelocities()
{
    return Add("Velocity (Beam1|X|East)", "(m/s)")
        .Add("Velocity (Beam2|Y|North)", "(m/s)")
        .Add("Velocity (Beam3|Z|Up)", "(m/s)");
}

ColumnList& ColumnList::Attitude(std::string_view unit)
{
    return Add("Heading", unit).Add("Pitch", unit).Add("Roll", unit);
}

// The lines "a" and "b" give "a\nb", or "a\nb\n" with endEach. An empty list gives an empty text
// in both cases.
std::string ColumnList::Text(bool endEach) const
{
    std::string text;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        if (i > 0)
            text += '\n';
        text += m_lines[i];
    }
    if (endEach && !m_lines.empty())
        text += '\n';
    return text;
}

// The columns are taken over as they are. If they end without a line break, the "\n" that opens
// the next block ends their last line; if they end with one, it leaves a blank line between the
// blocks.
std::string FileBlock(const std::string& base, std::string_view suffix, const std::string& columns)
{
    // Appended piece by piece: "\n" + Rule() draws a false -Wrestrict from GCC 12 at -O3.
    std::string text = "\n";
    text += Rule();
    text += '[';
    text += base;
    text.append(suffix);
    text += "]\n" + columns;
    return text;
}

// Used on an empty list, this takes the numbers 1 to 19, or 1 to 21 with the two counters.
ColumnList& ProfileHeader(ColumnList& l, bool counters)
{
    l.Raw("Header...").Time();
    if (counters)
        l.Add("Burst counter").Add("Ensemble counter");
    l.Add("Error code").Add("Status code").Add("Battery voltage", "(V)").Add("Soundspeed", "(m/s)");
    l.Attitude().Add("Pressure", "(dbar)").Add("Temperature", "(degrees C)").Add("Analog input 1");
    return l.Add("Analog input 2").Add("Number of beams").Add("Number of cells");
}

std::string BeamCells(const char* quantity, const char* beamWord, const char* unit, bool counters, bool fromCellZero,
                      bool endLine)
{
    auto label = [&](const char* cell) { return StrPrintf("%s Cell %s (%s)", quantity, cell, beamWord); };
    ColumnList l;
    if (counters)
        l.Add("Burst counter").Add("Ensemble counter");
    // The first two cells take the numbers 1 and 2, or 3 and 4 after the counters, whether the
    // cell names start from 0 or from 1.
    l.Add(label(fromCellZero ? "0" : "1"), unit).Add(label(fromCellZero ? "1" : "2"), unit).Dots();
    // The blank in " n" keeps the two-character width of the number field.
    l.Numbered(" n", label("n"), unit);
    return l.Text(endLine);
}

std::string ProfilerSen(bool distance, bool counters, bool endLine)
{
    ColumnList l;
    // The distance form ignores counters: it has no counter lines and its seconds are whole.
    if (distance) {
        l.Time().Add("Error code").Add("Status code").Add("Battery voltage", "(V)").Add("Soundspeed", "(m/s)");
        l.Attitude().Add("Distance", "(m)").Add("Distance Quality", "(counts)");
    } else {
        l.Time(counters);
        if (counters)
            l.Add("Burst counter").Add("Ensemble counter");
        l.Add("Error code").Add("Status code").Add("Battery voltage", "(V)").Add("Soundspeed", "(m/s)");
        l.Attitude().Add("Pressure", "(dbar)");
    }
    l.Add("Temperature", "(degrees C)").Add("Analog input 1").Add("Analog input 2");
    return l.Text(endLine);
}

std::string ProfilerDat(bool highResolution)
{
    ColumnList l;
    ProfileHeader(l, highResolution).Raw("").Raw("Velocity profile...");
    // The cell part: a blank, the number in a left-justified field of 4, the label.
    int n = 0;
    // Raw leaves the list's own number alone, so the cell part counts in n and starts again from 1
    // after the header lines.
    auto cell = [&](std::string_view label, std::string_view unit = {}) {
        std::string line = StrPrintf(" %-4d", ++n);
        line += unit.empty() ? std::string(label) : PadLabel(label) + std::string(unit);
        l.Raw(line);
    };
    cell("Cell number");
    cell("Cell position", "(m)");
    cell("Velocity (Beam1|X|East)", "(m/s)");
    cell("Velocity (Beam2|Y|North)", "(m/s)");
    cell("Velocity (Beam3|Z|Up)", "(m/s)");
    for (int b = 1; b <= 3; ++b)
        cell(StrPrintf("Amplitude (Beam%d)", b), "(counts)");
    if (highResolution)
        for (int b = 1; b <= 3; ++b)
            cell(StrPrintf("Correlation (Beam%d)", b), "(%)");
    cell("Speed", "(m/s)");
    cell("Direction", "(degrees)");
    if (highResolution)
        for (int i = 0; i < 6; ++i)
            cell("Spare");
    l.Raw(" ...repeated for all cells in profile.");
    return l.Text();
}

std::string ProfilerCsv()
{
    ColumnList l;
    l.AddPadded("DateTime").Add("Battery voltage", "(V)").Attitude().Add("Pressure", "(dbar)");
    l.Add("Temperature", "(degrees C)").Add("Analog input 1").Add("Analog input 2");
    l.Add("Speed cell 1", "(m/s)").Add("Direction cell 1", "(degrees)");
    // The fixed "10-11" are the numbers that the speed and direction lines get above, after nine
    // earlier columns. Adding or removing a column before them means changing this text too.
    l.Raw("10-11 repeated for all cells in profile.");
    return l.Text();
}

std::string WaveParameters()
{
    ColumnList l;
    l.Time().Add("Spectrum type", "(0-Pressure, 1-Velocity, 3-AST)");
    l.Add("Significant height (Hm0)", "(m)").Add("Mean 1/3 height (H3)", "(m)").Add("Mean 1/10 height (H10)", "(m)");
    l.Add("Maximum height (Hmax)", "(m)").Add("Mean Height (Hmean)", "(m)").Add("Mean  period (Tm02)", "(s)");
    l.Add("Peak period (Tp)", "(s)").Add("Mean zerocrossing period (Tz)", "(s)").Add("Mean 1/3 Period (T3)", "(s)");
    l.Add("Mean 1/10 Period (T10)", "(s)").Add("Maximum Period (Tmax)", "(s)").Add("Peak direction (DirTp)", "(deg)");
    l.Add("Directional spread (SprTp)", "(deg)").Add("Mean direction (Mdir)", "(deg)").Add("Unidirectivity index");
    l.Add("Mean Pressure", "(dbar)").Add("Mean AST distance", "(m)").Add("Mean AST distance (Ice)", "(m)");
    l.Add("No Detects").Add("Bad Detects").Add("Number of Zero-Crossings").Add("Current speed (wave cell)", "(m/s)");
    l.Add("Current direction (wave cell)", "(degrees)").Add("Error Code");
    return l.Text();
}

std::string WaveSpectrum(std::string_view label, std::string_view unit)
{
    ColumnList l;
    // The frequency line takes no number, so the two spectrum lines below it are 1 and 2.
    l.Unnumbered("Frequency Vector", "(Hz)").Add(label, unit).Add(label, unit);
    l.Dots().Numbered(" n", label, unit);
    return l.Text();
}

std::string FourierCoefficients()
{
    ColumnList l;
    l.Raw("Fourier Coefficients:");
    for (const char* burst : {"1", "n"}) {
        for (const char* c : {"A1", "B1", "A2", "B2"})
            l.Raw(StrPrintf(" Burst %s  %s [rows = # frequencies]", burst, c));
        // The dots stand only between the first burst and the last, so they follow burst "1" and
        // not burst "n".
        if (burst[0] == '1')
            l.Raw("       .").Raw("       .");
    }
    return l.Text();
}

} // namespace report
