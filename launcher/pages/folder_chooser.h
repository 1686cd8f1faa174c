// The launcher's own file and folder chooser: a modal list of one folder at a time, reachable by
// mouse and gamepad alike, for the disc image, a folder option or the folder to search for games.
// Here are its state, the listing with its order, and the accepted file kinds.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "launcher/platform/desktop_dialog.h"

namespace launcher {

class GameFiles;

// One entry of a listed folder; a link counts as what it points to.
struct FolderEntry {
  std::string name;
  bool folder = false;
};

// What the chooser keeps in the App between frames and between openings.
struct FolderChooser {
  size_t slot = 0;          // past the last slot: no particular game (searching for games)
  bool folders = false;     // it picks a folder ("Use this folder") rather than a file
  int option = -1;          // the folder option of the slot's description the folder is for, or -1
  bool open_asked = false;  // the next browser() opens the popup
  bool fresh = false;       // a new listing: scroll to the top and focus the first row
  std::filesystem::path folder;
  std::vector<FolderEntry> entries;
  // The desktop's own dialog is offered first where there is one; the launcher program turns this
  // on, tests of the launcher's own chooser leave it off.
  bool desktop_dialogs = false;
  DesktopDialog desktop;
};

// Draws the chooser after every page while it is open, and hands what it picked to the files part.
void browser(GameFiles& files);
// Called first by browser(): an asked opening goes to the desktop's dialog when one is there, and
// its answer to the files part; a cancelled or failed dialog, or none, leaves the opening to the
// launcher's own chooser.
void desktop_chooser(GameFiles& files);

// The file kinds of a ";"-separated list, lower-cased; no list stands for "*".
std::vector<std::string> accepted_kinds(const char* types);
// Whether "*" is one of the kinds, as a whole entry ("*.chd" is no wildcard).
bool accepts_every_file(const std::vector<std::string>& kinds);
// Folders before files; then names compared byte by byte with ASCII letters lower-cased.
bool shown_before(const FolderEntry& a, const FolderEntry& b);
// The folder's visible sub-folders and files of the kinds, in display order. An unreadable folder
// gives what could be read (nothing when it cannot be opened at all).
std::vector<FolderEntry> list_entries(const std::filesystem::path& folder, const std::vector<std::string>& kinds);
// The path lexically normalised, without a trailing separator unless it is a root.
std::filesystem::path listed_folder(const std::filesystem::path& path);

}  // namespace launcher
