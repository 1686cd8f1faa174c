// The update card over a fake status in every state: its label, note and buttons with what they
// enable; its switch; the update banner's controls; the message banner's Dismiss with "Do not show
// again"; and which addresses may be opened.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "launcher/pages/settings_cards.h"
#include "launcher/pages/update_card.h"
#include "launcher/ui/theme.h"
#include "tests/launcher/app/app_fixture.h"
#include "tests/launcher/pages/card_probe.h"
#include "tests/launcher/ui/widget_input.h"
#include "tests/support/launcher_harness.h"

namespace {

using State = launcher::Updater::State;

// Where the card is drawn and how wide. switch_of is given the same two values to work out where a
// switch lies, so a body drawn elsewhere would make the clicks miss.
constexpr float kX = 10, kWidth = 600;

// Stands in for the updater: tests set status and busy directly, and the two callbacks count
// presses instead of checking or installing anything. The callbacks hold this, so a Fake must
// outlive the controls it hands out and must not be moved while they are in use.
struct Fake {
  launcher::UpdateControls controls() {
    launcher::UpdateControls u;
    u.status = status;
    u.busy = busy;
    u.check = [this] { ++checks; };
    u.install = [this] { ++installs; };
    return u;
  }
  launcher::Updater::Status status;
  bool busy = false;
  int checks = 0, installs = 0;
};

// What one frame of the card showed, read back from the drawn items so that a table row can be
// compared field by field.
struct Shown {
  std::string label;
  std::string note;
  std::vector<std::pair<std::string, bool>> buttons;  // visible text, enabled
  bool check_row = false;
};

// Holds a launcher over a one-game tree, a headless window and the fake updater. Members are
// destroyed in reverse order, so app goes before the harness and the tree it was made from.
class update_card : public ::testing::Test {
 protected:
  update_card() : tree("update-card", false), harness(720, 1300) {
    tree.games({"one"});
    app = tree.make();
    app->runs.interactive = true;
  }

  // Gives a callable that draws the card. controls() is called inside it, so a change to fake
  // shows in the next frame even through a body made earlier; running and headed are fixed when
  // the body is made.
  std::function<void()> body(bool running = false, bool headed = true) {
    return [this, running, headed] {
      ImGui::SetCursorScreenPos(ImVec2(kX, 10));
      launcher::update_card(app->update_surroundings(), fake.controls(), running, kWidth, true, true, headed);
    };
  }

  // Draws one frame and sorts out its items. Buttons are gathered in drawing order, so comparing
  // the lists checks their order as well as their text and enabled state.
  Shown shown(bool running = false) {
    harness.frame(body(running));
    Shown s;
    const auto& items = harness.items();
    for (size_t i = 0; i < items.size(); ++i) {
      if (items[i].type == ui::DrawnItem::Type::button) s.buttons.emplace_back(items[i].label, items[i].enabled);
    }
    // The heading, then the main row's label and note.
    if (items.size() >= 3) {
      // Item 0 is the heading. With fewer than three items label and note stay empty, so a card
      // that drew nothing fails the comparison instead of reading past the end.
      s.label = items[1].label;
      s.note = items[2].label;
    }
    s.check_row = cardtest::drew(harness, "Check when the launcher opens");
    return s;
  }

