// CQlFile::WriteProcessedEnsemble: an XB3RP ensemble, decoded into the converter's current and
// sensor records, written through their formatters to the files that are open.
#include "conversion/QlFile.h"

#include "platform/StrFormat.h"

#include <algorithm>

// Sends one decoded ensemble to the files that the option bits select, and marks each group as
// written. m_currentData and m_sensorData must already hold the ensemble, since nothing is decoded
// here. The beam count is clamped to between 1 and kMaxBeams before it drives the loops over the
// files per beam.
void CQlFile::WriteProcessedEnsemble(uint32_t options, int burst, int ensemble)
{
    const CAnalogInput* a1 = m_analogInput1;
    const CAnalogInput* a2 = m_analogInput2;
    const BOOL scaled = m_analogScaling ? TRUE : FALSE;
    const int beams = std::clamp(m_beams, 1, kMaxBeams);
    if (options & EXPORT_VELOCITY) {
        for (int b = 0; b < beams; ++b)
            Put(m_velocityFiles[b], m_currentData.FormatVelocityLine(b, burst, ensemble));
        Mark(WRITTEN_V);
    }
    if (options & EXPORT_AMPLITUDE) {
        for (int b = 0; b < beams; ++b)
            Put(m_amplitudeFiles[b], m_currentData.FormatAmplitudeLine(b, burst, ensemble));
        Mark(WRITTEN_A);
    }
    if (options & EXPORT_CORRELATION) {
        for (int b = 0; b < beams; ++b)
            Put(m_correlationFiles[b], m_currentData.FormatCorrelationLine(b, burst, ensemble));
        Mark(WRITTEN_C);
    }
    // Formatted outside the option test because both the sensor file and the head line of the
    // profile data use it.
    const std::string sensor = m_sensorData.FormatSensorLine(a1, a2, scaled, burst, ensemble);
    if (options & EXPORT_SENSORS) {
        Put(m_sensorFile, sensor);
        Mark(WRITTEN_SEN);
    }
    if (options & EXPORT_PROFILE) {
        // Beams and cells as extra columns: 3 beams and 20 cells give " 3  20" and the line end.
        // The loop below puts this in place of each newline, so the counts end the sensor line.
        const std::string tail = StrPrintf("%s%1d%s%3d\n", " ", m_currentData.m_Beams, " ", m_currentData.m_Cells);
        std::string head;
        for (char c : sensor) {
            if (c == '\n')
                head += tail;
            else
                head += c;
        }
        Put(m_dataFile, head);
        Put(m_dataFile, m_currentData.FormatCellRows(burst, ensemble));
        Mark(WRITTEN_DAT);
    }
    if (options & EXPORT_PROFILE_CSV) {
        std::string csv = m_sensorData.FormatCsvLine(m_separator, a1, a2);
        // The newline goes so that the speed and direction text continues on the same line.
        std::erase(csv, '\n');
        FlushCsvLines(); // the profiles' lines queued before go first
        Put(m_csvFile, csv);
        Put(m_csvFile, m_currentData.FormatSpeedDirection(m_separator));
        Mark(WRITTEN_CSV);
    }
    if (options & EXPORT_NMEA) {
        Put(m_nmeaFile, FormatNmeaInfoSentence());
        Put(m_nmeaFile, m_sensorData.FormatNmeaSentence(a1, a2));
        Put(m_nmeaFile, m_currentData.FormatNmeaSentences());
        Mark(WRITTEN_NMEA);
    }
}
