// The XB3RP platform's configuration text: the replies of the instrument's configuration
// commands, one per line, each the command name followed by comma-separated key=value
// fields ("GETAVG,NC=20,CS=0.5,..."). CXb3rpConfig parses it into plain values and answers
// the beam questions of the average and burst set-ups.
#pragma once

#include "platform/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

// Longest text value kept (the instrument's fields were 64 characters with terminator).
constexpr size_t kXb3rpMaxText = 63;

// Coordinate system codes of "CY=". The wave library's C header defines the same codes as
// macros through the same guarded block, so the two headers may be included in either order.
#ifndef COORD_ENU
#define COORD_ENU 0
#define COORD_XYZ 1
#define COORD_BEAM 2
#endif
static_assert(COORD_ENU == 0 && COORD_XYZ == 1 && COORD_BEAM == 2, "coordinate system codes");

// "GETPLAN" / "GETPLAN1," line.
struct Xb3rpPlan {
    int32_t m_MIAVG = 0;  // "MIAVG=" or "MICP="
    bool m_AVG = false;   // "AVG=" or "CP="
    double m_SA = 0;      // "SA="
    bool m_BURST = false; // "BURST="
    int32_t m_MIBURST = 0;
    double m_SV = 0;
    std::string m_FN;     // "FN=", at most kXb3rpMaxText characters
    bool m_SO = false;
    int32_t m_FREQ = 0;   // "FREQ=" x 1000

    bool operator==(const Xb3rpPlan&) const = default;
};

// "GETAVG" / "GETAVG1," line.
struct Xb3rpAvgPlan {
    int32_t m_NC = 0;
    double m_CS = 0;
    double m_BD = 0;
    int32_t m_CY = 0;     // COORD_ENU, COORD_XYZ or COORD_BEAM
    int32_t m_PL = 0;
    int32_t m_AI = 0;
    double m_VP = 0;
    double m_VR = 0;
    int32_t m_NPING = 0;
    int32_t m_NB = 0;     // beams of the plan
    int32_t m_CH = 0;     // beam list as a decimal number, e.g. 1235
    bool m_MUX = false;
    bool m_BW = false;    // "BW=" containing "BROAD"
    bool m_ALTI = false;
    bool m_BT = false;
    bool m_ICE = false;

    bool operator==(const Xb3rpAvgPlan&) const = default;
};

// "GETBURST" / "GETBURST1," line.
struct Xb3rpBurstPlan {
    int32_t m_NC = 0;
    double m_CS = 0;
    double m_BD = 0;
    int32_t m_CY = 0;
    int32_t m_PL = 0;
    int32_t m_SR = 0;
    int32_t m_NS = 0;
    double m_VP = 0;
    double m_VR = 0;
    double m_VR5 = 0;
    int32_t m_NPING = 0;
    int32_t m_NB = 0;
    int32_t m_CH = 0;
    bool m_ALTI = false;
    bool m_BT = false;
    bool m_HR = false;
    bool m_HR5 = false;

    bool operator==(const Xb3rpBurstPlan&) const = default;
};

// "GETBURSTHR" / "GETBURSTHR1," line.
struct Xb3rpBurstHrPlan {
    int32_t m_NC = 0;
    double m_CS = 0;
    double m_BD = 0;
    int32_t m_PL = 0;
    int32_t m_PROC = 0;
    double m_LAG = 0;
    double m_LAG5 = 0;
    int32_t m_SCORR = 0;

    bool operator==(const Xb3rpBurstHrPlan&) const = default;
};

// Angles of one beam, "BEAMCFGLIST," line.
struct Xb3rpBeamCfg {
    double m_THETA = 0;
    double m_PHI = 0;

    bool operator==(const Xb3rpBeamCfg&) const = default;
};

// The parsed values; all zero, texts empty and flags false until parsed.
struct Xb3rpSettings {
    std::string m_STR;          // "ID,": instrument name
    int32_t m_SN = 0;           // "ID,": serial number
    int32_t m_FW = 0;           // "GETHW,"
    int32_t m_FWMINOR = 0;
    int32_t m_FPGA = 0;
    bool m_AV[4] = {};          // "BOARDSENSGET," "AV=": bits 4, 2, 1, 0
    int32_t m_NB = 0;           // board beams
    int32_t m_HF = 0;           // head frequency, "HF=" x 1000
    double m_XfAvg[2][4][4] = {};   // "GETXFAVG" / "GETXFAVG1,", "Mrc="
    double m_XfBurst[2][4][4] = {}; // "GETXFBURST" / "GETXFBURST1,"
    double m_POFF = 0;          // "GETUSER,"
    double m_DECL = 0;
    Xb3rpBeamCfg m_BeamCfg[5];  // beams 1 to 5
    bool m_Season[3] = {};      // "GETSEASON1," "EN=", "EN2=", "EN3="
    bool m_AltEN = false;       // "GETALTERNATE,"
    int32_t m_AltPLAN = 0;
    int32_t m_AltIDLE = 0;
    int32_t m_AltPLAN1 = 0;
    int32_t m_AltIDLE1 = 0;
    Xb3rpPlan m_Plan[2];
    Xb3rpAvgPlan m_Avg[2];
    Xb3rpBurstPlan m_Burst[2];
    Xb3rpBurstHrPlan m_BurstHr[2];

    bool operator==(const Xb3rpSettings&) const = default;
};

class CXb3rpConfig : public Xb3rpSettings {
public:
    CXb3rpConfig() = default;
    CXb3rpConfig(const CXb3rpConfig&) = default;
    CXb3rpConfig& operator=(const CXb3rpConfig&) = default;
    virtual ~CXb3rpConfig() = default;

    // Parses the text into the members; keys the text does not hold keep their values.
    // Lines end at CR or LF; unknown lines and keys are skipped, unreadable numbers read as
    // 0. Always TRUE.
    BOOL Parse(const std::string& text);

    // Whether average (burst) set-up n, 0 or 1, uses the vertical beam 5; false for any
    // other n.
    bool HasAvgVerticalBeam(int n) const;
    bool HasBurstVerticalBeam(int n) const;
    // Slanted beams of average (burst) set-up n, 1 to 4; 1 for an n other than 0 or 1.
    int GetAvgSlantBeamCount(int n) const;
    int GetBurstSlantBeamCount(int n) const;
};

// The string record: text length n (uint16) at offset 4, string id at offset 10, n text bytes
// from offset 11.
constexpr size_t kStringRecordLengthOffset = 4;
constexpr size_t kStringRecordIdOffset = 10;
constexpr size_t kStringRecordTextOffset = 11;

// The text of a string record: TRUE with out = the text up to its first zero byte or its
// length, white space trimmed, when the id is 0x10, 0x11 or 0x12 and the record holds the
// whole text. Otherwise FALSE and out is unchanged.
BOOL GetStringRecordText(std::string& out, std::span<const BYTE> record);
