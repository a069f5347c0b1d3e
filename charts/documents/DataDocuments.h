// The data documents by the class names workspace files store: the shell's templates create
// their documents through this when a workspace is read.
#pragma once

#include "charts/documents/MyDocument.h"

#include <memory>
#include <string>

// A new, empty document of the class (CContTSDoc, CContTSProcDoc, CBurstTSDoc,
// CBurstTSProcDoc) with the context; null for any other name.
std::unique_ptr<CMyDocument> CreateDataDocument(const std::string& className, const DocumentContext& context);
