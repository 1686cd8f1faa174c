/*
 * Draws the player's online settings as rows of a card, reading each value from the launcher's
 * settings on every draw and saving as soon as a control reports a change. you_card opens and
 * closes the card and lends it to room_rows, which adds the invitation switch, the country row
 * and, when someone is blocked, the unblock row. The country dropdown works in positions of a
 * sorted order, so small helpers convert between a stored code, an index in the flags table and a
 * dropdown choice. Changes to invitations, country or blocked players also call
 * set_room_answered(0), while a new name or refresh interval is only saved.
 */
#include "launcher/online/you_card.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <numeric>

#include "launcher/online/online_room.h"
#include "launcher/pages/card.h"
#include "launcher/ui/dropdown.h"
#include "launcher/ui/flags.h"
#include "launcher/ui/text_inputs.h"
#include "launcher/ui/theme.h"
#include "launcher/ui/widgets.h"
#include "shared/i18n/i18n.h"
#include "shared/settings/ini.h"

namespace launcher {
namespace {

constexpr const char* kSection = "online";

// The country row names these countries as the player knows them from the service's other
// clients; the flags table keeps its own short names for the rest.
struct Named {
  const char* code;
  const char* name;
};
constexpr Named kRowNames[] = {
    {"AX", "Aland Islands"},
    {"BN", "Brunei Darussalam"},
    {"BQ", "Bonaire, Sint Eustatius and Saba"},
    {"CD", "Democratic Republic of the Congo"},
    {"CV", "Cabo Verde"},
    {"CZ", "Czech Republic"},
    {"FM", "Federated States of Micronesia"},
    {"PN", "Pitcairn"},
    {"PS", "State of Palestine"},
    {"ST", "Sao Tome and Principe"},
    {"TF", "French Southern Territories"},
    {"TR", "Türkiye"},
    {"US", "United States of America"},
    {"VA", "Holy See"},
    {"VG", "Virgin Islands (British)"},
    {"VI", "Virgin Islands (U.S.)"},
};

// The English name the country row shows for a table index.
const char* row_name(int index) {
  const flags::Country& country = flags::countries()[index];
  // Matched by code and not by position, so this list needs no particular order. "VA" gives "Holy
  // See"; a code missing here falls through to the flags table's own name.
  for (const Named& n : kRowNames) {
    if (std::strcmp(n.code, country.code) == 0) return n.name;
  }
  return country.name;
}

}  // namespace

void keep_country_order(std::vector<int>& order, std::string& language) {
  const std::string current = recomp::i18n::Language();
  // An empty order is built even when the languages already match, so a caller may start with an
  // empty vector and an empty string. After that the call costs one string comparison per draw.
  if (!order.empty() && language == current) return;
  language = current;
  order.resize(flags::kCountryCount);
  std::iota(order.begin(), order.end(), 0);
  // Names are translated once up front and indexed by table index, the same values that order
  // holds, so the comparison below can look them up while the sort moves the elements about.
  std::vector<std::string> names(order.size());
  for (int i = 0; i < flags::kCountryCount; ++i) names[i] = recomp::i18n::Tr(row_name(i));
  // Equal names keep their table order. Bytes are compared, not letters: "Türkiye" comes after a
  // name such as "Tuvalu", since the first byte of the UTF-8 "ü" is greater than that of any ASCII
  // letter.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return names[a] < names[b]; });
}

std::vector<std::string> country_choices(const std::vector<int>& order) {
  // The dropdown translates what it shows, so the choices stay in English here.
  std::vector<std::string> choices = {"Not shown"};
  // Choice 0 is already taken by "Not shown", so the country at order[n] becomes choice n + 1. The
  // sequence follows the translated names although the strings added are English.
  for (int index : order) choices.push_back(row_name(index));
  return choices;
}

// Finds the code's table index first, then where that index sits in the sorted order. A country at
// position 4 gives choice 5, as "Not shown" comes before them; country_control subtracts the same
// 1 when it stores a choice.
int country_choice(const std::vector<int>& order, const std::string& stored) {
  const int index = flags::find(stored);
  if (index < 0) return 0;
  const auto at = std::find(order.begin(), order.end(), index);
  return at == order.end() ? 0 : static_cast<int>(at - order.begin()) + 1;
}

std::string blocked_title(const std::string& blocked) {
  // Identifiers are counted by their separators: "a,b,c" has two commas and gives 3. An empty list
  // would also count as 1, so room_rows returns before asking for a title when nobody is blocked.
  const size_t count = std::count(blocked.begin(), blocked.end(), ',') + 1;
  if (count == 1) return recomp::i18n::Tr("1 player blocked");
  return recomp::i18n::TrFormat("{} players blocked", {std::to_string(count)});
}

// Every caller gets a reference to the one kept order, brought up to date first, so a change of
// language re-sorts the countries on the next draw.
const std::vector<int>& OnlineRoom::country_order() {
  keep_country_order(country_order_, country_language_);
  return country_order_;
}

void you_card(OnlineRoom& online, float width) {
  recomp::Ini& ini = online.launcher().settings();
  const Description* description = online.launcher().description();
  const ui::Palette& p = *ui::palette();
  // The description may be null, and a room address may be empty. Either way the room rows are
  // left out and the name's note doesn't mention a waiting room.
  const bool has_room = description && !description->online.room_address.empty();
  ui::gap(24);
  ui::text("YOU", ui::Font::semibold, 12.5f, p.text_secondary);
  ui::gap(10);
  Card card = open_card(width, false);
  // Follows whether a row has been drawn yet, since the first row of a card has no divider above
  // it. The name row and the room rows can both be absent, and then the refresh row is the first.
  bool first = true;
  if (!online.name_row_shown()) {
    setting_row(card, first, "Your name",
                has_room ? "With a name, the matches you host are listed in the lobby under it, and you're in the "
                           "waiting room. Without one, your matches are joined only by their code."
                         : "With a name, the matches you host are listed in the lobby under it. Without one, "
                           "they're joined only by their code.",
                190, 36, [&](ImVec2) {
                  // The field is handed the room's own name buffer and its size, so the text to
                  // save is read back from online.name().
                  if (ui::text_field("##online_you_name", online.name(), OnlineRoom::kNameSize, "Your name", 190)) {
                    ini.set(kSection, "name", online.name());
                    ini.save();
                  }
                });
    first = false;
  }
  if (has_room) {
    room_rows(online, card, first, "Online");
    first = false;
  }
  setting_row(card, first, "Refresh the lists",
              "How often the online matches and the waiting room's players are fetched again. Off: only when you "
              "press Refresh above them. Invitations still come.",
              190, 36, [&](ImVec2) {
                static const std::vector<std::string> choices = {"Off", "3 seconds", "5 seconds", "10 seconds"};
                // Runs parallel to the choices above: the entry at a position is what gets stored
                // when that choice is picked, so both lists must change together, along with the
                // mapping below.
                static const char* const values[] = {"0", "3", "5", "10"};
                const int refresh = online.refresh();
                // An interval other than 0, 3 or 5 is shown as the last choice. A value of 7 would
                // show "10 seconds", but the setting stays untouched until another choice is
                // picked.
                int chosen = refresh == 0 ? 0 : refresh == 3 ? 1 : refresh == 5 ? 2 : 3;
                const int before = chosen;
                if (ui::dropdown("##online_refresh", choices, &chosen, 190) && chosen != before && chosen >= 0 &&
                    chosen < 4) {
                  ini.set(kSection, "refresh", values[chosen]);
                  ini.save();
                }
              });
  end_card(card);
}

// The card must already be open, and stays open for the caller to close. Only the invitation row
// uses first; the rows after it always have one above them.
void room_rows(OnlineRoom& online, const Card& card, bool first, const char* page_name) {
  recomp::Ini& ini = online.launcher().settings();
  // Only a stored "0" switches invitations off; any other value, an empty one included, counts as
  // on.
  const bool invitable = ini.get(kSection, "invitable") != "0";
  const std::string page = recomp::i18n::Tr(page_name);
  const std::string note =
      online.name()[0] != '\0'
          ? recomp::i18n::TrFormat("While your {} page is open, you're in the waiting room under your name, and "
                                   "others can invite you to a match. An invitation never interrupts a game: it "
                                   "waits here.",
                                   {page})
          : recomp::i18n::TrFormat("With a name, you're in the waiting room while your {} page is open, and others "
                                   "can invite you to a match.",
                                   {page});
  setting_row(card, first, "Let others invite me", note.c_str(), 42, 24, [&](ImVec2) {
    if (ui::toggle("##online_invitable", invitable)) {
      ini.set(kSection, "invitable", invitable ? "0" : "1");
      ini.save();
      online.set_room_answered(0);
    }
  });
  country_row(online, card);
  const std::string blocked = ini.get(kSection, "blocked");
  if (blocked.empty()) return;
  const std::string title = blocked_title(blocked);
  setting_row(card, false, title.c_str(), "You see nothing of a player you've blocked, nor they of you.", 130, 36,
              [&](ImVec2) {
                if (ui::button("Unblock all", ui::Kind::secondary, 130, true, 36)) {
                  // The title was made from a copy read before the button was drawn, so this draw
                  // still shows the old count; the row is gone on the next one.
                  ini.set(kSection, "blocked", "");
                  ini.save();
                  online.set_room_answered(0);
                }
              });
}

void country_row(OnlineRoom& online, const Card& card) {
  // The 306 design pixels are what country_control fills: the dropdown starts 46 from the left and
  // is 260 wide. Change one and the other has to follow.
  setting_row(card, false, "Your country",
              "Shown with your name, as a flag, to the others in the waiting room. Only if you choose one: nothing "
              "works it out.",
              306, 36, [&](ImVec2) { country_control(online); });
}

void country_control(OnlineRoom& online) {
  recomp::Ini& ini = online.launcher().settings();
  const std::vector<int>& country_order = online.country_order();
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const std::string stored = ini.get(kSection, "country");
  // The flag is set 7 design pixels lower than the control's top; the dropdown then goes back to
  // the saved top, so its place doesn't depend on where drawing the flag left the cursor.
  ImGui::SetCursorScreenPos(ImVec2(at.x, at.y + ui::px(7)));
  flags::draw(online.launcher().renderer(), stored, 22);
  ImGui::SetCursorScreenPos(ImVec2(at.x + ui::px(46), at.y));
  const std::vector<std::string> choices = country_choices(country_order);
  int chosen = country_choice(country_order, stored);
  const int before = chosen;
  if (ui::dropdown("##online_country", choices, &chosen, 260) && chosen != before && chosen >= 0 &&
      chosen < static_cast<int>(choices.size())) {
    // The code is stored, not the choice, because positions shift when another language re-sorts
    // the list. Choice 5 stores the code of the country at country_order[4], and "Not shown"
    // stores an empty value.
    ini.set(kSection, "country", chosen == 0 ? "" : flags::countries()[country_order[chosen - 1]].code);
    ini.save();
    online.set_room_answered(0);
  }
}

}  // namespace launcher
