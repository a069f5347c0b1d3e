// The quality-control settings text.
#include "conversion/CurrentQcSettings.h"

#include "conversion/ReportLayout.h"
#include "platform/StrFormat.h"

#include <cmath>

// Formats the quality-control settings as a titled list with one item per setting, reading them
// from conf and changing nothing. The threshold items show their value when the check is on and
// DISABLED when it is off, while the compass and pressure offsets are printed whatever their
// value. The correlation item appears only for instruments that IsXb3rpInstrument accepts.
std::string FormatCurrentQcSettings(const CQlConf& conf)
{
    using report::Item;
    std::string text = "\nCurrent Data QC settings\n" + report::Rule();
    text += Item("Low signal SNR threshold",
                 conf.IsLowSnrRejectionEnabled() ? StrPrintf("%.1f dB", conf.GetLowSnrThreshold()) : "DISABLED");
    text += Item("Sidelobe rejection", conf.IsSidelobeRejectionEnabled()
                                           ? StrPrintf("%.1f%% - %s", conf.GetSidelobeFraction() * 100.0,
                                                       conf.IsSidelobeFromBottom() ? "BOTTOM" : "SURFACE")
                                           : "DISABLED");
    // This text stays when beam rejection is off and when the mask is none of the three pairs
    // below.
    const char* beams = "Use all beams";
    if (conf.IsBeamRejectionEnabled()) {
        // Bit 0 of the mask is beam 1, bit 1 beam 2 and bit 2 beam 3, so 5 (binary 101) selects
        // beams 1 and 3.
        switch (conf.GetQcBeamMask()) {
        case 3: beams = "Use beams 1 & 2"; break;
        case 5: beams = "Use beams 1 & 3"; break;
        case 6: beams = "Use beams 2 & 3"; break;
        default: break;
        }
    }
    text += Item("Beam rejection", beams);
    text += Item("Remove tilt effects", report::EnabledText(conf.IsRemoveTiltEnabled()));
    text += Item("Compass offset", StrPrintf("%.1f deg", conf.GetCompassOffset()));
    text += Item("Pressure Offset", StrPrintf("%.1f dbar", conf.GetPressureOffset()));
    // The integer part of the number of standard deviations (a word x 0.1, always finite).
    text += Item("Velocity variations rejection",
                 conf.IsVelocityVariationRejectionEnabled()
                     ? StrPrintf("%d #Std", static_cast<int>(std::trunc(conf.GetVelocityVariationStd())))
                     : "DISABLED");
    text += Item("Echo spikes rejection", conf.IsEchoSpikeRejectionEnabled()
                                              ? StrPrintf("%.1f dB", conf.GetEchoSpikeThreshold())
                                              : "DISABLED");
    if (IsXb3rpInstrument(conf))
        text += Item("Correlation threshold", conf.IsCorrelationThresholdEnabled()
                                                  ? StrPrintf("%d %%", static_cast<int>(conf.GetCorrelationThreshold()))
                                                  : "DISABLED");
    return text;
}
