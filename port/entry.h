// The game program's run from the first line to the last; main() only calls it.
#pragma once

namespace port {
int Main(int argc, char** argv);
}
