// The peripheral controller's state, stored raw in save states.
// PLACEHOLDER: the device's owner gives it its real fields; the size is the stored format's.
#pragma once

#include "console/types.h"

namespace nemrecomp::machine {

struct SmpcBlock {
  u8 raw[112] = {};
};
static_assert(sizeof(SmpcBlock) == 112);

}  // namespace nemrecomp::machine