  launchertest::AppTree tree;
  testsupport::LauncherHarness harness;
  std::unique_ptr<launcher::App> app;
  Fake fake;
};

TEST_F(update_card, EveryStateShowsItsLabelNoteAndButtons) {
  ASSERT_TRUE(harness.ok());
  using B = std::vector<std::pair<std::string, bool>>;
  // One row per situation. Running games add a sentence to the note and disable Update or Install,
  // while What's new stays enabled. For cannot_update, a download address replaces the disabled
  // Update with an enabled Download.
  struct Case {
    State state;
    bool busy, running;
    std::string download;
    std::string label, note;
    B buttons;
    bool check_row;
  } cases[] = {
      {State::idle, false, false, "", "Version 0.4.0", "Not checked yet.", B{{"Check now", true}}, true},
      {State::checking, true, false, "", "Version 0.4.0", "status", B{{"Checking…", false}}, true},
      {State::up_to_date, false, false, "", "Version 0.4.0", "status", B{{"Check now", true}}, true},
      {State::available, false, false, "", "Version 1.2.0 is out", "status", B{{"What's new", true}, {"Update", true}}, false},
      {State::available, false, true, "", "Version 1.2.0 is out", "status Quit the games that are running first.",
       B{{"What's new", true}, {"Update", false}}, false},
      {State::cannot_update, false, false, "", "Version 1.2.0 is out", "status", B{{"Releases", true}, {"Update", false}}, false},
      {State::cannot_update, false, false, "https://example.invalid/dl", "Version 1.2.0 is out", "status",
       B{{"Releases", true}, {"Download", true}}, false},
      {State::installing, true, false, "", "Version 1.2.0 is out", "status", B{}, false},
      {State::relaunching, true, false, "", "Version 1.2.0, installed", "status", B{}, false},
      {State::failed, false, false, "", "Version 0.4.0", "status", B{{"Check now", true}}, true},
      {State::ready, false, true, "", "Version 1.2.0 is out", "status Quit the games that are running first.",
       B{{"What's new", true}, {"Install", false}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.state));
    fake.status.state = c.state;
    // The version, message and page are the same in all rows, so the differences come from the
    // state. A label of 0.4.0 is thus the launcher's own version and not the status's, and idle
    // shows its own note although a message is set.
    fake.status.version = "1.2.0";
    fake.status.message = "status";
    fake.status.page = "https://example.invalid/releases";
    fake.status.download = c.download;
    fake.busy = c.busy;
    Shown s = shown(c.running);
    EXPECT_EQ(s.label, c.label);
    EXPECT_EQ(s.note, c.note);
    EXPECT_EQ(s.buttons, c.buttons);
    EXPECT_EQ(s.check_row, c.check_row);
    // The items are still those of the frame that shown() drew. The heading goes with the switch
    // row: UPDATES where the row is offered, NEW VERSION where it is not.
    EXPECT_EQ(harness.items()[0].label, c.check_row ? "UPDATES" : "NEW VERSION");
  }
}

TEST_F(update_card, ButtonsCallTheUpdaterAndAnEmptyPageDisablesItsButton) {
  widgettest::Input input(harness);
  fake.status.state = State::idle;
  harness.frame(body());
  const ui::DrawnItem* check = harness.item("Check now");
  ASSERT_TRUE(check);
  input.click(check->x + check->w / 2, check->y + check->h / 2, body());
  EXPECT_EQ(fake.checks, 1);

  fake.status.state = State::available;
  // Without a page What's new has nothing to open, so it is drawn disabled. Update does not depend
  // on the page and must still call install.
  fake.status.page = "";
  harness.frame(body());
  ASSERT_TRUE(harness.item("What's new"));
  EXPECT_FALSE(harness.item("What's new")->enabled);
  const ui::DrawnItem* update = harness.item("Update");
  ASSERT_TRUE(update);
  input.click(update->x + update->w / 2, update->y + update->h / 2, body());
  EXPECT_EQ(fake.installs, 1);
}

TEST_F(update_card, TheSwitchWritesCheckAndMenuLookLeavesTheNewsCardOut) {
  widgettest::Input input(harness);
  fake.status.state = State::idle;
  harness.frame(body());
  ImVec2 at = cardtest::switch_of(harness, "Check when the launcher opens", kX, kWidth);
  // The setting starts out on without being written, so the first click stores 0 and the second 1.
  // Both clicks use the position found before the first, as the row stays where it is.
  input.click(at.x, at.y, body());
  EXPECT_EQ(app->settings.ini.get("update", "check"), "0");
  EXPECT_NE(tree.launcher_ini().find("check=0"), std::string::npos);
  input.click(at.x, at.y, body());
  EXPECT_EQ(app->settings.ini.get("update", "check"), "1");

  // The look is changed after the app was made and still takes effect in the next frame. It hides
  // the card only when there is news and the card has its heading; the second frame below passes
  // headed as false and gets the buttons.
  tree.description.look = 1;
  fake.status.state = State::available;
  harness.frame(body());
  EXPECT_TRUE(harness.items().empty()) << "news on the menu look: no card, no heading";
  harness.frame(body(false, false));
  EXPECT_TRUE(harness.item("Update")) << "the headless card still shows";
}

TEST_F(update_card, BannerControls) {
  // in_progress and failed are handed to the banner apart from the status, so a row has to set
  // them to fit its state.
  struct Case {
    State state;
    bool in_progress, failed;
    std::string download;
    std::vector<std::string> buttons;
  } cases[] = {
      {State::available, false, false, "", {"What's new", "Update"}},
      {State::ready, false, false, "", {"What's new", "Install"}},
      {State::cannot_update, false, false, "", {"Releases"}},
      {State::cannot_update, false, false, "https://example.invalid/dl", {"Releases", "Download"}},
      {State::failed, false, true, "", {"Check now"}},
      {State::installing, true, false, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.state));
    fake.status.state = c.state;
    fake.status.page = "https://example.invalid/releases";
    fake.status.download = c.download;
    harness.frame([&] {
      launcher::update_banner_controls(app->update_surroundings(), fake.controls(), c.in_progress, c.failed, false,
                                       ImVec2(20, 20));
    });
    std::vector<std::string> buttons;
    // Labels of all items are collected, not just those of buttons, so any stray text in the
    // banner would fail the comparison too.
    for (const ui::DrawnItem& item : harness.items()) buttons.push_back(item.label);
    EXPECT_EQ(buttons, c.buttons);
  }
  EXPECT_EQ(launcher::update_banner_size(true, true).y, 6);
  // With the first flag false, the second decides the width: 130 when set, 250 when not.
  EXPECT_EQ(launcher::update_banner_size(false, true).x, 130);
  EXPECT_EQ(launcher::update_banner_size(false, false).x, 250);
}

