// The processed current export: the quality-controlled ensembles of the processed file as text.
#include "PelmiraGUIDoc.h"

BOOL CPelmiraGUIDoc::ExportCurrentData(const COleDateTime&, const COleDateTime&, const std::string&, int, int,
                                       uint32_t)
{
    return FALSE;
}
BOOL CPelmiraGUIDoc::OpenExportFiles(const std::string&, uint32_t) { return FALSE; }
void CPelmiraGUIDoc::CloseExportFiles() {}
BOOL CPelmiraGUIDoc::ReadNextEnsemble(const CSystemTime&, const CSystemTime&, CQlDataBuffer&, int) { return FALSE; }
void CPelmiraGUIDoc::InterpolateEnsemble() {}
void CPelmiraGUIDoc::WriteProcessedEnsemble(uint32_t, int, int) {}
std::string CPelmiraGUIDoc::FormatNmeaInfoSentence() { return {}; }
