// Line marks of a chart (CPEAnnotation) and a list of them with a colour palette (CAnnotations).
#pragma once

#include "platform/Object.h"
#include "platform/chart/ChartEngine.h"

#include <array>
#include <list>
#include <string>

class CArchive;

// A horizontal line at a Y value (orientation 1) or a vertical line at an X value.
class CPEAnnotation : public CObject {
public:
    const char* GetRuntimeClassName() const override { return "CPEAnnotation"; }
    void Serialize(CArchive& ar) override;

    void Init(HCHART chart, int index, int orientation);
    // Also shows the mark; the fourth value is not used.
    void Set(const std::string& text, int colour, int lineType, int unused, double position, int tag);
    void SetChart(HCHART chart) { m_hChart = chart; }
    void Apply(int index);

    HCHART m_hChart = nullptr;
    int m_nIndex = 0;
    int m_nOrientation = 0;
    std::string m_strText = "Annotation";
    int m_nColour = -1;
    int m_nTag = 0;
    int m_nLineType = 0;
    int m_nShow = 1;
    double m_dPosition = 0.0;
};

// Up to 16 marks of one orientation with the palette that colour 16 picks from.
class CAnnotations {
public:
    static constexpr int kMaxMarks = 16;
    static constexpr int kLeastUsedColour = 16;
    static const std::array<int, 16> kPalette;

    virtual ~CAnnotations() = default;

    void Attach(HCHART chart, int orientation);
    // The new number of marks, or -1 at 16 marks.
    int Add(const std::string& text, double position, int tag, int lineType, int colour);
    // The new number of marks, or -1 when i is not below the count.
    int RemoveAt(int i);
    void RemoveAll();
    int GetCount() const { return static_cast<int>(m_marks.size()); }
    CPEAnnotation* GetAt(int i);
    int GetColor(int i);
    int GetTag(int i);
    void Apply();

    HCHART m_hChart = nullptr;
    int m_nOrientation = 0;
    std::array<int, 16> m_useCounts{};
    std::array<int, 16> m_palette = kPalette;
    std::list<CPEAnnotation> m_marks;
};
