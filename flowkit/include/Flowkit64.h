/* Flowkit64: the current-quality library's C interface.
 *
 * The library quality-controls one current ensemble at a time against the instrument geometry set
 * last by QLSetCurrentDataInfo (one static state; not for use from two threads at once). The caller
 * owns every record below and passes it by pointer; the library never keeps a pointer after a call
 * returns. All records are packed (byte alignment) and little-endian; their sizes and offsets are the
 * binary interface between the program and the library and are checked at compile time at the end of
 * this header. Beams are numbered 1..4 (array index 0..3), cells 1..128 (index 0..127); cell c has
 * the range blanking + c x cell size along the beam.
 *
 * The header compiles as C11 and C++.
 *
 * Outputs. Every QLCurrentQuality call writes every byte of both output records (a NULL output is
 * skipped). For the beams and cells in use:
 *   plane 1        the input velocity (counts); for earth velocities, as the coordinate-system
 *                  settings below make them;
 *   plane 2        the signal-to-noise ratio (amplitude - noise of the beam) x 0.43 dB, clamped at 0;
 *                  -9 for a beam left out by the beam selection;
 *   plane 3, per-cell results 1 to 3: -9 (no value);
 *   beam flag      the FLOWKIT_FLAG_* bits of the rules that flagged this beam and cell;
 *   cell flag      the OR of the beam flags over the beams in use;
 *   per-cell result 4: FLOWKIT_CELL_REJECTED (1) when the cell flag is non-zero, else
 *                  FLOWKIT_CELL_ACCEPTED (3).
 * The other slots are filled too: a beam above the configured count has the beam flag
 * FLOWKIT_FLAG_BEAM_OUT_OF_USE and -9 in its planes; a cell above the configured count has that flag
 * on every beam and as its cell flag, -9 in every float and result 4 of 1; the 128 reserved bytes are
 * 0. Before any set-up, after a set-up with beams outside 1..4 or cells outside 1..128, or with a
 * NULL parameter or ensemble record, every slot is filled that way: all 128 cells rejected.
 *
 * Beams in use: beams 1..beams of the data info; when beamSelection is non-zero, only those whose bit
 * (0x1 = beam 1 .. 0x8 = beam 4) is set in beamMask. A configured beam left out gets the beam flag
 * FLOWKIT_FLAG_BEAM_OUT_OF_USE at every cell and an SNR of -9; that flag does not reach the cell flag,
 * so leaving a beam out rejects nothing by itself. With no beam in use every cell in use is rejected
 * with the cell flag FLOWKIT_FLAG_BEAM_OUT_OF_USE.
 *
 * Rules, each applied only when its switch byte is non-zero, over the beams in use, in this order.
 * "Mean" is the plain mean over the beams in use of the cell; a cell-wide rule sets its bit on every
 * beam in use of the cell. Comparisons are strict; a NaN threshold, factor or input flags nothing.
 *   low SNR (lowSnrOn, bit 2): the mean plane-2 SNR of the cell below lowSnrThreshold (dB).
 *   correlation (correlationCheckOn, bit 16): the mean correlation of the cell below
 *       correlationThreshold (%); skipped for the whole ensemble when every correlation of the beams
 *       in use and cells in use is 0 (an instrument that reports none).
 *   side lobe (sideLobeOn, bit 1): the vertical range of cell c, (blanking + c x cell size) x
 *       cos(beam angle), above the limit. surfaceBottom 1 (bottom): sideLobeFactor2 x the vertical
 *       range of the cell of highest mean amplitude (the first such cell on a tie); any other value
 *       (surface): sideLobeFactor1 x the ensemble's pressure in dbar taken as metres.
 *   echo spike (echoSpikeOn, bit 4), per beam: an amplitude above the mean of its two neighbouring
 *       cells by more than echoSpikeThreshold / 0.43 counts; the first and last cell in use have one
 *       neighbour and are not tested.
 *   velocity variation (velocityVariationOn, bit 8), per beam: over the cells no earlier rule flagged
 *       on any beam in use, the median (the mean of the middle two for an even count) and the
 *       standard deviation (population form, around the mean) of the beam's velocities; a cell of
 *       that set whose |velocity - median| is above velocityVariationFactor x the standard deviation
 *       is flagged. Fewer than 3 such cells: nothing is flagged.
 * The rules read the velocities as recorded: the coordinate-system settings change plane 1 only,
 * never a flag.
 *
 * Coordinate-system settings. They apply to earth velocities (coordSystem FLOWKIT_COORD_ENU: per
 * cell the components east, north, up and, with four beams, a second up), which the instrument
 * formed with the ensemble's heading, pitch and roll. Velocities in beam or XYZ coordinates carry
 * no direction and stay as recorded: whoever turns them into earth velocities applies the same two
 * settings there (heading + compass offset; pitch and roll, or 0 and 0 without tilt compensation).
 *   compass offset (compassOffset in degrees, applied only while compassOffsetInUse is non-zero):
 *       the heading the earth velocities rest on becomes heading + offset; east and north are
 *       turned about the vertical, so that every current direction grows by the offset:
 *       east' = east cos(offset) + north sin(offset), north' = north cos(offset) - east sin(offset).
 *   remove tilt (removeTilt non-zero, the default): the velocities keep the instrument's
 *       compensation for pitch and roll. Zero: the tilt is taken out of them: (east, north, up) are
 *       turned back to the instrument's axes with the recorded heading, pitch and roll, and to the
 *       earth again with the heading (plus the offset) alone, pitch and roll taken as 0. With the
 *       heading matrix H(h) = [c s 0; -s c 0; 0 0 1], c and s of h - 90 degrees, and the tilt matrix
 *       T(p, r) = [cos p, -sin p sin r, -cos r sin p; 0, cos r, -sin r; sin p, sin r cos p,
 *       cos r cos p] (earth = H(h) T(p, r) instrument), the result is H(h + offset) T^t H(h)^t.
 *       The orientation (up or down) does not change this turn. Nothing changes while pitch and
 *       roll are both 0.
 *   With two beams the up is taken as 0 and only east and north are stored; a second up changes
 *   as the first does; one beam is left as it is. Turned values are rounded to the nearest count
 *   and held within -32768..32767. With the offset not in use and tilt compensation kept (or no
 *   tilt), plane 1 is the recorded velocity bit for bit.
 *
 * Not read by the rules: the data info's head frequency, kind and matrix; the ensemble's error
 * word, analog input, battery, sound speed, temperature and orientation.
 *
 * Return values (informative): QLSetCurrentDataInfo gives 0 when the geometry is usable, -1 when it is
 * not (stored anyway, so later calls reject every cell) or the record is NULL (set-up cleared).
 * QLCurrentQuality gives the number of rejected cells in use, or -1 when the rules did not run.
 */
