// A view command's state as a frame reads it from the view's command table.
#pragma once

#include "charts/PEView.h"

#include <optional>

// False when the view's table has no rule for the command; else its enabled and checked.
inline bool CommandState(CPEView& view, int id, bool& enabled, bool& checked)
{
    const std::optional<CommandUpdate> u = view.Commands().Find(id);
    if (!u) return false;
    enabled = u->enabled;
    checked = u->checked;
    return true;
}
