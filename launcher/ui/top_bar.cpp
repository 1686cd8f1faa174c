/*
 * Lays out the launcher's frame: the bar with icon, title, tabs and corner buttons, the update and
 * message strips, and the current page in a scrolling child window. The tabs and the page meet in
 * ui.page and ui.scroll_to_top: a press in the bar sets them, and show_page clamps the first and
 * uses up the second. The strips return the height they took in screen pixels, 0 when nothing
 * shows, so a caller can subtract it from the page's room. Much of the text is given in English
 * and translated on the way to the screen.
 */
#include "launcher/ui/top_bar.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "launcher/app/frame.h"
#include "launcher/app/host_services.h"
#include "launcher/pages/notice_strip.h"
#include "launcher/ui/animation.h"
#include "launcher/ui/blob.h"
#include "launcher/ui/key_chips.h"
#include "launcher/ui/theme.h"
#include "launcher/ui/widgets.h"
#include "shared/i18n/i18n.h"

namespace launcher {
namespace {

using ui::px;

constexpr float kBarHeight = 72;  // design pixels
constexpr float kWideLayout = 760;

bool any_running_in(const App& app) { return app.any_running(); }

// Speaks of the item submitted last, so it has to be called before another one follows the button
// whose mark is being drawn.
ImVec2 item_centre() {
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  return ImVec2((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f);
}

}  // namespace

// Gives the English name, untranslated. Pages without a case of their own, such as title and
// series, get an empty string and never null.
const char* tab_label(const Description& description, Page page) {
  switch (page) {
    case Page::game: return "Game";
    case Page::features: return description.settings_title ? description.settings_title : "Features";
    case Page::controllers: return "Controllers";
    case Page::library: return "Library";
    case Page::multi: return "Multi game";
    case Page::online: return "Online";
    case Page::tools: return "Tools";
    default: return "";
  }
}

void placeholder_page(const char* title, float width) {
  ui::text(title, ui::Font::semibold, 28, ui::palette()->text, width / ui::scale());
}

SDL_Texture* App::icon_texture() {
  if (icon_tried) return icon;
  // Set before the checks that can fail, so loading and decoding is tried once and not again in
  // each frame; after a failure the bar simply goes without a picture.
  icon_tried = true;
  if (!window) return nullptr;
  SDL_Renderer* renderer = SDL_GetRenderer(window);
  if (!renderer) return nullptr;
  // A description without an icon of its own shows the launcher's.
  const bool own = description->icon_png && description->icon_size;
  const void* bytes = own ? static_cast<const void*>(description->icon_png) : kIconPng.data();
  const size_t size = own ? description->icon_size : kIconPng.size();
  // The texture holds its own copy of the pixels, so the surface can be freed at once.
  if (SDL_Surface* picture = recomp::sdl::LoadPng(bytes, size)) {
    icon = SDL_CreateTextureFromSurface(renderer, picture);
    SDL_FreeSurface(picture);
  }
  return icon;
}

// Works inwards from both ends: x is the left group's end and moves right, right is the free edge
// at the other side and moves left. The shutdown button and the links are placed only if the gap
// between the two is wide enough.
void App::top_bar(float width) {
  const ui::Palette& p = *ui::palette();
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  const float height = px(kBarHeight);
  const float margin = px(24);
  const float icon_size = px(40);
  const float icon_y = origin.y + (height - icon_size) * 0.5f;

  ImDrawList* draw = ImGui::GetWindowDrawList();
  if (SDL_Texture* texture = icon_texture()) {
    draw->AddImage(texture, ImVec2(origin.x + margin, icon_y), ImVec2(origin.x + margin + icon_size, icon_y + icon_size));
  }
  const float title_x = origin.x + margin + icon_size + px(12);
  ImGui::SetCursorScreenPos(ImVec2(title_x, icon_y));
  ui::text("Kestrune", ui::Font::semibold, 16, p.text);
  int listed = 0;
  for (size_t i = 0; i < settings.slots.size(); ++i) listed += settings.slots[i]->has_program() && shown(i) ? 1 : 0;
  // The count's words agree with it: one game, else games (none included), in every language here.
  const std::string line = listed == 1 ? recomp::i18n::TrFormat("1 game · {}", {kShownVersion})
                                       : recomp::i18n::TrFormat("{} games · {}", {std::to_string(listed), kShownVersion});
  ImGui::SetCursorScreenPos(ImVec2(title_x, icon_y + px(22)));
  ui::text(line.c_str(), ui::Font::regular, 12.5f, p.text_secondary);
  // The tabs start after the wider of the two lines, so a long translation of the count pushes
  // them along and isn't covered.
  const float title_w = std::max(ui::text_size("Kestrune", ui::Font::semibold, 16).x,
                                 ui::text_size(line.c_str(), ui::Font::regular, 12.5f).x);

  // The tabs, with the shoulder buttons' chips around them while a gamepad drives the launcher.
  const std::vector<int> layout = single_layout();
  const float tab_h = 34;
  float x = title_x + title_w + px(32);
  const float tab_y = origin.y + (height - px(tab_h)) * 0.5f;
  const bool chips = ui::gamepad_in_use() && layout.size() > 1;
  auto chip = [&](const char* name) {
    ImGui::SetCursorScreenPos(ImVec2(x, origin.y + (height - px(20)) * 0.5f));
    ui::keycap(name);
    // The cap's width depends on its text, so the next position is read from the item just drawn.
    // The 8 pixel gap is already part of x afterwards.
    x = ImGui::GetItemRectMax().x + px(8);
  };
  if (chips) chip("LB");
  for (size_t i = 0; i < layout.size(); ++i) {
    const bool current = static_cast<int>(i) == ui.page;
    // An entry of 0 or more indexes the description's own pages; a negative one is the bitwise
    // complement of a Page. Page value 2 is stored as -3, and ~(-3) gives 2 back; the complement
    // is used because plain negation couldn't mark page 0.
    const char* label = layout[i] >= 0 ? description->pages[static_cast<size_t>(layout[i])].name
                                        : tab_label(*description, static_cast<Page>(~layout[i]));
    char id[96];
    // The part after ## isn't shown but counts for the id, so two tabs with the same name still
    // work as separate buttons.
    std::snprintf(id, sizeof id, "%s##tab%zu", label ? label : "", i);  // the button translates it
    ImGui::SetCursorScreenPos(ImVec2(x, tab_y));
    if (ui::button(id, current ? ui::Kind::secondary : ui::Kind::quiet, 0, true, tab_h)) {
      // Pressing the tab that is already open leaves the scroll position alone.
      if (!current) ui.scroll_to_top = true;
      ui.page = static_cast<int>(i);
    }
    // A one-time request: focus_item acts on the button just submitted, so this has to stay
    // directly after it, and the flag is dropped once served.
    if (current && ui.tab_focus) {
      ui::focus_item();
      ui.tab_focus = false;
    }
    const ImRect tab(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
    if (current) {
      // Reaches from 3 to 5 design pixels below the button. It depends on current as it was before
      // the press, so it moves to a newly pressed tab in the next frame.
      draw->AddRectFilled(ImVec2(tab.Min.x + px(10), tab.Max.y + px(3)), ImVec2(tab.Max.x - px(10), tab.Max.y + px(5)),
                          p.accent, px(1));
    }
    x = tab.Max.x + px(4);
  }
  if (chips) {
    x += px(4);
    chip("RB");
  }

  // The window's own buttons at the right: close, and shut down where the power menu is on.
  const float button = 34;
  float right = origin.x + width - margin;
  auto corner_button = [&](const char* id, const char* tip) {
    // right is moved by the button's width first, as the cursor needs the left edge, and then by a
    // gap of 6 that is in place for whatever comes next.
    right -= px(button);
    ImGui::SetCursorScreenPos(ImVec2(right, tab_y));
    const bool pressed = ui::button(id, ui::Kind::quiet, button, true, button);
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", recomp::i18n::Tr(tip));
    right -= px(6);
    return pressed;
  };
  if (corner_button("##close-launcher", "Close the launcher")) close_launcher();
  {
    // The button's label has nothing before ##, so it draws no text, and the cross is painted over
    // it by hand.
    const ImVec2 c = item_centre();
    const float r = px(6);
    draw->AddLine(ImVec2(c.x - r, c.y - r), ImVec2(c.x + r, c.y + r), p.text_secondary, px(1.5f));
    draw->AddLine(ImVec2(c.x - r, c.y + r), ImVec2(c.x + r, c.y - r), p.text_secondary, px(1.5f));
  }
  // Tests where the button's left edge would land before placing it. At scale 1 and width 1000,
  // right is 1000 - 24 - 34 - 6 = 936, the edge would be 902, and x has to be below 886.
  if (settings.ini.get("launcher", "power_menu") == "1" && right - px(button) > x + px(16)) {
    if (corner_button("##top-shutdown", shutdown_armed ? "Press again: shut down" : "Shut down")) {
      // Shutting down takes two presses: the first arms the button, which then turns to the danger
      // colour and changes its tip, and the second calls power. The flag is dropped whether or not
      // that succeeds, so another try starts with arming again.
      if (shutdown_armed) {
        std::string error;
        if (!power(Power::shut_down, error)) std::fprintf(stderr, "launcher: %s\n", error.c_str());
        shutdown_armed = false;
      } else {
        shutdown_armed = true;
      }
    }
    const ImVec2 c = item_centre();
    draw->AddCircle(c, px(6), shutdown_armed ? p.danger : p.text_secondary, 0, px(1.5f));
    draw->AddLine(ImVec2(c.x, c.y - px(8)), ImVec2(c.x, c.y - px(1)), shutdown_armed ? p.danger : p.text_secondary, px(1.5f));
  }
  // The library's links, when they leave room beside the rest of the bar.
  const float links = library_links_width();
  // The links need 24 design pixels free at their right and 16 at their left; otherwise they are
  // left out whole and not shortened.
  if (links > 0 && right - px(24) - links >= x + px(16)) {
    const float line = ui::text_size("A", ui::Font::regular, 12.5f).y;
    ImGui::SetCursorScreenPos(ImVec2(right - px(24) - links, origin.y + (height - line) * 0.5f));
    library_links();
  }

  draw->AddLine(ImVec2(origin.x, origin.y + height - 1), ImVec2(origin.x + width, origin.y + height - 1), p.border);
  // The pieces above moved the cursor about freely; this leaves it at the bar's lower left corner,
  // where the next part starts.
  ImGui::SetCursorScreenPos(ImVec2(origin.x, origin.y + height));
}

float App::update_banner(float width) {
  static const char* kId = "update-banner";
  const Updater* updater = update_feed().updater();
  // With no updater the default status stands in, so the code below needs no null checks.
  const Updater::Status status = updater ? updater->status() : Updater::Status{};
  const Updater::State state = status.state;
  const bool failure = update_feed().install_failed(state);
  if (!failure && !update_news()) {
    // Resetting while there is nothing to tell lets the strip start afresh when news comes back.
    reset_notice_strip(kId);
    return 0;
  }
  const std::string title =
      failure ? std::string(recomp::i18n::Tr("The update didn't work"))
              : recomp::i18n::TrFormat(state == Updater::State::relaunching ? "Version {}, installed" : "Version {} is out",
                                       {status.version});
  // The body is settled in steps, and later ones win: the status message, then the relaunch
  // failure once the tries are used up. Running games add a sentence to it, while the Online
  // page's hint replaces it, and only for an available update with no game running.
  std::string body = status.message.empty() ? std::string() : Updater::shown_message(status);
  if (state == Updater::State::relaunching && relaunch_failures >= kRelaunchTries) body = recomp::i18n::Tr(kRelaunchFailed);
  if (state == Updater::State::available || state == Updater::State::ready) {
    if (any_running_in(*this)) {
      body += recomp::i18n::Tr(" Quit the games that are running first.");
    } else if (state == Updater::State::available && own_page(ui.page, nullptr) == Page::online) {
      body = recomp::i18n::Tr(
          "Both players of a match need the same version. Update to play the players who have the new one.");
    }
  }
  const bool busy = state == Updater::State::installing || state == Updater::State::relaunching;
  // Room reserved for the buttons: narrower after a failure, and only 6 high while installing or
  // relaunching, when there is nothing to press.
  const ImVec2 buttons(px(failure ? 130 : 250), px(busy ? 6 : 36));
  // The banner's buttons come with the update page's actions.
  const float shown = notice_strip(kId, width, title.c_str(), body.c_str(), width >= px(kWideLayout), buttons,
                                   [](ImVec2) {});
  // The strip's height is claimed in the layout here, so what follows starts below it.
  if (shown > 0) ImGui::Dummy(ImVec2(width, shown));
  return shown;
}

float App::message_banner(float width, bool rule) {
  const Message* chosen = update_feed().message_to_show(settings.ini);
  if (!chosen) {
    // The empty id tells the feed that no message is on show.
    update_feed().show_message(std::string());
    return 0;
  }
  const std::string key = "message-" + chosen->id;
  // The strip's state is keyed by the message's id, and it is reset when show_message answers true
  // for that id.
  if (update_feed().show_message(chosen->id)) reset_notice_strip(key.c_str());
  const Message::Texts texts = chosen->in(recomp::i18n::Language());
  // One place of 120 for a message without a link and two with one, plus the check box and 24 for
  // gaps. The check box is measured because its label's width changes with the language.
  const float buttons_w = px(120) * (chosen->link.empty() ? 1 : 2) + ui::check_box_width("Do not show again") + px(24);
  const bool wide = width >= px(kWideLayout);
  // The strip's buttons come with the messages' actions.
  const float shown = notice_strip(key.c_str(), width, texts.title.c_str(), texts.text.c_str(), wide,
                                   ImVec2(buttons_w, px(36)), [](ImVec2) {});
  if (shown <= 0) return 0;
  // Taken before Dummy moves the cursor, since the rule belongs on the strip's last pixel row.
  const ImVec2 at = ImGui::GetCursorScreenPos();
  if (rule) {
    ImGui::GetWindowDrawList()->AddLine(ImVec2(at.x, at.y + shown - 1), ImVec2(at.x + width, at.y + shown - 1),
                                        ui::fade(ui::notice_ink(), 0.35f));
  }
  ImGui::Dummy(ImVec2(width, shown));
  return shown;
}

void App::show_page(float width, float height) {
  const int count = page_count();
  // The page count can shrink between frames, so the index is brought back into range before it is
  // used. With no pages the inner max gives 0, which keeps clamp's upper bound from falling below
  // its lower one.
  ui.page = std::clamp(ui.page, 0, std::max(count - 1, 0));
  const bool wide = ImGui::GetMainViewport()->Size.x / ui::scale() >= kWideLayout;
  const ImVec2 padding = wide ? ImVec2(px(44), px(40)) : ImVec2(px(24), px(26));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, padding);
  ImGui::PushStyleColor(ImGuiCol_ChildBg, 0u);
  // The id differs by page, so each one keeps its own scroll position. A child without a border
  // ignores the window padding unless AlwaysUseWindowPadding is set, and the padding must be
  // pushed before this call and popped right after, so that windows nested in the page don't
  // inherit it.
  ImGui::BeginChild(ImGuiID(ui.page + 100), ImVec2(width, height), false, ImGuiWindowFlags_NavFlattened | ImGuiWindowFlags_AlwaysUseWindowPadding);
  ImGui::PopStyleColor();
  ImGui::PopStyleVar();
  // Has to happen inside the child, because SetScrollY acts on the current window. Clearing the
  // flag leaves later frames free to scroll.
  if (ui.scroll_to_top) {
    ImGui::SetScrollY(0);
    ui::focus_next_item();
    ui.scroll_to_top = false;
  }
  const float content = std::min(px(720), width - 2 * padding.x);

  size_t game = 0;
  const Page which = own_page(ui.page, &game);
  const int own = port_page(ui.page);
  // The column stands in the middle of a wide window rather than leaving it empty on the right;
  // the pages a game draws itself take the width they find.
  const float centring = own >= 0 ? 0.0f : std::max(0.0f, std::floor((width - 2 * padding.x - content) * 0.5f));
  // At scale 1 and width 1200 the padding leaves 1112, the column takes 720, and half of the
  // remaining 392 indents it by 196.
  if (centring > 0) ImGui::Indent(centring);
  // Pages the description draws itself come first, ahead of the tests on which. One without a draw
  // function stays blank.
  if (own >= 0) {
    const OwnPage& drawn = description->pages[static_cast<size_t>(own)];
    if (drawn.draw) drawn.draw();
  } else if (which == Page::library && description->library_style != 1) {
    // The library layout.
    library_page(content / px(1.0f));
  } else if (which == Page::library) {
    library_grid(content);
  } else if (which == Page::title) {
    title_page(game, content / px(1.0f));
  } else if (which == Page::series) {
    series_page(game, content / px(1.0f));
  } else if (which == Page::multi) {
    multi_page(content / px(1.0f));
  } else if (which == Page::tools) {
    tools_page(content);
  } else if (which == Page::controllers) {
    controllers_page(content / px(1.0f));
  } else if (which == Page::online && library) {
    // The Online page has two forms: this one when there is a library, and the single game's form
    // in the next branch.
    online_page(content);
  } else if (which == Page::online) {
    single_online_page(content / px(1.0f));
  } else if (which == Page::features) {
    features_page(content);
  } else if (which == Page::game) {
    game_page(content);
  } else {
    // The four pages of this layout are drawn by their own parts as they come.
    placeholder_page(tab_label(*description, which), content);
  }
  browser();
  if (centring > 0) ImGui::Unindent(centring);
  // EndChild is owed whatever BeginChild returned, so no branch above may return early.
  ImGui::EndChild();

  // A library has a room of its own, followed from its Online page.
  if (library ? !library->room_address.empty() : !description->online.room_address.empty()) {
    // Without a library the room is followed from the Online page if the game offers one, and
    // otherwise from the Game page.
    const Page room = library || description->online_offered ? Page::online : Page::game;
    // Called in each frame that has a room address, with false as well: on another page, or while
    // a game runs, that tells it the room isn't being watched.
    follow_room(which == room && !any_running());
  }
}

}  // namespace launcher