#ifndef FLOWKIT64_H
#define FLOWKIT64_H

#include <stddef.h>
#include <stdint.h>

#if defined(FLOWKIT64_BUILDING)
#define FLOWKIT_API __attribute__((visibility("default")))
#else
#define FLOWKIT_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Constants ------------------------------------------------------------------------------ */

#define FLOWKIT_MAX_BEAMS 4
#define FLOWKIT_MAX_CELLS 128

/* The missing-value marker of every float result. */
#define FLOWKIT_MISSING (-9.0f)

/* Decibels per amplitude count. */
#define FLOWKIT_DB_PER_COUNT 0.43

/* Flag bits of the beam and cell flags. */
#define FLOWKIT_FLAG_SIDE_LOBE 1
#define FLOWKIT_FLAG_LOW_SNR 2
#define FLOWKIT_FLAG_ECHO_SPIKE 4
#define FLOWKIT_FLAG_VELOCITY_VARIATION 8
#define FLOWKIT_FLAG_LOW_CORRELATION 16
#define FLOWKIT_FLAG_BEAM_OUT_OF_USE 32

/* Values of per-cell result 4. */
#define FLOWKIT_CELL_REJECTED 1
#define FLOWKIT_CELL_ACCEPTED 3

/* Values of CurrentDataInfo.coordSystem. */
#define FLOWKIT_COORD_ENU 0
#define FLOWKIT_COORD_XYZ 1
#define FLOWKIT_COORD_BEAM 2

/* Values of CurrentQualityParams.surfaceBottom. */
#define FLOWKIT_SIDE_LOBE_SURFACE 0
#define FLOWKIT_SIDE_LOBE_BOTTOM 1

/* ---- Boundary records ----------------------------------------------------------------------- */

#pragma pack(push, 1)

/* Instrument geometry, set once per processing run. */
typedef struct CurrentDataInfo {
    int32_t cells;          /* 1..128 */
    int32_t beams;          /* 1..4 */
    float headFrequency;    /* Hz */
    int32_t instrumentKind;
    int32_t coordSystem;    /* FLOWKIT_COORD_ENU, FLOWKIT_COORD_XYZ or FLOWKIT_COORD_BEAM */
    int16_t headMatrix[16];
    float beamAngle; /* degrees from vertical */
    float blanking;  /* m */
    float cellSize;  /* m */
} CurrentDataInfo;

