// The "Analog Inputs" dialog as a plain model: the values of both inputs' scalings, the
// conversion choices, and the text fields' reading with the data exchange's refusals. The
// wx dialog shows the controls of the table below and hands their texts to this model.
#pragma once

#include "processing/AnalogInput.h"

#include <array>
#include <cstdint>
#include <string>

class CAnalogScalingDlg {
public:
    static constexpr int IDD = 286;
    static constexpr const char* kCaption = "Analog Inputs";
    static constexpr std::array<const char*, 2> kConversionNames = {"NONE", "DO% sat -> mg/l (ppm)"};
    static constexpr const char* kFormulaText =
        "Scaling and conversion to Engineering Units:\r    valueE = ( ( ( maxE - minE )  /  ( maxS - minS ) )  *  "
        "( valueS - minS ) ) + minE + offsetE\r    valueC = conversion ( valueE ) + offset";
    enum ControlId {
        IDC_VOLT_MIN1 = 1511, IDC_VOLT_MIN2 = 1512, IDC_VOLT_MAX1 = 1513, IDC_VOLT_MAX2 = 1514,
        IDC_UNIT_MIN1 = 1505, IDC_UNIT_MIN2 = 1228, IDC_UNIT_MAX1 = 1128, IDC_UNIT_MAX2 = 1131,
        IDC_UNITS1 = 1140, IDC_UNITS2 = 1142, IDC_CONVERSION1 = 1515, IDC_CONVERSION2 = 1516,
        IDC_OFFSET1 = 1224, IDC_OFFSET2 = 1227, IDC_LABEL1 = 1134, IDC_LABEL2 = 1137,
    };
    // The number fields in the order the data exchange reads them, with their members.
    struct NumberField {
        int id;
        double CAnalogScalingDlg::*member;
    };
    static const std::array<NumberField, 10> kNumberFields;
    struct TextField {
        int id;
        std::string CAnalogScalingDlg::*member;
    };
    static const std::array<TextField, 4> kTextFields;

    // The caller's two inputs into the members (before the dialog shows).
    void Load(const CAnalogInput& input1, const CAnalogInput& input2);
    // The members back into the two inputs after OK, through SetScaling.
    void Store(CAnalogInput& input1, CAnalogInput& input2) const;

    // Reads one number field's text into its member; false (and the member unchanged) when
    // the text is no finite number.
    bool ReadNumber(int id, const std::string& text);
    std::string FormatNumber(int id) const;

    std::string m_Label1, m_Label2, m_Units1, m_Units2;
    double m_VoltMin1 = 0, m_VoltMax1 = 0, m_VoltMin2 = 0, m_VoltMax2 = 0;
    double m_UnitMin1 = 0, m_UnitMax1 = 0, m_UnitMin2 = 0, m_UnitMax2 = 0;
    double m_Offset1 = 0, m_Offset2 = 0;
    int32_t m_Conversion1 = 0, m_Conversion2 = 0; // combo selections; -1: nothing selected
};
