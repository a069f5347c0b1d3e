// The export entry: the dialogs' defaults, the export run and the raw export.
#include "PelmiraGUIDoc.h"

void CPelmiraGUIDoc::ExportRawData(IExportDialogRunner&) {}
void CPelmiraGUIDoc::ExportProcessedData(IExportDialogRunner&) {}

BOOL CPelmiraGUIDoc::ExportData(const COleDateTime&, const COleDateTime&, const std::string&, int, int, int, int,
                                const std::string&, uint32_t, BOOL, BOOL)
{
    return FALSE;
}

BOOL CPelmiraGUIDoc::ExportRawFile(const COleDateTime&, const COleDateTime&, const std::string&, int, int, int, int,
                                   const std::string&, uint32_t)
{
    return FALSE;
}
