// An application object with a library of made-up games, each with a usable file unless told.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tests/launcher/app/app_fixture.h"

namespace launchertest {

// The constructor's defaults let a test list only the leading values it needs: {"mod", "", "",
// "base"} sets an id and a base. Lines are filled by position, so a new value belongs at the end
// or existing lines change meaning.
struct GameLine {
  GameLine(std::string id_, std::string title_ = "", std::string series_ = "", std::string base_ = "",
           std::string released_ = "", std::string hardware_ = "")
      : id(std::move(id_)), title(std::move(title_)), series(std::move(series_)), base_id(std::move(base_)),
        released(std::move(released_)), hardware(std::move(hardware_)) {}

  std::string id;
  std::string title;
  std::string series;
  std::string base_id;
  std::string released;
  std::string hardware;
};

class LibraryTree : public AppTree {
 public:
  explicit LibraryTree(const std::string& name) : AppTree(name) {}

  // The games and launcher.ini have to be in place before make builds the App. The slots are then
  // filled in by index, so line i describes slot i.
  std::unique_ptr<launcher::App> make_library(const std::vector<GameLine>& lines, const std::string& ini_text = "",
                                              const launcher::Library* library = nullptr) {
    std::vector<std::string> ids;
    for (const GameLine& l : lines) ids.push_back(l.id);
    games(ids);
    if (!ini_text.empty()) write_text(home() / "launcher.ini", ini_text);
    auto app = make(library);
    for (size_t i = 0; i < lines.size(); ++i) {
      launcher::App::Slot& slot = *app->settings.slots[i];
      // An untitled game is titled by its id, so name sorting still has something to work on.
      slot.title = lines[i].title.empty() ? lines[i].id : lines[i].title;
      slot.series = lines[i].series;
      slot.base_id = lines[i].base_id;
      slot.released = lines[i].released;
      slot.hardware = lines[i].hardware;
      // Only the path is set and no such disc is written, so tests can't go on to read it.
      slot.file = "/discs/" + lines[i].id + ".cue";
      slot.check.state = 0;
    }
    // The App was built before the slots had their titles, series and bases. Kept filter answers
    // are dropped and the order is worked out again from the filled slots.
    app->forget_filters();
    app->load_order();
    return app;
  }

  static std::vector<std::string> ids(const launcher::App& app, const std::vector<size_t>& games) {
    std::vector<std::string> out;
    for (size_t g : games) out.push_back(app.settings.slots[g]->id);
    return out;
  }
};

}  // namespace launchertest
