// Programs without the game's registration (the console's own tests and tools) register nothing;
// the game program links the translated game's strong definition whole.
#include "console/runtime/runtime.h"

namespace nemrecomp {
__attribute__((weak)) void RegisterGame() {}
}  // namespace nemrecomp
