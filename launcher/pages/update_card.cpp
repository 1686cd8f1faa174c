/*
 * Shows the updater's state as a card and draws the controls of the update and message banners.
 * The card and the update banner both work from an UpdateControls and share release_buttons for
 * the states that offer a release. Web addresses are opened through open_address, which filters
 * them first. The message banner takes two steps: message_controls measures the buttons, then
 * message_banner_controls places and draws them with those widths.
 */
#include "launcher/pages/update_card.h"

#include <SDL.h>

#include <algorithm>

#include "launcher/app/data_folder.h"
#include "launcher/pages/card.h"
#include "launcher/ui/animation.h"
#include "launcher/ui/progress.h"
#include "launcher/ui/theme.h"
#include "launcher/ui/widgets.h"
#include "shared/i18n/i18n.h"

namespace launcher {
namespace {

using State = Updater::State;

constexpr const char* kVersion = "0.4.0";

bool is(const UpdateControls& u, State s) { return u.status.state == s; }

// Calling an empty std::function throws, so controls left without an action do nothing here
// instead.
void call(const std::function<void()>& action) {
  if (action) action();
}

// The release page and the second button of states 3, 4 and 8; kind picks the card's or the
// banner's look.
void release_buttons(const UpdateSurroundings& around, const UpdateControls& u, bool game_running, ui::Kind first_kind,
                     ui::Kind second_kind, bool disabled_update) {
  // In cannot_update the install button gives way to Download when there is an address for it, or
  // to a disabled Update if the caller asks for one. The card asks for it and the banner doesn't.
  const bool cannot = is(u, State::cannot_update);
  if (ui::button(cannot ? "Releases" : "What's new", first_kind, 120, !u.status.page.empty(), 36)) {
    open_address(around.interactive, u.status.page);
  }
  if (cannot) {
    if (!u.status.download.empty()) {
      ImGui::SameLine(0, ui::px(10));
      if (ui::button("Download", second_kind, 120, true, 36)) open_address(around.interactive, u.status.download);
    } else if (disabled_update) {
      ImGui::SameLine(0, ui::px(10));
      ui::button("Update", second_kind, 120, false, 36);
    }
    return;
  }
  ImGui::SameLine(0, ui::px(10));
  if (ui::button(is(u, State::ready) ? "Install" : "Update", second_kind, 120, !game_running, 36)) call(u.install);
}

}  // namespace

UpdateControls update_controls(Updater& updater) {
  UpdateControls u;
  u.status = updater.status();
  u.busy = updater.busy();
  // Both actions hold the updater by reference, so the controls must not outlive it.
  u.check = [&updater] { updater.check(); };
  u.install = [&updater] { updater.install(); };
  return u;
}

// With position 0, rfind can match only at the very start. A leading space, plain http or a scheme
// in capitals all fail, and so does an empty address.
bool openable_address(const std::string& address) { return address.rfind("https://", 0) == 0; }

// True only when SDL accepted the request; SDL_OpenURL returns 0 on success.
bool open_address(bool interactive, const std::string& address) {
  if (!interactive || !openable_address(address)) return false;
  return SDL_OpenURL(address.c_str()) == 0;
}

void update_card(const UpdateSurroundings& around, const UpdateControls& u, bool game_running, float width, bool below,
                 bool always, bool headed) {
  const State state = u.status.state;
  const bool news = update_news(state);
  // A page can call this in two places, with below true and with below false: news is drawn at the
  // first and the other states at the second. Passing always skips this choice.
  if (!always && news != below) return;
  if (headed && news && around.look != 0) return;
  if (!below) ui::gap(36);
  if (headed) {
    ui::text(news ? "NEW VERSION" : "UPDATES", ui::Font::semibold, 12.5f,
             news ? ui::palette()->accent : ui::palette()->text_secondary);
    ui::gap(10);
  }
  Card card = open_card(width, news);

  std::string label;
  // Tested before news, so the "installed" wording wins whatever update_news says of this state.
  if (state == State::relaunching) {
    label = recomp::i18n::TrFormat("Version {}, installed", {u.status.version});
  } else if (!news) {
    label = recomp::i18n::TrFormat("Version {}", {kVersion});
  } else {
    label = recomp::i18n::TrFormat("Version {} is out", {u.status.version});
  }
  std::string note = state == State::idle ? recomp::i18n::Tr("Not checked yet.") : Updater::shown_message(u.status);
  if ((state == State::available || state == State::ready) && game_running) {
    note += recomp::i18n::Tr(" Quit the games that are running first.");
  }
  setting_row(card, true, label.c_str(), note.c_str(), news ? 250 : 150, 36, [&](ImVec2 at) {
    switch (state) {
      case State::available:
      case State::cannot_update:
      case State::ready:
        release_buttons(around, u, game_running, ui::Kind::secondary, ui::Kind::primary, true);
        break;
      case State::installing:
      case State::relaunching:
        // Centres the bar in the row's height: (36 - 6) / 2 = 15.
        ImGui::SetCursorScreenPos(ImVec2(at.x, at.y + ui::px(15)));
        ui::progress_bar(ImGui::GetID("update-progress"), static_cast<float>(u.status.progress), 250, 6);
        break;
      default:
        // Dear ImGui makes the ID from the part after ###, so this stays the same button while its
        // label changes.
        if (ui::button(state == State::checking ? "Checking…###check" : "Check now###check", ui::Kind::secondary, 150,
                       !u.busy, 36)) {
          call(u.check);
        }
        break;
    }
  });
  if (!news) {
    // Any value other than "0" counts as on.
    const bool checks = around.settings.get("update", "check") != "0";
    setting_row(card, false, "Check when the launcher opens",
                "Asks GitHub for the list of releases and any message from the developer, once each time the launcher "
                "opens. No update is downloaded until you choose Update.",
                42, 24, [&](ImVec2) {
                  if (ui::toggle("##update-check", checks)) {
                    around.settings.set("update", "check", checks ? "0" : "1");
                    save_settings(around.settings);
                  }
                });
  }
  end_card(card);
  if (below) ui::gap(24);
}

void update_card(UpdateFeed& feed, const UpdateSurroundings& around, bool game_running, float width, bool below,
                 bool always, bool headed) {
  if (!feed.updater()) return;
  update_card(around, update_controls(*feed.updater()), game_running, width, below, always, headed);
}

// In design pixels. Progress is a 250 by 6 bar even when failed is set, a failure has one button
// of 130 by 36, and the remaining case has room for two buttons: 120 + 10 + 120 = 250.
ImVec2 update_banner_size(bool in_progress, bool failed) {
  return ImVec2(failed && !in_progress ? 130.0f : 250.0f, in_progress ? 6.0f : 36.0f);
}

void update_banner_controls(const UpdateSurroundings& around, const UpdateControls& u, bool in_progress, bool failed,
                            bool game_running, ImVec2 at) {
  ImGui::SetCursorScreenPos(at);
  if (in_progress) {
    const ImVec2 size = update_banner_size(true, failed);
    const float w = ui::px(size.x), h = ui::px(size.y);
    ImDrawList* list = ImGui::GetWindowDrawList();
    list->AddRectFilled(at, ImVec2(at.x + w, at.y + h), ui::fade(ui::notice_ink(), 0.25f), h * 0.5f);
    const float filled = std::clamp(static_cast<float>(u.status.progress), 0.0f, 1.0f) * w;
    // The fill is never narrower than it is high, which leaves room for its rounded ends: 1% at
    // scale 1 would be 2.5 wide and is drawn 6 wide. At 0 there is no fill.
    if (filled > 0) list->AddRectFilled(at, ImVec2(at.x + std::max(filled, h), at.y + h), ui::notice_ink(), h * 0.5f);
    // Shapes added to the draw list take up no layout space, so Dummy claims the bar's area.
    ImGui::Dummy(ImVec2(w, h));
    return;
  }
  if (failed) {
    if (ui::button("Check now", ui::Kind::dark_fill, 130, !u.busy, 36)) call(u.check);
    return;
  }
  release_buttons(around, u, game_running, ui::Kind::on_notice, ui::Kind::dark_fill, false);
}

float banner_button_width(const char* label) {
  // text_size is in screen pixels, hence the division by the scale. A label 70 wide gives 70 + 36
  // = 106 and is raised to 120; one 100 wide gives 136.
  return std::max(120.0f, ui::text_size(label, ui::Font::semibold, 14.0f).x / ui::scale() + 36.0f);
}

MessageControls message_controls(const Message& message, const std::string& language) {
  MessageControls layout;
  // Without a link, link_label stays empty, which the width sum below and message_banner_controls
  // both take to mean no link button.
  if (!message.link.empty()) {
    const std::string button = message.in(language).button;
    layout.link_label = button.empty() ? std::string(recomp::i18n::Tr("Read more")) : button;
    layout.link_width = banner_button_width(layout.link_label.c_str());
  }
  layout.dismiss_width = banner_button_width("Dismiss");
  layout.check_width = ui::check_box_width("Do not show again") / ui::scale();
  layout.buttons_width = layout.dismiss_width + (layout.link_label.empty() ? 0 : layout.link_width + layout.gap);
  return layout;
}

void message_banner_controls(const UpdateSurroundings& around, MessageBannerState& state, const Message& message,
                             const MessageControls& layout, bool one_line, bool room_beside, ImVec2 at) {
  ImVec2 check_at = at, buttons_at = at;
  // Three layouts: the check box above the buttons, the check box before them, or the buttons
  // first. With a check_width of 160 at scale 1, the second puts the buttons 178 to the right.
  if (!one_line) {
    buttons_at = ImVec2(at.x, at.y + ui::px(36));
  } else if (room_beside) {
    buttons_at = ImVec2(at.x + ui::px(layout.check_width + 18), at.y);
  } else {
    check_at = ImVec2(at.x + ui::px(layout.buttons_width + 18), at.y);
  }
  ImGui::SetCursorScreenPos(check_at);
  if (ui::check_box("##never", "Do not show again", state.never, ui::notice_ink())) state.never = !state.never;

  ImGui::SetCursorScreenPos(buttons_at);
  if (!layout.link_label.empty()) {
    const std::string label = layout.link_label + "###link";
    if (ui::button(label.c_str(), ui::Kind::on_notice, layout.link_width, true, 36)) {
      open_address(around.interactive, message.link);
    }
    ImGui::SameLine(0, ui::px(layout.gap));
  }
  if (ui::button("Dismiss", ui::Kind::dark_fill, layout.dismiss_width, true, 36)) {
    // Any dismissal adds the id to the set in state, but the setting is written only if the box is
    // ticked at that moment. Ticking it alone saves nothing.
    state.dismissed.insert(message.id);
    if (state.never) {
      around.settings.set("messages", message.id, "hidden");
      save_settings(around.settings);
    }
    if (ui::focus_shown()) state.refocus = true;
    ui::request_frames(2);
  }
}

}  // namespace launcher
