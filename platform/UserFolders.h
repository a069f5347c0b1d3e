#pragma once
// The user's base folders (configuration, state, data): the XDG variable when it holds an
// absolute path, else the home folder's usual place, else nothing. A relative value is
// ignored, as the base-directory rules ask, so a path never depends on the working folder.
#include <string>

// `xdgValue` is the variable's value (may be null), `homeRelative` the folder under the home
// folder used without it (".config", ".local/state", ".local/share"). Empty when neither
// the variable nor the home folder is an absolute path.
std::string UserBaseFolder(const char* xdgValue, const char* home, const char* homeRelative);
