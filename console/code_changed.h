// Tells the code runtime that guest code changed wholesale (a boot or a load copied code into
// memory), so stored translations are verified again before they run.
#pragma once

namespace nemrecomp {
void CodeChanged();
}
