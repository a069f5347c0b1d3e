/*
 * Supplies one shared sink that drops its notices, and rewrites message line breaks so that a CR,
 * alone or before an LF, becomes one LF.
 */
#include "core/Notices.h"

INoticeSink& SilentNotices()
{
    static SilentNoticeSink sink;
    return sink;
}

std::string MessageDisplayText(std::string_view message)
{
    std::string out;
    out.reserve(message.size());
    for (size_t i = 0; i < message.size(); ++i) {
        if (message[i] != '\r') {
            out += message[i];
            continue;
        }
        out += '\n';
        if (i + 1 < message.size() && message[i + 1] == '\n') ++i;
    }
    return out;
}
