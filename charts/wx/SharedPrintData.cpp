/*
 * Hands out one function-local wxPrintData, created on the first call.
 */
#include "charts/wx/SharedPrintData.h"

wxPrintData& SharedPrintData()
{
    static wxPrintData data;
    return data;
}