TEST_F(update_card, DoNotShowAgainThenDismissHidesTheMessageForGood) {
  widgettest::Input input(harness);
  launcher::Message message;
  message.id = "spring-sale";
  message.link = "https://example.invalid/news";
  launcher::MessageBannerState state;
  // Widths are measured in the fonts, inside a frame.
  launcher::MessageControls layout;
  harness.frame([&] { layout = launcher::message_controls(message, "en"); });
  // The message has a link but no button text, so the label falls back to Read more. Its width
  // comes out at 120, which is the least a link button gets: the longer text further down goes
  // beyond it.
  EXPECT_EQ(layout.link_label, "Read more");
  EXPECT_EQ(layout.link_width, 120);
  EXPECT_EQ(layout.buttons_width, 120 + 10 + layout.dismiss_width);
  const ImVec2 at(20, 20);
  // Hides the fixture's body() for the rest of this test. The layout measured above is passed in,
  // so the buttons are drawn with the widths that were checked.
  auto body = [&] {
    launcher::message_banner_controls(app->update_surroundings(), state, message, layout, false, false, at);
  };
  harness.frame(body);
  // Not on one line: the check box at the control position, the buttons 36 lower.
  const ui::DrawnItem* dismiss = harness.item("Dismiss");
  const ui::DrawnItem* link = harness.item("Read more");
  ASSERT_TRUE(dismiss && link);
  EXPECT_EQ(link->x, at.x);
  EXPECT_EQ(link->y, at.y + 36);
  // With the controls at 20, 20 the link starts at x 20 and y 56, and Dismiss at x 150, after the
  // link's 120 and a gap of 10.
  EXPECT_EQ(dismiss->x, at.x + 120 + 10);

  // Nine pixels in from the control position, at 29, 29, lies on the check box. The tick has to
  // come before Dismiss, which is what decides between hiding for good and hiding for this run.
  input.click(at.x + 9, at.y + 9, body);
  EXPECT_TRUE(state.never);
  input.click(dismiss->x + dismiss->w / 2, dismiss->y + dismiss->h / 2, body);
  EXPECT_EQ(state.dismissed.count("spring-sale"), 1u);
  EXPECT_EQ(app->settings.ini.get("messages", "spring-sale"), "hidden");
  EXPECT_NE(tree.launcher_ini().find("spring-sale=hidden"), std::string::npos);

  // Without the tick, Dismiss hides it for this run only.
  launcher::MessageBannerState once;
  // A new id and a fresh state keep the first half's tick and its stored hidden from carrying
  // over. body2 refers to message, so it draws the changed one.
  message.id = "other";
  message.button = "Open the shop and look around";
  launcher::MessageControls wide;
  harness.frame([&] { wide = launcher::message_controls(message, "en"); });
  EXPECT_GT(wide.link_width, 120);
  auto body2 = [&] {
    launcher::message_banner_controls(app->update_surroundings(), once, message, wide, true, true, at);
  };
  harness.frame(body2);
  // Looked up again because the wider link button and the other layout flags put Dismiss in
  // another place.
  dismiss = harness.item("Dismiss");
  ASSERT_TRUE(dismiss);
  input.click(dismiss->x + dismiss->w / 2, dismiss->y + dismiss->h / 2, body2);
  EXPECT_EQ(once.dismissed.count("other"), 1u);
  // The id is in the state's dismissed set, but nothing was stored, so the ini answers with an
  // empty string.
  EXPECT_EQ(app->settings.ini.get("messages", "other"), "");
}

