/*
 * Turns a stored class name into a new document by comparing it with each class's own kClassName;
 * a further document class needs its own branch here, or its name gives null.
 */
#include "charts/documents/DataDocuments.h"

#include "charts/documents/BurstTSDoc.h"
#include "charts/documents/ContTSDoc.h"

std::unique_ptr<CMyDocument> CreateDataDocument(const std::string& className, const DocumentContext& context)
{
    if (className == CContTSDoc::kClassName)
        return std::make_unique<CContTSDoc>(context);
    if (className == CContTSProcDoc::kClassName)
        return std::make_unique<CContTSProcDoc>(context);
    if (className == CBurstTSDoc::kClassName)
        return std::make_unique<CBurstTSDoc>(context);
    if (className == CBurstTSProcDoc::kClassName)
        return std::make_unique<CBurstTSProcDoc>(context);
    return nullptr;
}
