// The views of one data window, made for its document's class without any window: the main
// view and the panes the class shows. The data windows host them; a workspace file is also
// read through into them before anything of the open workspace closes for it.
#pragma once

#include "charts/PEView.h"

#include <array>
#include <memory>

class CMyDocument;
class IChartLook;
class INoticeSink;

// The main view and the three panes (time series, sample, spectrum contour); the panes the
// document's class has not stay null. Each view is also an IArchivedView (its workspace record).
struct DataFrameViews {
    std::unique_ptr<CPEView> main;
    std::array<std::unique_ptr<CPEView>, 3> panes;
};

// The views of a frame of the document: a profile's contour with its time series and profile,
// a wave document's main view with its three panes, and for any other class a main view with
// neither graph nor record. notices: where the views' messages go; look: the charts' font and
// plot colour (null: the engine's own).
DataFrameViews MakeDocumentViews(const CMyDocument& doc, INoticeSink* notices, const IChartLook* look);
