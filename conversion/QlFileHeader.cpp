// CQlFile header report (".hdr"): placeholder until the report is written.
#include "QlFile.h"

void CQlFile::WriteHeaderFile(uint32_t, const std::string&) {}
