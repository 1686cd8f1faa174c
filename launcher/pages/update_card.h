// What the player sees of the self-updater: the update card on the pages, and the controls inside
// the update banner and the message banner at the top of the window, which the banners hand to
// their notice strips as the code that draws at the strip's control position.
#pragma once

#include <functional>
#include <set>
#include <string>

#include <imgui.h>

#include "launcher/update/messages.h"
#include "launcher/update/update_feed.h"
#include "launcher/update/updater.h"

namespace recomp {
class Ini;
}

namespace launcher {

// What the card and the banners need of the launcher around them.
struct UpdateSurroundings {
  recomp::Ini& settings;     // launcher.ini: the check switch and the messages hidden for good
  bool interactive = false;  // only an interactive run opens addresses with the system
  int look = 0;              // the description's look: a menu look keeps the news off a headed card
};

// The updater as the card and the banner use it: a status taken this frame and its two actions.
struct UpdateControls {
  Updater::Status status;
  bool busy = false;
  std::function<void()> check;
  std::function<void()> install;
};
// The updater, its status copied now.
UpdateControls update_controls(Updater& updater);

// Opens address with the system when the run is interactive and the address is a web page
// ("https://"); anything else the feed or the release list could carry is never opened.
bool open_address(bool interactive, const std::string& address);
bool openable_address(const std::string& address);

// The update card: drawn only when there is news equal to below, or always; headed draws its
// heading and leaves the whole card out while there is news on a menu-look description. game_running
// holds back Update and Install. width in screen pixels.
void update_card(const UpdateSurroundings& around, const UpdateControls& updater, bool game_running, float width,
                 bool below, bool always, bool headed);
// The same over the part's own updater, drawn only when it has one.
void update_card(UpdateFeed& feed, const UpdateSurroundings& around, bool game_running, float width, bool below,
                 bool always, bool headed);

// The update banner's controls: the bar while installing, "Check now" after a failed update, else
// the release page and Update, Install or Download. The size in design pixels the strip leaves.
ImVec2 update_banner_size(bool in_progress, bool failed);
void update_banner_controls(const UpdateSurroundings& around, const UpdateControls& updater, bool in_progress,
                            bool failed, bool game_running, ImVec2 at);

// What the message banner keeps between frames: "Do not show again", the messages dismissed this
// run, and the wish to put the focus back once a dismissal took the focused button away.
struct MessageBannerState {
  bool never = false;
  std::set<std::string> dismissed;
  bool refocus = false;
};
// The message banner's controls laid out: the link's label (empty without a link) and the widths,
// in design pixels.
struct MessageControls {
  std::string link_label;
  float link_width = 0;
  float dismiss_width = 0;
  float check_width = 0;
  float buttons_width = 0;  // the link, the gap and Dismiss
  float gap = 10;
};
MessageControls message_controls(const Message& message, const std::string& language);
// A button's width: the larger of 120 and its text plus 36 (design pixels).
float banner_button_width(const char* label);
// Draws the check box and the buttons from at; one_line and room_beside come from the strip's layout.
void message_banner_controls(const UpdateSurroundings& around, MessageBannerState& state, const Message& message,
                             const MessageControls& layout, bool one_line, bool room_beside, ImVec2 at);

}  // namespace launcher
