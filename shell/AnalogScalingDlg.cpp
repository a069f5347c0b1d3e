/*
 * Copies the scaling values of two analog inputs into one set of dialog members and back, and
 * converts single number fields between text and double. After Load, ReadNumber and FormatNumber
 * reach the members by control id through one table. The inputs change only in Store, so a dialog
 * dropped before it leaves them as they were.
 */
#include "shell/AnalogScalingDlg.h"

#include "shell/SettingsPages.h"

// The header fixes the size at 10: with fewer rows the rest would hold id 0 and a null member
// pointer, and with more it would not compile.
const std::array<CAnalogScalingDlg::NumberField, 10> CAnalogScalingDlg::kNumberFields = {{
    {IDC_VOLT_MIN1, &CAnalogScalingDlg::m_VoltMin1},
    {IDC_VOLT_MIN2, &CAnalogScalingDlg::m_VoltMin2},
    {IDC_VOLT_MAX1, &CAnalogScalingDlg::m_VoltMax1},
    {IDC_VOLT_MAX2, &CAnalogScalingDlg::m_VoltMax2},
    {IDC_UNIT_MIN1, &CAnalogScalingDlg::m_UnitMin1},
    {IDC_UNIT_MIN2, &CAnalogScalingDlg::m_UnitMin2},
    {IDC_UNIT_MAX1, &CAnalogScalingDlg::m_UnitMax1},
    {IDC_UNIT_MAX2, &CAnalogScalingDlg::m_UnitMax2},
    {IDC_OFFSET1, &CAnalogScalingDlg::m_Offset1},
    {IDC_OFFSET2, &CAnalogScalingDlg::m_Offset2},
}};

const std::array<CAnalogScalingDlg::TextField, 4> CAnalogScalingDlg::kTextFields = {{
    {IDC_UNITS1, &CAnalogScalingDlg::m_Units1},
    {IDC_UNITS2, &CAnalogScalingDlg::m_Units2},
    {IDC_LABEL1, &CAnalogScalingDlg::m_Label1},
    {IDC_LABEL2, &CAnalogScalingDlg::m_Label2},
}};

void CAnalogScalingDlg::Load(const CAnalogInput& input1, const CAnalogInput& input2)
{
    m_Conversion1 = input1.m_Conversion;
    m_VoltMin1 = input1.m_VoltMin;
    m_VoltMax1 = input1.m_VoltMax;
    m_UnitMin1 = input1.m_UnitMin;
    m_UnitMax1 = input1.m_UnitMax;
    m_Offset1 = input1.m_Offset;
    m_Conversion2 = input2.m_Conversion;
    m_VoltMin2 = input2.m_VoltMin;
    m_VoltMax2 = input2.m_VoltMax;
    m_UnitMin2 = input2.m_UnitMin;
    m_UnitMax2 = input2.m_UnitMax;
    m_Offset2 = input2.m_Offset;
}

void CAnalogScalingDlg::Store(CAnalogInput& input1, CAnalogInput& input2) const
{
    input1.SetScaling(m_Conversion1, m_VoltMin1, m_VoltMax1, m_UnitMin1, m_UnitMax1, m_Offset1);
    input2.SetScaling(m_Conversion2, m_VoltMin2, m_VoltMax2, m_UnitMin2, m_UnitMax2, m_Offset2);
}

bool CAnalogScalingDlg::ReadNumber(int id, const std::string& text)
{
    for (const NumberField& f : kNumberFields) {
        if (f.id != id)
            continue;
        // Parsed into a local, so refused text never reaches the member.
        double v = 0;
        if (!ParseDoubleField(text, v))
            return false;
        this->*f.member = v;
        return true;
    }
    // An id outside the table gives the same false as refused text.
    return false;
}

std::string CAnalogScalingDlg::FormatNumber(int id) const
{
    for (const NumberField& f : kNumberFields)
        if (f.id == id)
            return FormatDoubleField(this->*f.member);
    return {};
}
