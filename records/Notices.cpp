/*
 * A function-local static gives all callers the same notice-dropping sink.
 */
#include "Notices.h"

INoticeSink& SilentNotices()
{
    static SilentNoticeSink sink;
    return sink;
}
