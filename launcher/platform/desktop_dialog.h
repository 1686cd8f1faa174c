// The desktop's own file and folder dialogs: zenity or kdialog run as child programs, each on a
// thread of its own so the launcher keeps drawing while the player looks for a file.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace launcher {

enum class DialogTool { none, zenity, kdialog };

struct DialogRequest {
  bool folders = false;                // a folder rather than a file
  std::string title;
  std::filesystem::path start;         // the folder the dialog opens in
  std::string kind;                    // the name of the accepted files ("Nembra disc image")
  std::vector<std::string> extensions;  // lower-case, without the dot; empty: every file
};

// The dialog program of this desktop in a copy of the environment: kdialog first on a KDE desktop,
// else zenity, else kdialog; none when neither is on the copy's PATH.
DialogTool dialog_tool(const std::vector<std::string>& environment);

// The program and its arguments that ask the tool for the request.
std::vector<std::string> dialog_command(DialogTool tool, const DialogRequest& request);

// What the dialog printed, when it names an absolute path on its first line; else empty.
std::string dialog_answer(const std::string& output);

// One desktop dialog at a time. A dialog still open when this goes is left to finish on its own.
class DesktopDialog {
 public:
  enum class Outcome { none, open, chosen, given_up };

  DesktopDialog();
  // Starts the dialog; false when this desktop has none or one is open. `closed` runs on the
  // dialog's thread once the player has answered.
  bool open(const DialogRequest& request, std::function<void()> closed);
  // open until the player answers; then chosen (with `path`) or given_up (cancelled, or the dialog
  // failed) once, and none after that.
  Outcome take(std::string& path);

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

}  // namespace launcher
