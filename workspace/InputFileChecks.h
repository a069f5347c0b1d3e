// Checks of the input files that the processing run and the exports share: whether two paths
// name one file (NameSameFile, so a run never writes over its input), why a file could not be
// mapped (InputFileErrorText, platform/InputFile.h, shared with the converter), whether its
// header reads and which kind of data file its records make it.
#pragma once

#include "conversion/ExportNotices.h"
#include "platform/SameFile.h"
#include "platform/StrFormat.h"
#include "platform/WinTypes.h"
#include "processing/CurrentData.h"
#include "records/FileInfo.h"
#include "records/QlDataBuffer.h"
#include "records/RecordFrame.h"
#include "workspace/RecordSetups.h"

#include <cstddef>
#include <string>

// The header a data document reads from the file's start: valid, with streams, and with no
// more cells than an ensemble holds. The shell refuses a file without one when it is opened.
inline bool HasReadableHeader(const BYTE* view, size_t size)
{
    CFileInfo info;
    return info.ReadHeader(view, size) && info.m_Config.m_Cells <= kMaxCurrentCells;
}

// Records only the processing run writes: its quality-controlled current records and the
// distance series of its wave results. A raw instrument file holds none.
inline bool IsRecordOfProcessing(unsigned id)
{
    return id == REC_PROCESSED_CURRENT || id == REC_DIST_SERIES_A || id == REC_DIST_SERIES_B ||
           id == REC_DIST_SERIES_AB;
}

// Whether the records of a mapped data file show a raw instrument file: a wave burst's header or
// samples (a processed file keeps only the results), or current records with no record of the
// processing run. The scan ends at the first record that decides; in a processed file that is
// the second record.
inline bool HoldsRawRecords(const BYTE* view, size_t size)
{
    CQlDataBuffer scanner(view, size);
    bool currents = false;
    for (const BYTE* r = scanner.FindFirstRecord(CQlDataBuffer::ANY_RECORD_ID); r; r = scanner.FindNextRecord()) {
        const unsigned id = r[1];
        if (IsRecordOfProcessing(id))
            return false;
        if (id == REC_WAVE_HEADER || id == REC_WAVE_DATA || id == REC_WAVE_DATA_EXT || id == REC_WAVE_DATA_CELLS)
            return true;
        currents = currents || IsQualityControlledCurrentId(id);
    }
    return currents;
}
