// A stand-in for the login manager's "systemctl", first on PATH while it lives: it appends its
// arguments to a file, one call a line ("reboot|"), so a test sees every power request it got.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "shared/service/environment.h"
#include "tests/launcher/launcher_scratch.h"

namespace launchertest {

class PowerStandIn {
 public:
  explicit PowerStandIn(const std::filesystem::path& folder) : calls_(folder / "power-calls.txt") {
    const std::filesystem::path tool = folder / "power-bin" / "systemctl";
    write_text(tool, "#!/bin/sh\nprintf '%s|' \"$@\" >> '" + calls_.string() + "'\necho >> '" + calls_.string() + "'\n");
    ::chmod(tool.c_str(), 0755);
    old_path_ = launcher::variable("PATH").value_or("/usr/bin:/bin");
    launcher::set_variable("PATH", tool.parent_path().string() + ":" + old_path_);
  }
  ~PowerStandIn() { launcher::set_variable("PATH", old_path_); }
  PowerStandIn(const PowerStandIn&) = delete;
  PowerStandIn& operator=(const PowerStandIn&) = delete;
  std::string calls() const { return read_text(calls_); }

 private:
  std::filesystem::path calls_;
  std::string old_path_;
};

}  // namespace launchertest
