// What the runtime reaches of the host: functions the port installs at start-up.
#pragma once

#include <functional>

#include "console/types.h"

namespace nemrecomp {

using DiscSectorReader = std::function<bool(unsigned sector, u8* out)>;

// Installs the reader of 2,048-byte user-data sectors; an empty function uninstalls it.
void SetDiscSectorReader(DiscSectorReader reader);

// One sector of the disc into out; false when no reader is installed or it cannot supply it.
bool ReadDiscSector(unsigned sector, u8* out);

}  // namespace nemrecomp
