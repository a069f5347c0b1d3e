// The processed wave export: the wave results of the processed file as text.
#include "PelmiraGUIDoc.h"

BOOL CPelmiraGUIDoc::ExportWaveData(const COleDateTime&, const COleDateTime&, const std::string&, int, uint32_t)
{
    return FALSE;
}
BOOL CPelmiraGUIDoc::ReadNextWaveBurst(const CSystemTime&, const CSystemTime&, CQlDataBuffer&) { return FALSE; }
BOOL CPelmiraGUIDoc::PrepareWaveSpectra() { return TRUE; }