/* Quality-control parameters; a non-zero byte switches a rule or the beam selection on. */
typedef struct CurrentQualityParams {
    float lowSnrThreshold;         /* dB */
    int32_t surfaceBottom;         /* FLOWKIT_SIDE_LOBE_SURFACE or FLOWKIT_SIDE_LOBE_BOTTOM */
    float sideLobeFactor1;         /* surface: fraction of the pressure depth */
    float sideLobeFactor2;         /* bottom: fraction of the range of the amplitude peak */
    float echoSpikeThreshold;      /* dB */
    float velocityVariationFactor; /* number of standard deviations */
    uint8_t correlationThreshold;  /* % */
    float compassOffset;           /* degrees */
    uint8_t removeTilt;
    uint8_t beamSelection;
    int32_t beamMask; /* 0x1 = beam 1 .. 0x8 = beam 4 */
    uint8_t compassOffsetInUse;
    uint8_t sideLobeOn;
    uint8_t lowSnrOn;
    uint8_t echoSpikeOn;
    uint8_t velocityVariationOn;
    uint8_t correlationCheckOn;
} CurrentQualityParams;

/* One ensemble; only the beams and cells of the data info are read. */
typedef struct CurrentEnsemble {
    int32_t errorWord;
    float analogInput1; /* counts */
    float battery;      /* V */
    float soundSpeed;   /* m/s */
    float heading;      /* degrees */
    float pitch;        /* degrees */
    float roll;         /* degrees */
    float temperature;  /* degrees C */
    uint8_t noise[4];   /* default noise per beam, counts */
    uint8_t orientation;
    int16_t velocity[4][128];    /* counts, [beam][cell] */
    uint8_t amplitude[4][128];   /* counts */
    uint8_t correlation[4][128]; /* % */
    float pressure;              /* dbar, pressure offset added */
} CurrentEnsemble;

/* Flags of one ensemble (out). */
typedef struct CurrentQualityFlags {
    int32_t beamFlags[4][128]; /* [beam][cell] */
    int32_t cellFlags[128];
} CurrentQualityFlags;

/* Results of one ensemble (out); FLOWKIT_MISSING marks a missing float. */
typedef struct CurrentQualityResult {
    float velocity[4][128]; /* plane 1, counts */
    float snr[4][128];      /* plane 2, dB */
    float plane3[4][128];
    float cellResult1[128];
    float cellResult2[128];
    float cellResult3[128];
    uint8_t reserved[128];
    int32_t cellResult4[128]; /* FLOWKIT_CELL_REJECTED or FLOWKIT_CELL_ACCEPTED */
} CurrentQualityResult;

#pragma pack(pop)

/* ---- Functions ------------------------------------------------------------------------------ */

/* Sets the instrument geometry for the following quality calls. */
FLOWKIT_API int QLSetCurrentDataInfo(const CurrentDataInfo* info);

/* Quality-controls one ensemble into the two output records. */
FLOWKIT_API int QLCurrentQuality(const CurrentQualityParams* params, const CurrentEnsemble* ensemble,
                                 CurrentQualityFlags* flags, CurrentQualityResult* result);

#ifdef __cplusplus
} /* extern "C" */
#endif

/* ---- Layout checks -------------------------------------------------------------------------- */

#ifdef __cplusplus
#define FLOWKIT_LAYOUT(cond) static_assert(cond, #cond)
#else
#define FLOWKIT_LAYOUT(cond) _Static_assert(cond, #cond)
#endif

FLOWKIT_LAYOUT(sizeof(CurrentDataInfo) == 64);
FLOWKIT_LAYOUT(offsetof(CurrentDataInfo, cells) == 0);
FLOWKIT_LAYOUT(offsetof(CurrentDataInfo, beams) == 4);
FLOWKIT_LAYOUT(offsetof(CurrentDataInfo, headFrequency) == 8);
FLOWKIT_LAYOUT(offsetof(CurrentDataInfo, instrumentKind) == 12);
FLOWKIT_LAYOUT(offsetof(CurrentDataInfo, coordSystem) == 16);
FLOWKIT_LAYOUT(offsetof(CurrentDataInfo, headMatrix) == 20);
FLOWKIT_LAYOUT(offsetof(CurrentDataInfo, beamAngle) == 52);
FLOWKIT_LAYOUT(offsetof(CurrentDataInfo, blanking) == 56);
FLOWKIT_LAYOUT(offsetof(CurrentDataInfo, cellSize) == 60);

