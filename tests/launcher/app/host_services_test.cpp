#include "launcher/app/host_services.h"

#include "shared/service/environment.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "tests/launcher/launcher_scratch.h"

namespace fs = std::filesystem;
using launcher::Power;
using launchertest::Scratch;
using launchertest::write_text;

TEST(host_services, LaunchAgentText) {
  // The path holds &, < and >, which have to be written as entities or the property list would not
  // be valid XML.
  const std::string text = launcher::launch_agent_text("/opt/Tom & Jerry <K>/kestrune-launcher");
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
  // Inside an .app bundle the bundle is opened through /usr/bin/open. The same Contents/MacOS
  // ending without an .app folder above it is started directly.
  EXPECT_EQ(launcher::agent_arguments("/Applications/Kestrune.app/Contents/MacOS/kestrune-launcher"),
            (std::vector<std::string>{"/usr/bin/open", "-a", "/Applications/Kestrune.app"}));
  EXPECT_EQ(launcher::agent_arguments("/opt/k/Contents/MacOS/kestrune-launcher"),
            (std::vector<std::string>{"/opt/k/Contents/MacOS/kestrune-launcher"}));
}

TEST(host_services, AutostartEntryQuotesExecByTheDesktopEntryRules) {
  // Two layers of escaping meet here. Quoting puts a backslash before a quote, backtick, dollar or
  // backslash, and the entry's own string rule then doubles each backslash. So a"b becomes a\"b
  // and then a\\"b, and a single backslash ends up as four. A line break belongs to the second
  // layer alone and becomes \n. A percent sign is doubled because it would otherwise begin a field
  // code.
  const std::pair<std::string, std::string> arguments[] = {
      {"/opt/kestrune/kestrune-launcher", "/opt/kestrune/kestrune-launcher"},
      {"/opt/Tom & Jerry/k", "\"/opt/Tom & Jerry/k\""},
      {"/opt/100%/k", "/opt/100%%/k"},
      {"/opt/a\"b/k", "\"/opt/a\\\\\"b/k\""},
      {"/opt/$HOME`x`/k", "\"/opt/\\\\$HOME\\\\`x\\\\`/k\""},
      {"/opt/back\\slash", "\"/opt/back\\\\\\\\slash\""},
      {"/opt/line\nbreak\ttab", "\"/opt/line\\nbreak\\ttab\""},
      {"/opt/it's", "\"/opt/it's\""},
      {"", "\"\""},
  };
  for (const auto& [argument, written] : arguments) EXPECT_EQ(launcher::exec_argument(argument), written) << argument;
  EXPECT_EQ(launcher::autostart_entry_text({"/opt/k k/launcher", "--flag"}),
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=Kestrune\n"
            "Exec=\"/opt/k k/launcher\" --flag\n"
            "Terminal=false\n"
            "X-GNOME-Autostart-enabled=true\n");
  EXPECT_EQ(launcher::agent_text("/opt/Tom & Jerry/kestrune-launcher"),
            launcher::autostart_entry_text({"/opt/Tom & Jerry/kestrune-launcher"}));
}

namespace {

// Sets or clears a variable for one test and puts the old value back.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    // The old value is copied into a string, since the pointer from getenv may no longer hold
    // after the variable changes.
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (old) old_ = old;
    set(value);
  }
  // had_ tells a variable that was missing from one that was empty: the first is removed again,
  // the second is set back to "".
  ~ScopedVariable() { set(had_ ? old_.c_str() : nullptr); }
  void set(const char* value) {
    if (value) launcher::set_variable(name_, value);
    else ::unsetenv(name_.c_str());
  }

 private:
  std::string name_, old_;
  bool had_ = false;
};

}  // namespace

