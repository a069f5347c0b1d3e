/*
 * Checks the typed cell number against the spin range and turns the chosen cell into a distance. A
 * spin click arms a flag that the next edit change uses up.
 */
#include "charts/DepthCellDlg.h"

#include "platform/StrFormat.h"

#include <cerrno>
#include <cstdlib>

std::string CDepthCellDlg::CheckCellNumber(int number) const
{
    if (number >= SpinMin() && number <= SpinMax())
        return {};
    return StrPrintf("Please enter an integer between %d and %d.", SpinMin(), SpinMax());
}

std::string CDepthCellDlg::CheckCellText(const std::string& text, int& number) const
{
    const size_t b = text.find_first_not_of(" \t");
    const size_t e = text.find_last_not_of(" \t");
    if (b != std::string::npos) {
        const std::string core = text.substr(b, e - b + 1);
        char* end = nullptr;
        errno = 0;
        const long v = std::strtol(core.c_str(), &end, 10);
        // Requiring the parse to reach the end rejects "12a"; number is written only on success.
        if (end == core.c_str() + core.size() && errno != ERANGE && v >= SpinMin() && v <= SpinMax()) {
            number = static_cast<int>(v);
            return {};
        }
    }
    // One below the minimum is out of range, so this yields the error message.
    return CheckCellNumber(SpinMin() - 1);
}

void CDepthCellDlg::ComputeDistance()
{
    // Cell 5 of size 2 with blanking 1 gives 11, or 39 under a reference depth of 50.
    const double x = m_nCellNumber * m_dCellSize + m_dBlanking;
    m_dDistance = m_dRefDepth > 0.0 ? m_dRefDepth - x : x;
}

bool CDepthCellDlg::OnCellChanged()
{
    if (!m_bSpinMoved)
        return false;
    m_bSpinMoved = false;
    ComputeDistance();
    return true;
}
