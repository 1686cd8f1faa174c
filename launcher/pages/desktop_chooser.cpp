// The desktop's file and folder dialog in place of the launcher's own chooser.
#include <mutex>

#include "launcher/app/game_files.h"
#include "launcher/pages/folder_chooser.h"
#include "shared/i18n/i18n.h"
#include "shared/sdl/compat.h"

namespace launcher {

namespace {

DialogRequest request_for(GameFiles& files) {
  const FolderChooser& chooser = files.chooser;
  const GameSettings& settings = files.settings();
  const Description* d =
      chooser.slot < settings.slots.size() ? settings.slots[chooser.slot]->description : &settings.description();
  DialogRequest request;
  request.folders = chooser.folders;
  request.title = recomp::i18n::Tr(chooser.option >= 0 ? "Choose the folder"
                                   : chooser.folders    ? "Choose the folder your games are in"
                                                        : "Choose the file");
  request.start = chooser.folder;
  if (d && d->file_kind) request.kind = recomp::i18n::Tr(d->file_kind);
  const std::vector<std::string> kinds = accepted_kinds(d ? d->file_types : nullptr);
  if (!accepts_every_file(kinds)) request.extensions = kinds;
  return request;
}

// The answer goes where a pick in the launcher's own chooser goes.
void hand_over(GameFiles& files, const std::string& path) {
  const FolderChooser& chooser = files.chooser;
  if (chooser.folders && chooser.option >= 0) {
    files.set_folder_choice(chooser.slot, static_cast<size_t>(chooser.option), path);
  } else if (!chooser.folders && chooser.slot < files.settings().count()) {
    files.use_game_file(chooser.slot, path, false, nullptr);
  } else {
    files.find_in(path);
  }
}

}  // namespace

void desktop_chooser(GameFiles& files) {
  FolderChooser& chooser = files.chooser;
  std::string path;
  switch (chooser.desktop.take(path)) {
    case DesktopDialog::Outcome::open:
      chooser.open_asked = false;  // one chooser at a time: the open dialog has the player
      return;
    case DesktopDialog::Outcome::chosen:
      chooser.open_asked = false;
      hand_over(files, path);
      return;
    case DesktopDialog::Outcome::given_up:
      chooser.open_asked = true;  // the launcher's own chooser, in the same place
      return;
    case DesktopDialog::Outcome::none:
      break;
  }
  if (!chooser.open_asked || !chooser.desktop_dialogs) return;
  if (chooser.desktop.open(request_for(files), recomp::sdl::PushUserEvent)) chooser.open_asked = false;
}

}  // namespace launcher
