/*
 * Draws the one-game Online tab and holds the parts its lists share: saved settings, refresh
 * timing, headings and empty rows. load fills the name and address buffers from the settings a
 * single time, after which the cards edit them in place. refresh turns the setting into seconds,
 * and every derives the waiting room's period from it. refresh_lists zeroes the time stamps those
 * periods are measured from, which makes both lists due again.
 */
#include "launcher/online/online_page.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "launcher/online/host_join_card.h"
#include "launcher/online/online_args.h"
#include "launcher/online/online_room.h"
#include "launcher/pages/card.h"
#include "launcher/ui/progress.h"
#include "launcher/ui/theme.h"
#include "launcher/ui/widgets.h"
#include "shared/i18n/i18n.h"
#include "shared/settings/ini.h"
#include "shared/text/clean_text.h"

namespace launcher {
namespace {

constexpr const char* kSection = "online";
// Without focus, and with the refresh off, the waiting room still checks in this often.
constexpr int kBackgroundPeriodMs = 10000;

// Cuts the text to fit and always terminates it. The size must be at least 1, as size - 1 would
// wrap around at 0.
void copy_into(char* buffer, size_t size, const std::string& text) {
  const size_t n = std::min(text.size(), size - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

}  // namespace

std::string address_line(const LocalAddress& address) {
  return address.label.empty() ? address.address : address.address + " (" + address.label + ")";
}

void single_online_page(OnlineRoom& online, float width) {
  OnlineLauncher& launcher = online.launcher();
  const Description* description = launcher.description();
  const ui::Palette& p = *ui::palette();
  ui::text("Online", ui::Font::semibold, 28.0f, p.text);
  const char* help = description ? description->online.help : nullptr;
  if (help && *help) {
    ui::gap(8);
    // The wrap width is in design pixels: 900 screen pixels at scale 1.5 give 600, which is below
    // the 620 limit.
    ui::text(help, ui::Font::regular, 15.0f, p.text_secondary, std::min(620.0f, width / ui::scale()));
  }
  ui::gap(26);
  if (description) {
    community_card(width, description->community_link, description->community_title, description->community_text,
                   description->community_button, launcher.interactive());
  }
  online_card(online, 0, width, launcher.can_play(0));
}

void community_card(float width, const std::string& address, const char* title, const char* note, const char* button,
                    bool interactive) {
  if (address.empty()) return;
  Card card = open_card(width, true);
  // The button stands first in the condition, so it is drawn in a run that is not interactive too.
  setting_row(card, true, title, note, 150, 36, [&](ImVec2) {
    // Opening a page reaches outside the launcher: a screenshot run must not.
    if (ui::button(button, ui::Kind::primary, 150, true, 36) && interactive) SDL_OpenURL(address.c_str());
  });
  end_card(card);
  ui::gap(24);
}

void OnlineRoom::load() {
  // Loading again would overwrite what the player has typed since.
  if (loaded_) return;
  loaded_ = true;
  const recomp::Ini& ini = launcher_.settings();
  // The limits 255 and 63 are one less than the buffers, leaving room for the terminator.
  copy_into(address_, sizeof address_, recomp::CutToCharacters(ini.get(kSection, "address"), 255));
  copy_into(name_, sizeof name_, recomp::CutToCharacters(ini.get(kSection, "name"), 63));
  address_lines_.clear();
  for (const LocalAddress& a : local_addresses()) address_lines_.push_back(address_line(a));
}

int OnlineRoom::refresh() const {
  const std::string value = launcher_.settings().get(kSection, "refresh");
  if (value == "0") return 0;
  if (value == "5") return 5;
  if (value == "10") return 10;
  // An empty or unknown setting counts as 3 seconds; only "0" turns the timed refresh off.
  return 3;
}

int OnlineRoom::every() const {
  const int seconds = refresh();
  // A refresh of 5 gives 5000 ms in focus. Without focus, or with a refresh of 0, it is 10000 ms,
  // so the period is never zero.
  const int period = seconds > 0 ? seconds * 1000 : kBackgroundPeriodMs;
  return launcher_.focused() ? period : kBackgroundPeriodMs;
}

void OnlineRoom::refresh_lists() {
  room_refresh_asked_ = true;
  // A zero time makes follow_lobby fetch once no job is running, whatever the refresh setting.
  lobby_time_ = 0;
  room_answered_ = 0;
}

void live_label(OnlineRoom& online, const char* label, bool busy, float width) {
  const ui::Palette& p = *ui::palette();
  const ImVec2 start = ImGui::GetCursorScreenPos();
  const int refresh = online.refresh();
  const std::string right =
      refresh > 0 ? recomp::i18n::TrFormat("Updates every {} seconds", {std::to_string(refresh)}) : "Refresh";
  const ImVec2 size = ui::text_size(right.c_str(), ui::Font::regular, 12.5f);
  // Aligns the text to the right edge: a start of 100, a width of 600 and a text 120 wide give
  // 580.
  const float right_x = start.x + width - size.x;
  ImGui::SetCursorScreenPos(ImVec2(right_x - ui::px(4), start.y));
  if (refresh > 0) {
    ui::text(right.c_str(), ui::Font::regular, 12.5f, p.text_faint);
  } else {
    // The link's ID is the same for every list, so the heading's label keeps several on one page
    // apart.
    ImGui::PushID(label);
    if (ui::link("##refresh-lists", right.c_str(), 12.5f)) online.refresh_lists();
    ImGui::PopID();
  }
  if (busy) ui::spinner(ImVec2(right_x - ui::px(16), start.y + size.y * 0.5f), ui::px(5), p.text_faint);
  // Back to the start, so the heading shares the line with the text on the right and the following
  // content begins at the left edge.
  ImGui::SetCursorScreenPos(start);
  ui::text(label, ui::Font::semibold, 12.5f, p.text_secondary);
  ui::gap(10);
}

void empty_row(const Card& card, const char* text, bool busy) {
  // The control area is 24 wide only while busy, and the spinner sits at its centre, 12 in from
  // each side.
  setting_row(card, true, text, nullptr, busy ? 24.0f : 0.0f, busy ? 24.0f : 0.0f, [&](ImVec2 at) {
    if (busy) ui::spinner(ImVec2(at.x + ui::px(12), at.y + ui::px(12)), ui::px(7), ui::palette()->text_secondary);
  });
}

}  // namespace launcher
