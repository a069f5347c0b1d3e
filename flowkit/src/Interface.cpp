// The library's exported C functions over its one static state.
#include "flowkit/include/Flowkit64.h"

#include "flowkit/src/QualityRules.h"

namespace {

// Not set up when the library is loaded.
flowkit::QualityState g_state;

} // namespace

extern "C" {

int QLSetCurrentDataInfo(const CurrentDataInfo* info) { return flowkit::SetDataInfo(g_state, info); }

int QLCurrentQuality(const CurrentQualityParams* params, const CurrentEnsemble* ensemble,
                     CurrentQualityFlags* flags, CurrentQualityResult* result)
{
    return flowkit::RunCurrentQuality(g_state, params, ensemble, flags, result);
}

} // extern "C"
