// The one set of option values.
#include "platform/settings.h"

Settings settings;
