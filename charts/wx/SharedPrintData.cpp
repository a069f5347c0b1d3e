#include "SharedPrintData.h"

wxPrintData& SharedPrintData()
{
    static wxPrintData data;
    return data;
}
