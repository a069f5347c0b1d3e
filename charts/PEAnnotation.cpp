/*
 * Keeps line marks in a list and mirrors them into the chart's parallel annotation arrays. The
 * list is the master copy: adding or removing a mark changes it first, and CAnnotations::Apply
 * then empties the arrays of its orientation and writes each mark at its place in the list.
 * Colours can come from a palette whose use counters Add raises and RemoveAt lowers.
 */
#include "charts/PEAnnotation.h"

#include "platform/Archive.h"

using namespace chartprop;

namespace {

// Property numbers of five parallel arrays: element i of each belongs to the same mark.
struct MarkArrays {
    int text, colour, lineType, show, position;
};
constexpr MarkArrays kHorizontal{kHText, kHColour, kHType, kHShow, kHPos};
constexpr MarkArrays kVertical{kVText, kVColour, kVType, kVShow, kVPos};

// Any orientation other than 1 counts as vertical, the default 0 included.
const MarkArrays& ArraysOf(int orientation) { return orientation == 1 ? kHorizontal : kVertical; }

}  // namespace

// Maroon, green, olive, navy, purple, teal, money green, sky blue, cream, red, lime, yellow,
// blue, fuchsia, aqua, money green.
const std::array<int, 16> CAnnotations::kPalette = {
    static_cast<int>(0xFF000080u), static_cast<int>(0xFF008000u), static_cast<int>(0xFF008080u),
    static_cast<int>(0xFF800000u), static_cast<int>(0xFF800080u), static_cast<int>(0xFF808000u),
    static_cast<int>(0xFFC0DCC0u), static_cast<int>(0xFFF0CAA6u), static_cast<int>(0xFFF0FBFFu),
    static_cast<int>(0xFF0000FFu), static_cast<int>(0xFF00FF00u), static_cast<int>(0xFF00FFFFu),
    static_cast<int>(0xFFFF0000u), static_cast<int>(0xFFFF00FFu), static_cast<int>(0xFFFFFF00u),
    static_cast<int>(0xFFC0DCC0u),
};

// ---- CPEAnnotation ----

void CPEAnnotation::Init(HCHART chart, int index, int orientation)
{
    m_hChart = chart;
    m_nIndex = index;
    m_nOrientation = orientation;
}

void CPEAnnotation::Set(const std::string& text, int colour, int lineType, int, double position, int tag)
{
    m_strText = text;
    m_nColour = colour;
    m_nLineType = lineType;
    m_dPosition = position;
    m_nTag = tag;
    m_nShow = 1;
}

void CPEAnnotation::Apply(int index)
{
    // The index is stored as well as used, so a mark learns its new place after one before it was
    // removed.
    m_nIndex = index;
    const MarkArrays& a = ArraysOf(m_nOrientation);
    ChartSetElement(m_hChart, a.text, index, m_strText.c_str());
    ChartSetElement(m_hChart, a.colour, index, &m_nColour);
    ChartSetElement(m_hChart, a.lineType, index, &m_nLineType);
    ChartSetElement(m_hChart, a.show, index, &m_nShow);
    ChartSetElement(m_hChart, a.position, index, &m_dPosition);
}

void CPEAnnotation::Serialize(CArchive& ar)
{
    // The chart handle is not written. A mark that was read needs SetChart or Init before Apply.
    if (ar.IsStoring()) {
        ar << int32_t{m_nIndex} << int32_t{m_nOrientation} << m_strText << int32_t{m_nColour}
           << int32_t{m_nLineType} << int32_t{m_nShow} << m_dPosition << int32_t{m_nTag};
        return;
    }
    ar >> m_nIndex >> m_nOrientation >> m_strText >> m_nColour >> m_nLineType >> m_nShow >> m_dPosition >> m_nTag;
}

// ---- CAnnotations ----

void CAnnotations::Attach(HCHART chart, int orientation)
{
    m_hChart = chart;
    m_nOrientation = orientation;
    for (CPEAnnotation& m : m_marks) m.SetChart(chart);
}

int CAnnotations::Add(const std::string& text, double position, int tag, int lineType, int colour)
{
    // Tested before a colour is picked, so a refused mark leaves the use counters alone.
    if (GetCount() >= kMaxMarks) return -1;
    CPEAnnotation mark;
    mark.Init(m_hChart, GetCount(), m_nOrientation);
    if (colour == kLeastUsedColour) {
        // The least-used palette entry; a counter below 0 is never picked. With every counter
        // below 0 the first palette colour is used and no counter changes.
        int best = -1;
        // The strict comparison gives ties to the lowest index: with counters 1, 0, 0 and so on,
        // entry 1 is picked and its counter becomes 1.
        for (int i = 0; i < 16; ++i)
            if (m_useCounts[i] >= 0 && (best < 0 || m_useCounts[i] < m_useCounts[best])) best = i;
        if (best >= 0) {
            ++m_useCounts[best];
            colour = m_palette[best];
        } else {
            colour = m_palette[0];
        }
    }
    mark.Set(text, colour, lineType, 0, position, tag);
    m_marks.push_back(mark);
    Apply();
    return GetCount();
}

int CAnnotations::RemoveAt(int i)
{
    if (i < 0 || i >= GetCount()) return -1;
    auto it = std::next(m_marks.begin(), i);
    // Reads the colour through the iterator, so it has to run before the erase.
    for (int k = 0; k < 16; ++k)
        if (m_palette[k] == it->m_nColour) {
            --m_useCounts[k];
            break;
        }
    m_marks.erase(it);
    Apply();
    return GetCount();
}

void CAnnotations::RemoveAll()
{
    if (m_marks.empty()) return;
    m_marks.clear();
    m_useCounts.fill(0);
    Apply();
}

CPEAnnotation* CAnnotations::GetAt(int i)
{
    if (i < 0 || i >= GetCount()) return nullptr;
    // The marks live in a std::list, so this pointer stays valid while others are added or
    // removed, until its own mark goes.
    return &*std::next(m_marks.begin(), i);
}

int CAnnotations::GetColor(int i)
{
    CPEAnnotation* m = GetAt(i);
    return m ? m->m_nColour : -1;
}

int CAnnotations::GetTag(int i)
{
    CPEAnnotation* m = GetAt(i);
    return m ? m->m_nTag : -1;
}

void CAnnotations::Apply()
{
    // The arrays are emptied first because the loop writes only as many elements as there are
    // marks: going from five to four would otherwise leave the old fifth in the chart.
    const MarkArrays& a = ArraysOf(m_nOrientation);
    ChartSetArray(m_hChart, a.text, nullptr, 0);
    ChartSetArray(m_hChart, a.text, nullptr, 0);
    ChartSetArray(m_hChart, a.colour, nullptr, 0);
    ChartSetArray(m_hChart, a.lineType, nullptr, 0);
    ChartSetArray(m_hChart, a.show, nullptr, 0);
    ChartSetArray(m_hChart, a.position, nullptr, 0);
    int i = 0;
    for (CPEAnnotation& m : m_marks) m.Apply(i++);
}
