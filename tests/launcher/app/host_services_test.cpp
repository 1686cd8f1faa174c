#include "launcher/app/host_services.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "tests/launcher/launcher_scratch.h"

namespace fs = std::filesystem;
using launcher::Power;
using launchertest::Scratch;
using launchertest::write_text;

TEST(host_services, AgentFile) {
  const std::string text = launcher::agent_text("/opt/Tom & Jerry <K>/kestrune-launcher");
  EXPECT_EQ(text,
            std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
            "<plist version=\"1.0\">\n"
            "<dict>\n"
            "    <key>Label</key>\n"
            "    <string>") + launcher::agent_label() + "</string>\n"
            "    <key>ProgramArguments</key>\n"
            "    <array>\n"
            "        <string>/opt/Tom &amp; Jerry &lt;K&gt;/kestrune-launcher</string>\n"
            "    </array>\n"
            "    <key>RunAtLoad</key>\n"
            "    <true/>\n"
            "    <key>LimitLoadToSessionType</key>\n"
            "    <string>Aqua</string>\n"
            "</dict>\n"
            "</plist>\n");
  EXPECT_EQ(launcher::agent_arguments("/Applications/Kestrune.app/Contents/MacOS/kestrune-launcher"),
            (std::vector<std::string>{"/usr/bin/open", "-a", "/Applications/Kestrune.app"}));
  EXPECT_EQ(launcher::agent_arguments("/opt/k/Contents/MacOS/kestrune-launcher"),
            (std::vector<std::string>{"/opt/k/Contents/MacOS/kestrune-launcher"}));
}

TEST(host_services, StartWithComputer) {
  Scratch s("host-services-agent");
  const char* old = std::getenv("HOME");
  const bool had_home = old != nullptr;
  const std::string saved = old ? old : "";
  ::setenv("HOME", (s / "home & co").c_str(), 1);
  std::string error;
  EXPECT_TRUE(launcher::set_starts_with_computer(false, error));  // never on: no error
  EXPECT_EQ(error, "");
  EXPECT_FALSE(launcher::starts_with_computer());
  ASSERT_TRUE(launcher::set_starts_with_computer(true, error)) << error;
  EXPECT_TRUE(launcher::starts_with_computer());
  const fs::path file = launcher::agent_file();
  const std::string written = launchertest::read_text(file);
  launcher::refresh_starts_with_computer();
  EXPECT_EQ(launchertest::read_text(file), written);
  write_text(file, "moved");
  launcher::refresh_starts_with_computer();
  EXPECT_EQ(launchertest::read_text(file), written);
  EXPECT_TRUE(launcher::set_starts_with_computer(false, error));
  EXPECT_FALSE(fs::exists(file));

  for (const char* home : {"relative/home", static_cast<const char*>(nullptr)}) {
    if (home) ::setenv("HOME", home, 1);
    else ::unsetenv("HOME");
    error.clear();
    EXPECT_FALSE(launcher::set_starts_with_computer(true, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(launcher::starts_with_computer());
  }
  if (had_home) ::setenv("HOME", saved.c_str(), 1);
}

TEST(host_services, PowerRequests) {
  Scratch s("host-services-power");
  const std::pair<const char*, Power> cases[] = {
      {"restart now", Power::restart}, {"  shutdown\n", Power::shut_down}, {"RESTART", Power::none},
      {"", Power::none},               {"reboot", Power::none},
  };
  for (const auto& [text, request] : cases) {
    write_text(launcher::power_request_file(s.dir()), text);
    EXPECT_EQ(launcher::take_power_request(s.dir()), request) << text;
    EXPECT_FALSE(fs::exists(s / "power-request.txt"));
  }
  EXPECT_EQ(launcher::take_power_request(s.dir()), Power::none);
}

TEST(host_services, PowerToolResult) {
  Scratch s("host-services-tool");
  const fs::path tool = s / "tool";
  write_text(tool, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\nexit \"$(cat \"$0.code\")\"\n");
  ::chmod(tool.c_str(), 0755);
  launcher::set_power_tool(tool.string());
  std::string error;
  EXPECT_TRUE(launcher::power(Power::none, error));
  EXPECT_FALSE(fs::exists(s / "tool.args"));
  const std::tuple<Power, const char*, bool, const char*> cases[] = {
      {Power::restart, "1", false, "The computer would not restart."},
      {Power::shut_down, "2", false, "The computer would not shut down."},
      {Power::restart, "0", true, ""},
  };
  for (const auto& [request, code, ok, message] : cases) {
    write_text(s / "tool.code", code);
    error.clear();
    EXPECT_EQ(launcher::power(request, error), ok);
    EXPECT_EQ(error, message);
  }
  EXPECT_EQ(launchertest::read_text(s / "tool.args"),
            "-e\ntell application \"loginwindow\" to \xC2\xAB" "event aevtrrst\xC2\xBB\n");
  launcher::set_power_tool("/usr/bin/osascript");
  std::string steam;
  EXPECT_FALSE(launcher::can_add_to_steam());
  EXPECT_FALSE(launcher::add_to_steam(steam));
  EXPECT_EQ(steam, "Adding to Steam from here works on Linux and Steam Deck.");
}
