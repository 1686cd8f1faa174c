// A stand-in for the game program, placed as "kestrune" beside a launcher under test. It does only
// what its variables ask, in this order:
//   FAKE_KESTRUNE_RECORD    a file to which each run appends "run", its working folder ("cwd\t..."),
//                           its arguments ("arg\t...") and its RECOMP_/KESTRUNE_ variables ("env\t...")
//   FAKE_KESTRUNE_FEATURES  a file printed verbatim for --list-features (which then exits 0)
//   FAKE_KESTRUNE_WRITE     files to write, one "PATH=TEXT" a line; "\n" in TEXT is a line break
//   FAKE_KESTRUNE_LOG       lines for standard output, FAKE_KESTRUNE_ERRORS for standard error
//   FAKE_KESTRUNE_SLEEP_MS  how long to wait before ending
//   FAKE_KESTRUNE_SIGNAL    a signal number to end by, else FAKE_KESTRUNE_EXIT the exit code (0)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

std::string variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

std::string unescaped(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out += '\n';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

bool record(const std::string& path, int argc, char** argv) {
  std::ofstream out(path, std::ios::app);
  if (!out) return false;
  char cwd[4096] = {};
  out << "run\n" << "cwd\t" << (getcwd(cwd, sizeof cwd) ? cwd : "") << "\n";
  for (int i = 1; i < argc; ++i) out << "arg\t" << argv[i] << "\n";
  std::vector<std::string> kept;
  for (char** e = environ; *e; ++e) {
    if (std::strncmp(*e, "RECOMP_", 7) == 0 || std::strncmp(*e, "KESTRUNE_", 9) == 0) kept.emplace_back(*e);
  }
  std::sort(kept.begin(), kept.end());
  for (const std::string& e : kept) out << "env\t" << e << "\n";
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (std::string path = variable("FAKE_KESTRUNE_RECORD"); !path.empty() && !record(path, argc, argv)) {
    std::fprintf(stderr, "fake-kestrune: cannot record to %s\n", path.c_str());
    return 70;
  }
  if (argc >= 2 && std::string(argv[1]) == "--list-features") {
    std::ifstream in(variable("FAKE_KESTRUNE_FEATURES"), std::ios::binary);
    std::cout << in.rdbuf();
    return 0;
  }
  for (const std::string& entry : lines_of(variable("FAKE_KESTRUNE_WRITE"))) {
    size_t eq = entry.find('=');
    if (eq == std::string::npos) continue;
    std::ofstream out(entry.substr(0, eq), std::ios::binary | std::ios::trunc);
    out << unescaped(entry.substr(eq + 1));
  }
  for (const std::string& line : lines_of(variable("FAKE_KESTRUNE_LOG"))) std::cout << line << "\n";
  for (const std::string& line : lines_of(variable("FAKE_KESTRUNE_ERRORS"))) std::cerr << line << "\n";
  std::cout.flush();
  if (int ms = std::atoi(variable("FAKE_KESTRUNE_SLEEP_MS").c_str()); ms > 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
  if (int sig = std::atoi(variable("FAKE_KESTRUNE_SIGNAL").c_str()); sig > 0) {
    std::signal(sig, SIG_DFL);
    std::raise(sig);
  }
  return std::atoi(variable("FAKE_KESTRUNE_EXIT").c_str());
}
