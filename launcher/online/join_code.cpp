/*
 * Lets the player join a match by typing its code. Pressing Join cleans the typed text and starts
 * a lookup on a separate thread; each later drawing of the card polls for the answer without
 * waiting. An answer either starts the game at once or leaves a note, and when the game is known
 * but not ready to play, the Join button gives way to one that chooses its files. Those outcomes
 * live in OnlineRoom, and editing the field clears them. One lookup runs at a time, which the Join
 * button enforces.
 */
#include "launcher/online/join_code.h"

#include <chrono>
#include <future>
#include <thread>
#include <utility>

#include "launcher/online/online_args.h"
#include "launcher/online/online_room.h"
#include "launcher/online/outside_texts.h"
#include "launcher/pages/card.h"
#include "launcher/ui/text_inputs.h"
#include "launcher/ui/theme.h"
#include "launcher/ui/widgets.h"
#include "shared/i18n/i18n.h"

namespace launcher {
namespace {

// The ranges are spelled out so the result doesn't depend on the locale, as isalnum would.
bool code_character(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

}  // namespace

// Spaces and other characters are dropped, not refused: " AB 12-c/" gives "AB12-c". This also
// keeps '/' or '?' out of the address that the code is appended to. The text must end in a zero
// byte.
std::string cleaned_code(const char* typed) {
  std::string code;
  for (const char* c = typed; *c; ++c) {
    if (code_character(*c)) code += *c;
  }
  return code;
}

// The checks run from what no file can cure to what one can: a version mismatch first, then a game
// not in the library, then a game not ready to start. An empty result comes only from status 200
// with a game found and startable, and take_code_answer relies on that before it starts the game.
std::string code_answer_note(const CodeLookup& answer, bool game_found, bool can_start,
                             const std::string& game_title, const std::string& file_word) {
  using recomp::i18n::Tr;
  using recomp::i18n::TrFormat;
  if (answer.status == 200) {
    // An answer that names no version counts as agreeing.
    if (!answer.version.empty() && answer.version != own_version()) {
      return TrFormat("That match is on version {}, and you have {}: both need the same version.",
                      {answer.version, own_version()});
    }
    if (game_found && can_start) return "";
    if (!game_found) {
      return TrFormat("That's a {} match, which your version of {} hasn't: update to play it.",
                      {answer.title, "Kestrune"});
    }
    return TrFormat("That's a {} match: add your {} to join it.", {game_title, Tr(file_word.c_str())});
  }
  if (answer.status == 0) return "Couldn't reach the online service.";
  if (answer.status == 404) {
    return "There's no match with that code. Codes last 30 minutes, and each is good for one match.";
  }
  return answer.error.empty() ? std::string("That match can't be joined.") : answer.error;
}

void OnlineRoom::take_code_answer() {
  // A zero wait only asks whether the answer is there, so drawing never stalls on the network. The
  // get() that follows leaves the future invalid, which is what enables Join again.
  if (!code_job_.valid() || code_job_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
  CodeLookup answer = code_job_.get();
  clean_for_showing(answer);
  const std::string code = std::move(code_job_code_);
  code_job_code_.clear();
  join_code_game_ = -1;
  join_code_note_.clear();
  long found = -1;
  for (size_t i = 0; i < launcher_.game_count(); ++i) {
    if (launcher_.game_id(i) == answer.game) found = static_cast<long>(i);
  }
  // The description is part of the test because its online record is read when the game is
  // started.
  const bool startable =
      found >= 0 && launcher_.can_play(static_cast<size_t>(found)) && launcher_.game_description(found);
  const std::string title = found >= 0 ? launcher_.game_title(found) : std::string();
  const OnlineLibrary* library = launcher_.library();
  join_code_note_ = code_answer_note(answer, found >= 0, startable, title, library ? library->file_word : "");
  if (answer.status != 200 || !join_code_note_.empty()) {
    // The game is remembered only if choosing its files could help. With differing versions, or a
    // code the service doesn't know, the index stays -1 and the button remains Join.
    const bool versions_agree = answer.version.empty() || answer.version == own_version();
    if (answer.status == 200 && versions_agree && found >= 0) join_code_game_ = static_cast<int>(found);
    return;
  }
  // The field may have been edited while the service answered: the match joined is the one looked up.
  launcher_.play(static_cast<size_t>(found), join_arguments(launcher_.game_description(found)->online, code, false));
}

// Needs a library and no lookup under way; join_code_control checks both. Replacing a future from
// std::async that is still running would block until its thread ended.
void OnlineRoom::start_code_lookup(const std::string& code) {
  code_job_code_ = code;
  // The job owns its copy of the address and touches nothing of the launcher.
  std::string address = launcher_.library()->code_lookup_address + code;
  code_job_ = std::async(std::launch::async, [address = std::move(address)] { return lookup_code(address); });
}

void join_code_card(OnlineRoom& online, float width) {
  // Taken first, so a note from a lookup that has just finished is drawn in this same pass.
  online.take_code_answer();
  const ui::Palette& p = *ui::palette();
  ui::gap(24);
  // Until it is opened, the card is a single quiet button. Text in the field or a note to read
  // also keeps it open.
  if (!online.join_code_open() && online.join_code()[0] == '\0' && online.join_code_note().empty()) {
    const char* label = "Have a code for an unlisted match?";
    // The measured text is in screen pixels and the button's width is unscaled: at scale 2, 300
    // pixels give 150, plus 32 for padding.
    const float w = ImGui::CalcTextSize(recomp::i18n::Tr(label)).x / ui::scale() + 32;
    if (ui::button(label, ui::Kind::quiet, w, true, 36)) online.open_join_code();
    return;
  }
  ui::text("JOIN WITH A CODE", ui::Font::semibold, 12.5f, p.text_secondary);
  ui::gap(10);
  const Card card = open_card(width, false);
  const std::string& join_code_note = online.join_code_note();
  const char* note = join_code_note.empty()
                         ? "Only for a match its host kept out of the lobby: the matches above join with their own button."
                         : join_code_note.c_str();
  // The 330 is the field's 190, the gap of 10 and the button's 130.
  setting_row(card, true, "Code", note, 330, 36, [&](ImVec2 at) {
    ImGui::SetCursorScreenPos(at);
    join_code_control(online);
  });
  end_card(card);
}

void join_code_control(OnlineRoom& online) {
  // An edit makes the previous answer stale, so its note goes and Add… turns back into Join.
  if (ui::text_field("##join_code", online.join_code(), OnlineRoom::kCodeSize, "The host's code", 190)) {
    online.join_code_note().clear();
    online.set_join_code_game(-1);
  }
  ImGui::SameLine(0, 10 * ui::scale());
  if (online.join_code_game() >= 0) {
    if (ui::button("Add…", ui::Kind::secondary, 130, true, 36)) {
      online.launcher().choose_file(static_cast<size_t>(online.join_code_game()));
    }
    return;
  }
  const std::string code = cleaned_code(online.join_code());
  const bool looking = online.code_job().valid();
  const bool enabled = !looking && !code.empty() && online.launcher().library();
  // The second test of enabled stops a lookup whatever the disabled button reports.
  if (!ui::button(looking ? "Joining…" : "Join", ui::Kind::secondary, 130, enabled, 36) || !enabled) return;
  online.start_code_lookup(code);
}

}  // namespace launcher
