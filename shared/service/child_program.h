// Running another program with its standard output captured: the one way both programs reach the
// HTTP client and the system's own tools. No shell is ever involved.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace launcher {

// The most of a child's output that is kept unless the caller asks for less: well beyond any tool's
// or release list's text, far below what would strain the launcher's memory.
inline constexpr size_t kLongestChildOutput = size_t(32) << 20;

// Runs `program` (looked up on PATH when it holds no slash) with `arguments` after its own name, in
// a copy of this process's environment taken under its lock, and waits for it. Its standard error
// goes to /dev/null. Its standard input is this process's, or, when `input` is given, a stream that carries exactly that text and
// then ends (so secrets never need to stand on a command line).
// Returns the exit code (0 to 255), or -1 when the child could not be started or was ended by a
// signal. Once the child started, `output` (when given) receives everything it wrote, also when it
// was killed; otherwise `output` is left alone. A child that writes more than `kept` bytes is ended
// at once, as though by a signal: -1, with the first `kept` bytes in `output`. Safe to call from many
// threads at once.
int run_program(const std::string& program, const std::vector<std::string>& arguments, std::string* output,
                const std::string* input = nullptr, size_t kept = kLongestChildOutput);

}  // namespace launcher
