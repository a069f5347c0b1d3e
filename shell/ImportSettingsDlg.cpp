/*
 * Moves the four warning levels between the dialog's texts and the members through one table:
 * reading and formatting both find a field by its control id and reach its value through a member
 * pointer.
 */
#include "shell/ImportSettingsDlg.h"

#include "shell/SettingsPages.h"

const std::array<CImportSettingsDlg::Field, 4> CImportSettingsDlg::kFields = {{
    {IDC_CHECKSUM_ERRORS, "&Checksum errors", true, &CImportSettingsDlg::m_nChecksumErrors},
    {IDC_SYNC_ERRORS, "&Out of synch errors", true, &CImportSettingsDlg::m_nSyncErrors},
    {IDC_TIME_GAP_ERRORS, "&Time gap errors", true, &CImportSettingsDlg::m_nTimeGapErrors},
    {IDC_SNR_ERRORS, "&SNR threshold errors", false, &CImportSettingsDlg::m_nSnrErrors},
}};

bool CImportSettingsDlg::ReadField(int id, const std::string& text)
{
    for (const Field& f : kFields) {
        if (f.id != id)
            continue;
        // Parsing goes into a local, so a refused text never touches the member.
        int value = 0;
        if (!ParseIntField(text, value))
            return false;
        this->*f.member = value;
        return true;
    }
    return false;
}

std::string CImportSettingsDlg::FormatField(int id) const
{
    for (const Field& f : kFields)
        if (f.id == id)
            return std::to_string(this->*f.member);
    return {};
}
