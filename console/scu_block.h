// The system control unit's state, stored raw in save states.
// PLACEHOLDER: the device's owner gives it its real fields; the size is the stored format's.
#pragma once

#include "console/types.h"

namespace nemrecomp::machine {

struct ScuBlock {
  u8 raw[440] = {};
};
static_assert(sizeof(ScuBlock) == 440);

}  // namespace nemrecomp::machine
