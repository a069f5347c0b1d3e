/*
 * Turns a numeric message id into its text by binary search in a constant table. The order that
 * the search depends on is proved while compiling, so nothing has to be loaded or initialised
 * before the first lookup. Texts are handed out exactly as stored: carriage returns stay in place
 * as line breaks, and printf-style conversions such as %.2lf or %d are not filled in here. Whoever
 * formats such a text must pass arguments that match its conversions in number, type and order.
 */
#include "records/StringTable.h"

#include "records/ConfigMessages.h"

#include <algorithm>
#include <iterator>

namespace {

// The text points to a string literal, which lives as long as the program, so an entry owns
// nothing and the table can be a compile-time constant.
struct StringTableEntry {
    unsigned id;
    const char* text;
};

// Sorted by id (checked at compile time) so that lookup is a binary search.
constexpr StringTableEntry kStringTable[] = {
    {IDS_INVALID_CONFIGURATION, "Invalid configuration!\r\r"},
    {IDS_INCREASE_VELOCITY_RANGE, "Please increase the velocity range\r or reduce the sampling rate."},
    {IDS_LOAD_INCREASED,
     "Please note that the Measurement load\rwas increased to match the sampling rate\rand velocity range."},
    {IDS_BURST_INTERVAL_SHORT, "The burst interval is too short.\r\rPlease increase the interval or\rreduce the "
                               "number of samples\rand/or increase the sampling rate."},
    {IDS_ANALOG_INPUTS_SLOW, "The analog inputs can not\rboth be slow.\r\rPlease change the settings."},
    {IDS_BLANKING_BELOW, "The blanking distance is less than %.2lf m.\r\r"},
    {IDS_VELOCITY_ERRORS, "Please be aware that this setting may give\rerrors in the velocity."},
    {IDS_PROFILING_RANGE_ABOVE, "The profiling range is greater than %.2lf m.\r\r"},
    {IDS_INVALID_BLANKING, "Invalid blanking distance.\r\rValid range is %.2lf - %.1lf m.\r"},
    {IDS_INVALID_CELL_SIZE, "Invalid cell size.\r\rValid range is %.2lf - %.2lf m.\r"},
    {IDS_PROFILE_RANGE_ABOVE, "The profile range is greater than %.1lf m.\r"},
    {IDS_REDUCE_CELLS, "Please reduce the cell size or number of cells."},
    {IDS_INVALID_WAVE_CELL_SIZE, "Invalid wave cell size.\r\rValid range is %.1lf - %.1lf m.\r"},
    {IDS_INVALID_CELL_POSITION, "Invalid cell position.\r\rValid range is %.2lf - %.2lf m.\r"},
    {IDS_CHANGE_SETTING, "Please change the setting."},
    {IDS_PROFILE_INTERVAL_SHORT, "The profile interval is too short."},
    {IDS_ANALOG_INPUTS_WAVE, "The analog inputs can not\rboth be in wave mode.\r\r"},
    {IDS_INTERVAL_TOO_SHORT, "Measurement interval too short or\raveraging interval(s) too long."},
    {IDS_TOO_MANY_PINGS, "Too many pings per beam."},
    {IDS_PULSE_TOO_LONG, "The Transmit pulse is too long."},
    {IDS_DIAG_SAMPLES_MEASUREMENT,
     "The maximum number of diagnostic samples\rwith a measurement interval of %d s\rand an averaging interval "
     "of %d s is %d.\r\rPlease reduce the number of samples\ror disable diagnostics."},
    {IDS_CELL_SIZE_BELOW, "The cell size is less than %.2lf m.\r\r"},
    {IDS_MAX_CELLS, "The maximum number of cells is %d."},
    {IDS_INVALID_CONFIG_LOAD, "Invalid configuration.\r\rPlease reduce the profile range,\rincrease the cell "
                              "size,\rincrease the average interval or\rincrease the measurement load."},
    {IDS_INVALID_CELL_SIZE_MM, "Invalid cell size.\r\rValid range is %d - %d mm.\r"},
    {IDS_MAX_CELLS_PULSE,
     "The maximum number of cells is %d.\r\rPlease reduce the pulse distance or increase the cell size."},
    {IDS_INVALID_CONFIG_AVERAGE, "Invalid configuration.\r\rPlease reduce the average interval\ror the cell size."},
    {IDS_INVALID_CONFIG_EXTENDED,
     "Invalid configuration.\r\rPlease reduce the average interval\ror disable extended velocity range."},
    {IDS_INVALID_CONFIG_RATE, "Invalid configuration.\r\rPlease reduce the profile range,\rincrease the cell "
                              "size,\rreduce the sampling rate or\rincrease the measurement load."},
    {IDS_MODEM_INTERVAL,
     "Please note that the measurement interval will be\rchanged to allow for serial IMM data transfer."},
    {IDS_MODEM_LOW_POWER, "Only use IMM low power mode over short and well qualified cables,\rand over cables "
                          "with thick insulation jackets that minimize losses."},
    {IDS_MAX_RANGE_SCATTERING,
     "Please be aware that the actual max range\rvaries with acoustic scattering conditions.\n"},
    {IDS_WAVE_CELL_POSITION_ABOVE, "The wave cell position is greater than %.2lf m.\r\r"},
    {IDS_RECOMMENDED_VALUES, "The recommended values are %d-%d."},
    {IDS_SERIAL_CT_INTERVAL,
     "Please note that the average interval will be\rchanged to allow for serial CT measurements."},
    {IDS_INVALID_DEPTH, "Invalid depth.\r\rValid range is %.1lf - %.1lf m.\r"},
    {IDS_INVALID_AST_WINDOW_SIZE, "Invalid AST window size.\r\rValid range is %.1lf - %.1lf m.\r"},
    {IDS_INVALID_AST_WINDOW_START, "Invalid AST window start position.\r\rValid range is %.1lf - %.1lf m.\r"},
    {IDS_INVALID_AST_THRESHOLD, "Invalid AST quality threshold.\r\rMinimum setting is %d.\r"},
    {IDS_MIN_AVERAGE_ADAPTIVE_CELL,
     "Please be aware that minimum average interval is %d sec\rto allow adaptive wave cell positioning."},
    {IDS_MIN_AVERAGE_ADAPTIVE_AST,
     "Please be aware that minimum average interval is %d sec\rto allow adaptive AST configuration."},
    {IDS_WAVE_DEPTH_QUALITY,
     "Please be aware that the wave data quality\rmay be degraded at depths above %.1lf m."},
    {IDS_AST_THRESHOLD_VARIES,
     "The appropriate threshold varies with\rsea conditions and instrument tilt angle.\r\r"},
    {IDS_CONTINUOUS_MODE, "Please be aware that when using continuous\rmode the battery and memory "
                          "consumption\rwill increase considerably."},
    {IDS_VELOCITY_RANGE_LOWER,
     "Please be aware that the actual velocity range\ris lower than requested."},
    {IDS_DIAG_SAMPLES_INTERVAL,
     "The maximum number of diagnostic samples\rwith a diagnostics interval of %d s is %d.\r\rPlease reduce the "
     "number of samples\ror increase the interval."},
};

// Must stand below the table it reads. It can run in the compiler because the table and everything
// it calls are constexpr.
constexpr bool IsSortedById()
{
    // Compares each entry with the one before it, hence the start at 1. The test is >= and not >,
    // so a repeated id fails as well: a lookup would only ever find the first of two equal ids.
    for (size_t i = 1; i < std::size(kStringTable); ++i)
        if (kStringTable[i - 1].id >= kStringTable[i].id)
            return false;
    return true;
}
// An entry added in the wrong place, or an id renumbered out of order, stops the build here
// instead of making some lookups miss at run time.
static_assert(IsSortedById(), "string table ids must be unique and ascending");

} // namespace

// The result must be checked, because after a miss out still holds whatever the caller had in it.
// BuildMessage does this and appends a part only when the lookup succeeded.
bool LoadResourceString(unsigned id, std::string& out)
{
    // One past the last entry: both the limit of the search and its answer when every id is
    // smaller than the one wanted.
    const auto* end = std::end(kStringTable);
    // Finds the first entry whose id is not less than the one wanted. The comparison takes the
    // entry first and the bare id second, the order lower_bound calls it in, so no dummy entry has
    // to be built for the search.
    const auto* it = std::lower_bound(std::begin(kStringTable), end, id,
                                      [](const StringTableEntry& e, unsigned key) { return e.id < key; });
    // A miss shows in two ways. An id above the last one gives end, which must be tested first
    // because it cannot be dereferenced. An id in a gap lands on the next larger entry: with ids
    // 10 and 20, a search for 15 stops at 20 and the second test rejects it.
    if (it == end || it->id != id)
        return false;
    // Copies the characters and replaces the old content, so the caller may change its string
    // without touching the table and may use one string for several lookups.
    out = it->text;
    return true;
}