TEST(host_services, StartWithComputer) {
  Scratch s("host-services-agent");
  // HOME and the config folder both point into the scratch folder before anything is switched on,
  // so entries are written there.
  ScopedVariable home("HOME", (s / "home & co").c_str());
  ScopedVariable config("XDG_CONFIG_HOME", (s / "config").c_str());
  // APPIMAGE is cleared first, because a value from outside would change the program named in the
  // entry.
  ScopedVariable appimage("APPIMAGE", nullptr);
  const fs::path entry = s / "config" / "autostart" / (launcher::agent_label() + ".desktop");
  EXPECT_EQ(launcher::agent_file(), entry);
  std::string error;
  EXPECT_TRUE(launcher::set_starts_with_computer(false, error));  // never on: no error
  EXPECT_EQ(error, "");
  EXPECT_FALSE(launcher::starts_with_computer());
  ASSERT_TRUE(launcher::set_starts_with_computer(true, error)) << error;
  EXPECT_TRUE(launcher::starts_with_computer());
  const std::string written = launchertest::read_text(entry);
  EXPECT_EQ(written, launcher::autostart_entry_text({launcher::launcher_program().string()}));
  launcher::refresh_starts_with_computer();
  EXPECT_EQ(launchertest::read_text(entry), written);
  // Any text that differs from the expected entry counts as outdated, and the refresh writes it
  // anew.
  write_text(entry, "moved");
  launcher::refresh_starts_with_computer();
  EXPECT_EQ(launchertest::read_text(entry), written);
  // Run from an AppImage, the entry names the AppImage, and a refresh follows it when it moves.
  appimage.set((s / "moved" / "Kestrune.AppImage").c_str());
  launcher::refresh_starts_with_computer();
  EXPECT_EQ(launchertest::read_text(entry), launcher::autostart_entry_text({(s / "moved/Kestrune.AppImage").string()}));
  EXPECT_TRUE(launcher::set_starts_with_computer(false, error));
  EXPECT_FALSE(fs::exists(entry));
  // Switching off removes just the entry. The autostart folder stays, as other programs may keep
  // entries there.
  EXPECT_TRUE(fs::is_directory(entry.parent_path()));

  // Without XDG_CONFIG_HOME (or with a relative one) the entry lies in HOME's .config.
  for (const char* value : {static_cast<const char*>(nullptr), "relative/config"}) {
    // A null value removes the variable. A relative one is ignored, as the XDG rules demand
    // absolute paths.
    config.set(value);
    EXPECT_EQ(launcher::agent_file(), s / "home & co" / ".config" / "autostart" / (launcher::agent_label() + ".desktop"));
  }
  ASSERT_TRUE(launcher::set_starts_with_computer(true, error)) << error;
  EXPECT_TRUE(fs::exists(s / "home & co" / ".config" / "autostart" / (launcher::agent_label() + ".desktop")));
  EXPECT_TRUE(launcher::set_starts_with_computer(false, error));

  // XDG_CONFIG_HOME still holds the relative value from the loop above, so HOME is the only base
  // left. When it is relative or missing too, there is no place for the entry and switching on
  // must fail with a message.
  for (const char* value : {"relative/home", static_cast<const char*>(nullptr)}) {
    home.set(value);
    // Clearing the text first proves that the message comes from this call.
    error.clear();
    EXPECT_FALSE(launcher::set_starts_with_computer(true, error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(launcher::starts_with_computer());
  }
}

TEST(host_services, PowerRequests) {
  Scratch s("host-services-power");
  // Blanks before the request are skipped and words after it do not matter, but its case does:
  // "RESTART" asks for nothing.
  const std::pair<const char*, Power> cases[] = {
      {"restart now", Power::restart}, {"  shutdown\n", Power::shut_down}, {"RESTART", Power::none},
      {"", Power::none},               {"reboot", Power::none},
  };
  for (const auto& [text, request] : cases) {
    write_text(launcher::power_request_file(s.dir()), text);
    EXPECT_EQ(launcher::take_power_request(s.dir()), request) << text;
    // The file is removed even when its text is not understood, so a request acts once at most and
    // a bad one does not linger.
    EXPECT_FALSE(fs::exists(s / "power-request.txt"));
  }
  EXPECT_EQ(launcher::take_power_request(s.dir()), Power::none);
}

TEST(host_services, PowerRequestsGoToTheLoginManager) {
  Scratch s("host-services-tool");
  const fs::path tool = s / "bin" / "systemctl";
  // The script writes its arguments, one per line, to a file beside itself and exits with the code
  // found in another, so each case can choose the result and read what was asked.
  write_text(tool, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args\"\nexit \"$(cat \"$0.code\")\"\n");
  ::chmod(tool.c_str(), 0755);
  // The scratch folder comes first so that this systemctl is found before the real one. The rest
  // of PATH stays, because the script itself needs cat.
  const std::string path = (s / "bin").string() + ":" + launcher::variable("PATH").value_or("/usr/bin:/bin");
  ScopedVariable on_path("PATH", path.c_str());
  std::string error;
  // No request counts as success, and the missing arguments file shows that the tool was not even
  // started.
  EXPECT_TRUE(launcher::power(Power::none, error));
  EXPECT_FALSE(fs::exists(s / "bin" / "systemctl.args"));
  const std::tuple<Power, const char*, bool, const char*, const char*> cases[] = {
      {Power::restart, "1", false, "The computer would not restart.", "reboot\n"},
      {Power::shut_down, "2", false, "The computer would not shut down.", "poweroff\n"},
      {Power::restart, "0", true, "", "reboot\n"},
      {Power::shut_down, "0", true, "", "poweroff\n"},
  };
  for (const auto& [request, code, ok, message, arguments] : cases) {
    write_text(s / "bin" / "systemctl.code", code);
    // Last round's record is deleted, so the arguments read below can only come from this call.
    fs::remove(s / "bin" / "systemctl.args");
    error.clear();
    EXPECT_EQ(launcher::power(request, error), ok) << code;
    EXPECT_EQ(error, message);
    EXPECT_EQ(launchertest::read_text(s / "bin" / "systemctl.args"), arguments);
  }
  fs::remove(tool);
  error.clear();
  // PATH now holds nothing but the scratch folder. With the old remainder the real systemctl could
  // be found and the computer restarted.
  on_path.set((s / "bin").c_str());
  EXPECT_FALSE(launcher::power(Power::restart, error)) << "no login manager to ask";
  EXPECT_EQ(error, "The computer would not restart.");

  // The other desktop's form of the same requests.
  EXPECT_TRUE(launcher::scripted_power_command(Power::none).empty());
  // The literal is split after \xAB because the "e" of "event" is a hex digit and would be read as
  // part of the escape. The bytes are the UTF-8 forms of the angle quotes that enclose a raw event
  // code.
  EXPECT_EQ(launcher::scripted_power_command(Power::restart),
            (std::vector<std::string>{"/usr/bin/osascript", "-e",
                                      "tell application \"loginwindow\" to \xC2\xAB" "event aevtrrst\xC2\xBB"}));
  EXPECT_EQ(launcher::scripted_power_command(Power::shut_down),
            (std::vector<std::string>{"/usr/bin/osascript", "-e",
                                      "tell application \"loginwindow\" to \xC2\xAB" "event aevtrsdn\xC2\xBB"}));
  std::string steam;
  EXPECT_FALSE(launcher::can_add_to_steam());
  // Adding is refused by the call itself too, with a message to show, so a caller that did not ask
  // can_add_to_steam first still gets an answer.
  EXPECT_FALSE(launcher::add_to_steam(steam));
  EXPECT_EQ(steam, "Adding to Steam from here works on Linux and Steam Deck.");
}
