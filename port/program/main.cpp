// The game program's entry: reads the command line, starts the port, runs it headless (frames or
// the rollback test) and shuts it down.
#include <cstdio>

#include "console/game_side/features.h"
#include "console/runtime/host_callbacks.h"
#include "console/runtime/runtime.h"
#include "port/command_line.h"
#include "port/entry.h"
#include "port/port.h"

int main(int argc, char** argv) { return port::Main(argc, argv); }