FLOWKIT_LAYOUT(sizeof(CurrentQualityParams) == 41);
FLOWKIT_LAYOUT(offsetof(CurrentQualityParams, lowSnrThreshold) == 0);
FLOWKIT_LAYOUT(offsetof(CurrentQualityParams, surfaceBottom) == 4);
FLOWKIT_LAYOUT(offsetof(CurrentQualityParams, sideLobeFactor1) == 8);
FLOWKIT_LAYOUT(offsetof(CurrentQualityParams, sideLobeFactor2) == 12);
FLOWKIT_LAYOUT(offsetof(CurrentQualityParams, echoSpikeThreshold) == 16);
FLOWKIT_LAYOUT(offsetof(CurrentQualityParams, velocityVariationFactor) == 20);
FLOWKIT_LAYOUT(offsetof(CurrentQualityParams, correlationThreshold) == 24);
FLOWKIT_LAYOUT(offsetof(CurrentQualityParams, compassOffset) == 25);
FLOWKIT_LAYOUT(offsetof(CurrentQualityParams, removeTilt) == 29);
FLOWKIT_LAYOUT(offsetof(CurrentQualityParams, beamSelection) == 30);
FLOWKIT_LAYOUT(offsetof(CurrentQualityParams, beamMask) == 31);
FLOWKIT_LAYOUT(offsetof(CurrentQualityParams, compassOffsetInUse) == 35);
FLOWKIT_LAYOUT(offsetof(CurrentQualityParams, sideLobeOn) == 36);
FLOWKIT_LAYOUT(offsetof(CurrentQualityParams, lowSnrOn) == 37);
FLOWKIT_LAYOUT(offsetof(CurrentQualityParams, echoSpikeOn) == 38);
FLOWKIT_LAYOUT(offsetof(CurrentQualityParams, velocityVariationOn) == 39);
FLOWKIT_LAYOUT(offsetof(CurrentQualityParams, correlationCheckOn) == 40);

FLOWKIT_LAYOUT(sizeof(CurrentEnsemble) == 2089);
FLOWKIT_LAYOUT(offsetof(CurrentEnsemble, errorWord) == 0);
FLOWKIT_LAYOUT(offsetof(CurrentEnsemble, analogInput1) == 4);
FLOWKIT_LAYOUT(offsetof(CurrentEnsemble, battery) == 8);
FLOWKIT_LAYOUT(offsetof(CurrentEnsemble, soundSpeed) == 12);
FLOWKIT_LAYOUT(offsetof(CurrentEnsemble, heading) == 16);
FLOWKIT_LAYOUT(offsetof(CurrentEnsemble, pitch) == 20);
FLOWKIT_LAYOUT(offsetof(CurrentEnsemble, roll) == 24);
FLOWKIT_LAYOUT(offsetof(CurrentEnsemble, temperature) == 28);
FLOWKIT_LAYOUT(offsetof(CurrentEnsemble, noise) == 32);
FLOWKIT_LAYOUT(offsetof(CurrentEnsemble, orientation) == 36);
FLOWKIT_LAYOUT(offsetof(CurrentEnsemble, velocity) == 37);
FLOWKIT_LAYOUT(offsetof(CurrentEnsemble, amplitude) == 1061);
FLOWKIT_LAYOUT(offsetof(CurrentEnsemble, correlation) == 1573);
FLOWKIT_LAYOUT(offsetof(CurrentEnsemble, pressure) == 2085);

FLOWKIT_LAYOUT(sizeof(CurrentQualityFlags) == 2560);
FLOWKIT_LAYOUT(offsetof(CurrentQualityFlags, beamFlags) == 0);
FLOWKIT_LAYOUT(offsetof(CurrentQualityFlags, cellFlags) == 2048);

FLOWKIT_LAYOUT(sizeof(CurrentQualityResult) == 8320);
FLOWKIT_LAYOUT(offsetof(CurrentQualityResult, velocity) == 0);
FLOWKIT_LAYOUT(offsetof(CurrentQualityResult, snr) == 2048);
FLOWKIT_LAYOUT(offsetof(CurrentQualityResult, plane3) == 4096);
FLOWKIT_LAYOUT(offsetof(CurrentQualityResult, cellResult1) == 6144);
FLOWKIT_LAYOUT(offsetof(CurrentQualityResult, cellResult2) == 6656);
FLOWKIT_LAYOUT(offsetof(CurrentQualityResult, cellResult3) == 7168);
FLOWKIT_LAYOUT(offsetof(CurrentQualityResult, reserved) == 7680);
FLOWKIT_LAYOUT(offsetof(CurrentQualityResult, cellResult4) == 7808);

#undef FLOWKIT_LAYOUT

#endif /* FLOWKIT64_H */
