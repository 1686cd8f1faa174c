/*
 * Advances and draws the launcher by one frame. App::frame first runs the background steps and
 * collects finished results, then starts pending work and handles navigation, and only then
 * submits one window filling the viewport, so the drawing shows the state those steps left.
 * relaunch_step knows nothing of App: the caller lends it the flag, the failure count and the
 * start action, and closes the launcher when it answers true.
 */
#include "launcher/app/frame.h"

#include <imgui.h>

#include "launcher/app/game_logs.h"
#include "launcher/app/host_services.h"
#include "launcher/app/sidebar.h"
#include "launcher/ui/theme.h"

namespace launcher {

bool relaunch_step(bool interactive, Updater::State state, bool& done, int& failures,
                   const std::function<bool()>& start) {
  // With kRelaunchTries at 3, three failed starts raise failures to 1, 2 and 3, and the next call
  // returns here without calling start. done stops a second start in frames drawn after a
  // successful one.
  if (!interactive || done || failures >= kRelaunchTries || state != Updater::State::relaunching) return false;
  if (!start()) {
    ++failures;
    return false;
  }
  done = true;
  return true;
}

void App::frame() {
  saved_step();
  tool_step();
  covers_step();

  take_results();
  // The look beside the launcher waits for the start-up check, so it never replaces a good file.
  if (!files.looked_beside) {
    bool checking_any = false;
    for (const auto& slot : settings.slots) checking_any |= slot->checking.load();
    if (!checking_any) look_beside();
  }

  stopped_games_step();

  start_game_step();

  Updater* updater = update_feed().updater();
  // updater may be null; the test on the left then keeps status() from being called on it.
  if (updater && relaunch_step(runs.interactive, updater->status().state, relaunched, relaunch_failures,
                               [updater] { return updater->relaunch(); })) {
    close_launcher();
  }

  navigation();

  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(viewport->Pos);
  ImGui::SetNextWindowSize(viewport->Size);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, ui::palette()->background);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::Begin("##root", nullptr,
               ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                   ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse |
                   ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoBringToFrontOnFocus);
  // Begin has already taken these values for the root window; popping now keeps them from child
  // windows and popups opened inside it.
  ImGui::PopStyleVar(2);
  ImGui::PopStyleColor();
  const float width = ImGui::GetContentRegionAvail().x;
  if (library) {
    // The library layout: the sidebar, and right of it the message banner over the page.
    const float side = ui::px(sidebar_width(viewport->Size.x));
    sidebar(viewport->Size.y);
    ImGui::SetCursorScreenPos(ImVec2(viewport->Pos.x + side, viewport->Pos.y));
    message_banner(width - side, true);
    const float y = ImGui::GetCursorScreenPos().y;
    // The page begins at the banner's lower edge and gets the height left: with the viewport at 0,
    // 720 high, and y at 60, that is 660.
    ImGui::SetCursorScreenPos(ImVec2(viewport->Pos.x + side, y));
    show_page(width - side, viewport->Pos.y + viewport->Size.y - y);
  } else {
    top_bar(width);
    update_banner(width);
    message_banner(width, true);
    const ImVec2 left = ImGui::GetContentRegionAvail();
    show_page(left.x, left.y);
  }
  ImGui::End();
  ui.popup_open = ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
}

}  // namespace launcher
