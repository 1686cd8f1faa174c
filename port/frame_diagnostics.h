// Developer options that make the frame step do something at a chosen frame, so that a headless
// run can reproduce a situation and record it. Each is one step of port::Port::RunFrame.
#pragma once

#include <cstdint>
#include <string>

namespace port {

class Port;

// NEMRECOMP_PEEK: the watched guest words, printed when one changed (first step of a frame).
void WatchMemory(Port& port);

// Before the machine frame, in this order: the `--menu` script, `--export-pictures`,
// `--reset-test`, the `--state-load` list and the `--state-save` list.
void RunFrameDiagnostics(Port& port);

// After the frame's HUD update: the NEMRECOMP_RAM_TRACE dump of high work RAM and the
// NEMRECOMP_COUNT_FROM_FRAME restart of the runtime's run counts.
void TraceFrame(Port& port);

// The unsigned decimal number the text begins with (0 when it begins with no digit).
uint64_t LeadingNumber(const std::string& text);

}  // namespace port
