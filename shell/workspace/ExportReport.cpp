// The processed header report (".whr"): title, statistics and the configuration sections.
#include "PelmiraGUIDoc.h"

// Each formatter here returns an empty string whatever its arguments and touches no member.
// FormatExportReport starts from FormatHeaderReport's result, so its text begins with the sections
// it appends after that.
std::string CPelmiraGUIDoc::FormatHeaderReport(const std::string&, uint32_t) { return {}; }
std::string CPelmiraGUIDoc::FormatStatistics(uint32_t) { return {}; }
std::string CPelmiraGUIDoc::FormatUserSetup(const CConfig&, const CQlConf&) const { return {}; }
std::string CPelmiraGUIDoc::FormatHardwareConfiguration(const CConfig&, const CQlConf&) const { return {}; }
std::string CPelmiraGUIDoc::FormatHeadConfiguration(const CConfig&, const CQlConf&) const { return {}; }
std::string CPelmiraGUIDoc::FormatDataFileFormat(const std::string&, uint32_t, BOOL) const { return {}; }
