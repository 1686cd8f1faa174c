// The desktop dialog's choice of program, the words it is given and how its answer is read.
#include "launcher/platform/desktop_dialog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/launcher/launcher_scratch.h"

namespace fs = std::filesystem;
using launcher::DialogRequest;
using launcher::DialogTool;
using Words = std::vector<std::string>;

// The program has to be on the PATH before the desktop counts: KDE prefers kdialog when both are
// there, yet takes zenity when that is the only one found.
TEST(desktop_dialog, ToolFollowsTheDesktopAndWhatIsOnThePath) {
  launchertest::Scratch s("desktop-dialog-tools");
  for (const char* name : {"both/zenity", "both/kdialog", "zenity/zenity", "kdialog/kdialog"}) {
    launchertest::write_text(s / name, "#!/bin/sh\n");
    ::chmod((s / name).c_str(), 0755);
  }
  // No file is written under "none", so that PATH offers neither program.
  const std::string both = "PATH=" + (s / "both").string(), zenity = "PATH=" + (s / "zenity").string(),
                    kdialog = "PATH=" + (s / "kdialog").string(), none = "PATH=" + (s / "none").string();
  // One case puts the desktop ahead of PATH, so the order of the entries must not matter.
  // "ubuntu:GNOME" is a colon-separated list, as XDG_CURRENT_DESKTOP may be.
  const std::pair<Words, DialogTool> cases[] = {
      {{both}, DialogTool::zenity},
      {{both, "XDG_CURRENT_DESKTOP=KDE"}, DialogTool::kdialog},
      {{"XDG_CURRENT_DESKTOP=ubuntu:GNOME", both}, DialogTool::zenity},
      {{zenity, "XDG_CURRENT_DESKTOP=KDE"}, DialogTool::zenity},
      {{kdialog}, DialogTool::kdialog},
      {{none, "XDG_CURRENT_DESKTOP=KDE"}, DialogTool::none},
  };
  for (const auto& [environment, tool] : cases) EXPECT_EQ(launcher::dialog_tool(environment), tool) << environment[0];
}

TEST(desktop_dialog, CommandsForFilesAndFolders) {
  DialogRequest file;
  file.title = "Choose the file";
  file.start = "/home/p/My Games";
  file.kind = "Nembra disc image";
  file.extensions = {"chd", "cue"};
  // The folder request keeps the kind and extensions of the file request, so its expected words
  // also show that a folder dialog is given no filter.
  DialogRequest folder = file;
  folder.folders = true;
  folder.title = "Choose the folder";
  DialogRequest any = file;
  // The kind stays when the extensions go: the filter keeps its name and matches everything with a
  // bare *.
  any.extensions.clear();
  any.start = "/";
  // Each extension appears in lower and upper case, so "chd" becomes "*.chd *.CHD". Zenity's start
  // folder ends in a slash, but "/" is not doubled; kdialog gets the path as it is.
  const std::tuple<DialogTool, DialogRequest, Words> cases[] = {
      {DialogTool::zenity, file,
       {"zenity", "--file-selection", "--title=Choose the file", "--filename=/home/p/My Games/",
        "--file-filter=Nembra disc image | *.chd *.CHD *.cue *.CUE"}},
      {DialogTool::zenity, folder,
       {"zenity", "--file-selection", "--title=Choose the folder", "--directory", "--filename=/home/p/My Games/"}},
      {DialogTool::zenity, any,
       {"zenity", "--file-selection", "--title=Choose the file", "--filename=/", "--file-filter=Nembra disc image | *"}},
      {DialogTool::kdialog, file,
       {"kdialog", "--title", "Choose the file", "--getopenfilename", "/home/p/My Games",
        "Nembra disc image (*.chd *.CHD *.cue *.CUE)"}},
      {DialogTool::kdialog, folder,
       {"kdialog", "--title", "Choose the folder", "--getexistingdirectory", "/home/p/My Games"}},
      {DialogTool::none, file, {}},
  };
  // The words are compared one by one, so "My Games" stays inside a single argument and carries no
  // shell quoting.
  for (const auto& [tool, request, words] : cases) EXPECT_EQ(launcher::dialog_command(tool, request), words);
}

TEST(desktop_dialog, AnswerIsTheFirstLineWhenItIsAnAbsolutePath) {
  // Only the first line counts: an empty one gives no answer even when a path follows. A trailing
  // slash is dropped except from "/" itself. The explicit length of 11 keeps the bytes after the
  // NUL; without it the literal would end at "/games/a", an acceptable path.
  const std::pair<std::string, std::string> cases[] = {
      {"/games/disc.chd\n", "/games/disc.chd"},
      {"/games/a b/\n", "/games/a b"},
      {"/\n", "/"},
      {"/games/x.cue\nGtk-Message: noise\n", "/games/x.cue"},
      {"relative/disc.chd\n", ""},
      {"", ""},
      {"\n/games/disc.chd\n", ""},
      {std::string("/games/a\0b\n", 11), ""},
  };
  for (const auto& [output, answer] : cases) EXPECT_EQ(launcher::dialog_answer(output), answer) << output;
}
