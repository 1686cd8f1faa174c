// The CD block's state, stored raw in save states.
// PLACEHOLDER: the device's owner gives it its real fields; the size is the stored format's.
#pragma once

#include "console/types.h"

namespace nemrecomp::machine {

struct CdBlock {
  u8 raw[2072] = {};
};
static_assert(sizeof(CdBlock) == 2072);

}  // namespace nemrecomp::machine
