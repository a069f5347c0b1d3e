// The stored window placement ("Settings/Window Position"): the named numbers the toolkit
// saves about a frame's geometry, packed into one value as "name=value" pairs joined by ';'.
#pragma once

#include <map>
#include <string>

using PlacementFields = std::map<std::string, int>;

std::string PackPlacement(const PlacementFields& fields);
// The pairs of a stored value; a pair that is not a name and a whole int is skipped, so a
// damaged value restores what it still holds.
PlacementFields UnpackPlacement(const std::string& packed);