// The game page's lower cards with news: the card outlined in the accent colour. The pictures are
// left in the scratch folder to look at.
TEST_F(update_card, LowerCardsInStates3And5) {
  launcher::StartupState startup;
  launcher::LogMessage message;
  for (State s : {State::available, State::installing}) {
    fake.status.state = s;
    fake.status.version = "1.2.0";
    fake.status.message = s == State::available ? "Faster loading and two new stages." : "Downloading… 40%";
    fake.status.page = "https://example.invalid/releases";
    fake.status.progress = 0.4;
    testsupport::LauncherHarness& big = harness;
    ASSERT_TRUE(big.ok());
    auto page = [&] {
      // The cards start at x 0 so that the outline's left edge falls in the first few pixel
      // columns, which are searched below. Only the first card is placed; the others follow it
      // down the page.
      ImGui::SetCursorScreenPos(ImVec2(0, 10));
      launcher::update_card(app->update_surroundings(), fake.controls(), false, 680, true, true, true);
      launcher::language_card(*app, 680);
      launcher::startup_card(*app, startup, 680);
      launcher::files_card(*app, message, 680);
    };
    for (int i = 0; i < 30; ++i) big.frame(page);  // the progress bar eases to its fill
    const char* tmp = std::getenv("TEST_TMPDIR");
    const std::string name = std::string(tmp ? tmp : "/tmp/") + "update-card-state-" +
                             std::to_string(static_cast<int>(s)) + ".png";
    EXPECT_TRUE(big.save_png(name));
    ASSERT_TRUE(big.item("NEW VERSION"));
    const ui::DrawnItem* heading = big.item("NEW VERSION");
    // The outline's left edge, half-way down the update card's first row.
    const std::vector<uint32_t> pixels = big.pixels();
    ASSERT_FALSE(pixels.empty());
    const int y = static_cast<int>(heading->y + heading->h + 10 + 40);
    bool outlined = false;
    // Four columns are tried and one match is enough, so the exact column and the softened edge of
    // the line do not matter.
    for (int x = 0; x <= 3; ++x) {
      const uint32_t p = big.pixel(pixels, x, y), a = ui::palette()->accent;
      int d = 0;
      // The largest difference over the three colour channels, at shifts 0, 8 and 16; the top byte
      // is left out. The casts to int come before the subtraction because unsigned values would
      // wrap round. A channel of 200 against 250 differs by 50 and passes the limit of 60, while
      // one of 180 differs by 70 and does not.
      for (int shift = 0; shift < 24; shift += 8) d = std::max(d, std::abs(int((p >> shift) & 255) - int((a >> shift) & 255)));
      outlined |= d < 60;
    }
    EXPECT_TRUE(outlined);
    EXPECT_TRUE(big.item("YOUR FILES") && big.item("SEND A LOG") && big.item("LANGUAGE") && big.item("START UP"));
  }
}

TEST(update_card_addresses, OnlyWebPagesAreOpened) {
  struct Case {
    const char* address;
    bool opened;
  } cases[] = {{"https://example.invalid/r", true}, {"http://example.invalid/r", false}, {"file:///etc/passwd", false},
               {"", false},  {"HTTPS://x", false}, {" https://x", false}, {"javascript:alert(1)", false}};
  for (const Case& c : cases) EXPECT_EQ(launcher::openable_address(c.address), c.opened) << c.address;
  // News means a version the player can act on. A failed state is not news, in line with the card,
  // which then shows the UPDATES heading and Check now.
  EXPECT_TRUE(launcher::update_news(State::ready));
  EXPECT_FALSE(launcher::update_news(State::failed));
}

}  // namespace
