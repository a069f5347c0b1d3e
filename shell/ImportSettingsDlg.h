// The "Data validation" dialog as a plain model: the four warning levels, each an integer
// field; a text that is no integer is refused and the dialog stays open.
#pragma once

#include <array>
#include <string>

class CImportSettingsDlg {
public:
    static constexpr int IDD = 172;
    static constexpr const char* kCaption = "Data validation";
    enum ControlId {
        IDC_CHECKSUM_ERRORS = 1066,
        IDC_SYNC_ERRORS = 1067,
        IDC_SNR_ERRORS = 1068, // hidden, exchanged all the same
        IDC_TIME_GAP_ERRORS = 1069,
    };
    // The fields in the order the dialog shows them, with their labels and members.
    struct Field {
        int id;
        const char* label;
        bool shown;
        int CImportSettingsDlg::*member;
    };
    static const std::array<Field, 4> kFields;

    // Reads one field's text into its member; false (the member unchanged) for a text that
    // is no integer.
    bool ReadField(int id, const std::string& text);
    std::string FormatField(int id) const;

    int m_nChecksumErrors = 0;
    int m_nSyncErrors = 0;
    int m_nSnrErrors = 0;
    int m_nTimeGapErrors = 0;
};
