// What the settings sheets need of the data document they serve: its kind (a profile
// document gets the averaging page, a wave document not), its title for the caption, its
// view settings, and the rebuild and refresh after Apply. The data documents implement it;
// tests use fakes. A document tells the sheets when it closes (CProcSettingsPsh::
// DocumentClosed), so a sheet never writes into a closed one.
#pragma once

#include "processing/ProcParam.h"

#include <string>

class ISettingsDocument {
public:
    enum Kind {
        kOtherDocument = 0,   // web pages and anything else: no view settings
        kProfileDocument = 1, // CContTSDoc and the documents derived from it
        kWaveDocument = 2,    // CBurstTSDoc and the documents derived from it
    };

    virtual ~ISettingsDocument() = default;

    virtual Kind GetSettingsKind() const = 0;
    virtual std::string GetSettingsTitle() const = 0;
    // The document's own view settings, read by SetDocument and written by Apply.
    virtual CViewSettings& GetViewSettings() = 0;
    // Rebuilds the document's series from its view settings (argument 0 after Apply).
    virtual void RebuildSeries(int arg) = 0;
    // Updates every view of the document.
    virtual void UpdateAllViews() = 0;
};
