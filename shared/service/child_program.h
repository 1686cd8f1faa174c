// Running another program with its standard output captured: the one way both programs reach the
// HTTP client and the system's own tools. No shell is ever involved.
#pragma once

#include <string>
#include <vector>

namespace launcher {

// Runs `program` (looked up on PATH when it holds no slash) with `arguments` after its own name, in
// a copy of this process's environment taken under its lock, and waits for it. Its standard error
// goes to /dev/null. Its standard input is this process's, or, when `input` is given, a stream that carries exactly that text and
// then ends (so secrets never need to stand on a command line).
// Returns the exit code (0 to 255), or -1 when the child could not be started or was ended by a
// signal. Once the child started, `output` (when given) receives everything it wrote, also when it
// was killed; otherwise `output` is left alone. Safe to call from many threads at once.
int run_program(const std::string& program, const std::vector<std::string>& arguments, std::string* output,
                const std::string* input = nullptr);

}  // namespace launcher
