/* Compiles the interface header as C (its layout checks then run as C11 static assertions) and
 * reports the record sizes C sees, for the layout test to compare with C++. */
#include "flowkit/include/Flowkit64.h"

void FlowkitRecordSizesInC(size_t sizes[5])
{
    sizes[0] = sizeof(CurrentDataInfo);
    sizes[1] = sizeof(CurrentQualityParams);
    sizes[2] = sizeof(CurrentEnsemble);
    sizes[3] = sizeof(CurrentQualityFlags);
    sizes[4] = sizeof(CurrentQualityResult);
}
