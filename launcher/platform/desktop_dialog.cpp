/*
 * Picks a dialog program from the environment, builds its command line and runs it on a detached
 * thread, then turns its output into a path. The thread and the DesktopDialog share one
 * mutex-guarded state: open marks it open, the thread stores the result, and take hands that
 * result over once and resets it. A new dialog can start as soon as the previous one has finished,
 * even if its result was not taken.
 */
#include "launcher/platform/desktop_dialog.h"

#include <mutex>
#include <thread>

#include "shared/service/child_program.h"
#include "shared/service/environment.h"

namespace launcher {

namespace {

// The '=' must follow the name directly, so a longer variable that begins with the same name does
// not match. The first match wins; an absent or empty variable gives an empty string.
std::string value_of(const std::vector<std::string>& environment, const std::string& name) {
  for (const std::string& entry : environment)
    if (entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 && entry[name.size()] == '=')
      return entry.substr(name.size() + 1);
  return {};
}

// Getting the bare name back unchanged counts as not found.
bool on_path(const std::string& program, const std::vector<std::string>& environment) {
  return program_on_path(program, environment) != program;
}

// Both cases of each extension: the dialogs match names exactly, the launcher's chooser does not.
std::string patterns(const std::vector<std::string>& extensions) {
  std::string text;
  for (const std::string& extension : extensions) {
    std::string upper = extension;
    for (char& c : upper) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    // "iso" becomes "*.iso *.ISO"; a mixed form such as "Iso" is not covered.
    for (const std::string& form : {extension, upper}) {
      if (!text.empty()) text += ' ';
      text += "*." + form;
    }
  }
  return text.empty() ? "*" : text;
}

}  // namespace

DialogTool dialog_tool(const std::vector<std::string>& environment) {
  // Searched for as a substring, since the variable may hold several names separated by colons.
  const bool kde = value_of(environment, "XDG_CURRENT_DESKTOP").find("KDE") != std::string::npos;
  if (kde && on_path("kdialog", environment)) return DialogTool::kdialog;
  if (on_path("zenity", environment)) return DialogTool::zenity;
  if (on_path("kdialog", environment)) return DialogTool::kdialog;
  return DialogTool::none;
}

std::vector<std::string> dialog_command(DialogTool tool, const DialogRequest& request) {
  std::string start = request.start.string();
  if (tool == DialogTool::zenity) {
    std::vector<std::string> words{"zenity", "--file-selection", "--title=" + request.title};
    if (request.folders) words.push_back("--directory");
    // A trailing separator makes zenity open the folder rather than select it.
    if (!start.empty()) words.push_back("--filename=" + (start.back() == '/' ? start : start + "/"));
    if (!request.folders) words.push_back("--file-filter=" + request.kind + " | " + patterns(request.extensions));
    return words;
  }
  if (tool == DialogTool::kdialog) {
    // The start folder is a positional argument ahead of the filter, so it needs a value even when
    // none was requested.
    if (start.empty()) start = ".";
    if (request.folders) return {"kdialog", "--title", request.title, "--getexistingdirectory", start};
    return {"kdialog", "--title", request.title, "--getopenfilename", start,
            request.kind + " (" + patterns(request.extensions) + ")"};
  }
  return {};
}

std::string dialog_answer(const std::string& output) {
  std::string line = output.substr(0, output.find('\n'));
  // Only an absolute path is accepted. Trailing slashes are then dropped, so "/games/" gives
  // "/games", while "/" stays whole.
  if (line.empty() || line.front() != '/' || line.find('\0') != std::string::npos) return {};
  while (line.size() > 1 && line.back() == '/') line.pop_back();
  return line;
}

struct DesktopDialog::Shared {
  std::mutex mutex;
  Outcome outcome = Outcome::none;
  std::string path;
};

DesktopDialog::DesktopDialog() : shared_(std::make_shared<Shared>()) {}

bool DesktopDialog::open(const DialogRequest& request, std::function<void()> closed) {
  const std::vector<std::string> command = dialog_command(dialog_tool(environment_copy()), request);
  if (command.empty()) return false;
  {
    std::lock_guard<std::mutex> hold(shared_->mutex);
    // Tested and set under one lock, so two calls cannot both start a dialog.
    if (shared_->outcome == Outcome::open) return false;
    shared_->outcome = Outcome::open;
    shared_->path.clear();
  }
  // Detached: the thread owns what it touches, so a launcher that closes never waits for the player.
  std::thread([shared = shared_, command, closed = std::move(closed)] {
    std::string output;
    // Blocks this thread until the dialog exits; a non-zero exit code discards the output and ends
    // as given_up.
    const int code = run_program(command[0], {command.begin() + 1, command.end()}, &output);
    const std::string path = code == 0 ? dialog_answer(output) : std::string();
    {
      std::lock_guard<std::mutex> hold(shared->mutex);
      shared->outcome = path.empty() ? Outcome::given_up : Outcome::chosen;
      shared->path = path;
    }
    // Called after the lock is released, so it may call take itself. It can run after the
    // DesktopDialog is gone, so whatever it captures must live long enough.
    if (closed) closed();
  }).detach();
  return true;
}

DesktopDialog::Outcome DesktopDialog::take(std::string& path) {
  std::lock_guard<std::mutex> hold(shared_->mutex);
  const Outcome outcome = shared_->outcome;
  // An open dialog is reported without being reset. After given_up the caller's path is
  // overwritten with an empty one.
  if (outcome == Outcome::chosen || outcome == Outcome::given_up) {
    path = std::move(shared_->path);
    shared_->outcome = Outcome::none;
  }
  return outcome;
}

}  // namespace launcher
