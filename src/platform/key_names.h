// The key names a player may bind in the settings file, as SDL spells them.
#pragma once

#include <string>

// The name as SDL spells it for a name given in any letter case ("w" gives "W", "page up"
// gives "PageUp"); false for a name that is no key we bind.
bool canonicalKeyName(const std::string& name, std::string& canonical);
