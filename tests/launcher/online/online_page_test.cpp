// The Online tab drawn headless: its title and the host and join card, what the Host and Join
// buttons start (the stand-in game program records it), the host note and the settings it writes.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "launcher/online/host_join_card.h"
#include "launcher/online/online_page.h"
#include "tests/launcher/online/online_fixture.h"

namespace {

using onlinetest::OnlineApp;

// The words of the stand-in's last run, once it has ended.
std::vector<std::string> recorded_words(OnlineApp& o) {
  // Neither condition is enough alone: the file may appear while the program is still writing it,
  // and a process that isn't running may not have left a record yet. The 2000 rounds of 5 ms bound
  // the wait to about ten seconds; after that the function reads whatever is there and the
  // callers' size assertions report the failure.
  for (int i = 0; i < 2000 && (o.app->settings.slots[0]->process.running() ||
                               !std::filesystem::exists(o.tree.scratch / "record.txt"));
       ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::vector<std::string> words;
  const std::string text = launchertest::read_text(o.tree.scratch / "record.txt");
  size_t at = 0;
  // A last line without a newline still counts, because its end becomes the text's size; at then
  // moves past that size and ends the loop.
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    // A "run" line opens the record of another start, so words of earlier runs are dropped: "run,
    // arg a, run, arg b" on separate lines gives just "b".
    if (line == "run") words.clear();
    // rfind from position 0 is a prefix test, and substr(4) skips the three letters and the tab.
    if (line.rfind("arg\t", 0) == 0) words.push_back(line.substr(4));
    at = end + 1;
  }
  return words;
}

// The type is compared too, so that other drawn text with the same label isn't taken for the
// button. The pointer goes into the harness's own items: look the button up again after drawing a
// frame, and check for null before use.
const ui::DrawnItem* button(OnlineApp& o, const std::string& label) {
  for (const ui::DrawnItem& item : o.harness.items()) {
    if (item.type == ui::DrawnItem::Type::button && item.label == label) return &item;
  }
  return nullptr;
}

// Clicks the middle of an item measured in an earlier frame, so the body must lay the page out in
// the same place again; the cursor is put at a fixed corner before each draw for that. The
// coordinates are worked out before any new frame runs, so the item isn't read once the frame's
// items change.
void click(OnlineApp& o, const ui::DrawnItem& item, const std::function<void()>& body) {
  widgettest::Input input(o.harness);
  input.click(item.x + item.w / 2, item.y + item.h / 2, [&] {
    ImGui::SetCursorScreenPos(ImVec2(20, 20));
    body();
  });
}

TEST(online_page, HostPressStartsTheGameHostingAfterItsDiscWords) {
  OnlineApp o("online-page-host");
  ASSERT_TRUE(o.harness.ok());
  // Written before make(), so that the application object starts with a disc chosen and Host is
  // enabled.
  launchertest::write_text(o.tree.home() / "launcher.ini", "[game]\ndisc = /games/kestrune.cue\n");
  launcher::App& app = o.make();
  auto page = [&] { launcher::single_online_page(app.online(), 860); };
  o.frame(page);
  EXPECT_TRUE(o.harness.item("Online"));
  const ui::DrawnItem* host = button(o, "Host");
  ASSERT_TRUE(host);
  ASSERT_TRUE(host->enabled);
  click(o, *host, page);
  const std::vector<std::string> words = recorded_words(o);
  const std::vector<std::string> disc = launcher::arguments_for(app.settings.ini, app.settings.slots[0]->target());
  // Keeps the iterator ranges below inside the list: the disc words at the front and three hosting
  // words at the back. Words in between are allowed and not compared.
  ASSERT_GE(words.size(), disc.size() + 3);
  EXPECT_EQ(std::vector<std::string>(words.begin(), words.begin() + disc.size()), disc);
  // The INI has no delay setting, so the 2 here is the default that the Input delay row also
  // names.
  EXPECT_EQ(std::vector<std::string>(words.end() - 3, words.end()),
            (std::vector<std::string>{"--host", "--net-delay", "2"}));
  // An empty disc list would match any beginning, so the comparison above needs this proof that
  // the disc is really among the words.
  EXPECT_NE(std::find(disc.begin(), disc.end(), "/games/kestrune.cue"), disc.end()) << "the disc words come first";
}

// A disabled Host says why in the Host row's note, which a keyboard player reads without hovering;
// an enabled one carries no such reason.
TEST(online_page, ADisabledHostSaysWhyInItsRow) {
  const std::string kNoDisc = "No game disc chosen.";
  struct Case {
    const char* name;
    const char* ini;
    bool enabled;
  };
  const Case cases[] = {
      {"online-page-no-disc", "", false},
      {"online-page-disc", "[game]\ndisc = /games/kestrune.cue\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OnlineApp o(c.name);
    ASSERT_TRUE(o.harness.ok());
    launchertest::write_text(o.tree.home() / "launcher.ini", c.ini);
    launcher::App& app = o.make();
    o.frame([&] { launcher::single_online_page(app.online(), 860); });
    const ui::DrawnItem* host = button(o, "Host");
    ASSERT_TRUE(host);
    EXPECT_EQ(host->enabled, c.enabled);
    bool reason_shown = false;
    // Both parts must be in one label: the reason at its start and the ordinary waiting note after
    // it. An item that gives just the reason, elsewhere on the page, doesn't count.
    for (const ui::DrawnItem& item : o.harness.items())
      if (item.label.compare(0, kNoDisc.size(), kNoDisc) == 0 && item.label.find("Waits for") != std::string::npos)
        reason_shown = true;
    // Compares in both directions: the reason must be there without a disc and must be gone with
    // one.
    EXPECT_EQ(reason_shown, !c.enabled);
  }
}

TEST(online_page, JoinTakesTheTrimmedCodeWhileTheSettingKeepsWhatWasTyped) {
  OnlineApp o("online-page-join");
  ASSERT_TRUE(o.harness.ok());
  launchertest::write_text(o.tree.home() / "launcher.ini", "[game]\ndisc = /games/kestrune.cue\n[online]\naddress =  \t \n");
  launcher::App& app = o.make();
  auto page = [&] { launcher::single_online_page(app.online(), 860); };
  o.frame(page);
  const ui::DrawnItem* join = button(o, "Join");
  ASSERT_TRUE(join);
  EXPECT_FALSE(join->enabled) << "spaces and tabs only";

  // As the field does when the player types.
  std::strcpy(app.online().address(), " AB12 ");
  // The setting gets the text with its spaces, as typed; trimming belongs to the start of the game
  // and to the reader of the INI.
  app.settings.ini.set("online", "address", app.online().address());
  app.settings.ini.save();
  // Set in the field's buffer and not in the INI, so the "--net-name" word below must come from
  // the buffer.
  std::strcpy(app.online().name(), "Ana");
  o.frame(page);
  // The frame just drawn has its own items, so the pointer from the first frame is replaced before
  // it is used.
  join = button(o, "Join");
  ASSERT_TRUE(join && join->enabled);
  click(o, *join, page);
  const std::vector<std::string> words = recorded_words(o);
  ASSERT_GE(words.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(words.end() - 4, words.end()),
            (std::vector<std::string>{"--join", "AB12", "--net-name", "Ana"}));
  // A second reader loads the file from disk, so the check covers what was saved and not the
  // application's values in memory.
  recomp::Ini saved(o.tree.home() / "launcher.ini");
  saved.load();
  EXPECT_EQ(saved.get("online", "address"), "AB12") << "the INI reader trims; the typed spaces stay in the line";
  // The newline right after the space proves that the trailing space was written, which the
  // trimmed value can't show.
  EXPECT_NE(launchertest::read_text(o.tree.home() / "launcher.ini").find(" AB12 \n"), std::string::npos)
      << launchertest::read_text(o.tree.home() / "launcher.ini");
}

TEST(online_page, ButtonsWaitForAPlayableGame) {
  OnlineApp o("online-page-unplayable");
  ASSERT_TRUE(o.harness.ok());
  launcher::App& app = o.make();  // no disc chosen
  // A usable code is filled in, so a disabled Join can be due to the missing disc alone.
  std::strcpy(app.online().address(), "AB12");
  o.frame([&] { launcher::single_online_page(app.online(), 860); });
  ASSERT_TRUE(button(o, "Host") && button(o, "Join"));
  EXPECT_FALSE(button(o, "Host")->enabled);
  EXPECT_FALSE(button(o, "Join")->enabled);
}

TEST(online_page, HostNoteNamesTheAddressesAndThePort) {
  launcher::Online record;
  record.codes = true;
  record.port = 7846;
  // With no known addresses the note falls back to the words "this machine's address".
  EXPECT_EQ(launcher::host_note(record, {}),
            "Waits for the other player. The game shows a code to give them; on this network they can also join at "
            "this machine's address (UDP port 7846).");
  const std::vector<std::string> lines = {
      launcher::address_line({"192.168.1.20", "home network"}), launcher::address_line({"100.64.0.7", "Tailscale"}),
      launcher::address_line({"10.9.0.2", ""})};
  EXPECT_EQ(launcher::host_note(record, lines),
            "Waits for the other player. The game shows a code to give them; on this network they can also join at "
            "192.168.1.20 (home network), 100.64.0.7 (Tailscale), 10.9.0.2 (UDP port 7846).");
  // Without codes the note explains joining by address and forwarding, and with port 0 it names no
  // port number.
  record.codes = false;
  record.port = 0;
  EXPECT_EQ(launcher::host_note(record, {}),
            "Waits for the other player, who joins this machine at its address. Over the internet: this network's "
            "public address, with that port forwarded to this machine.");
  EXPECT_EQ(launcher::trimmed_target(" \tAB12 \t"), "AB12");
  EXPECT_EQ(launcher::trimmed_target(" \t "), "");
}

TEST(online_page, TheDelayRowIsTheOnlyHostingSettingAndTheNameRowNeedsANameWord) {
  OnlineApp o("online-page-rows");
  ASSERT_TRUE(o.harness.ok());
  launcher::App& app = o.make();
  o.frame([&] { launcher::single_online_page(app.online(), 860); });
  EXPECT_TRUE(o.harness.item("Input delay"));
  EXPECT_TRUE(o.harness.item(
      "Frames each player's controls wait in the matches you host; the other player gets the same. Fewer feel "
      "quicker but leave more to guess on a slow connection, which shows as corrections. 2 unless you choose."));
  EXPECT_FALSE(o.harness.item("Allow spectators"));
  EXPECT_FALSE(o.harness.item("Arcade while waiting"));
  EXPECT_TRUE(o.harness.item("Your name"));
  EXPECT_TRUE(o.harness.item("ONLINE MATCHES"));
  // item() has to compare whole labels, with their case: "ONLINE MATCHES" and "Online" are both
  // drawn, yet neither may count as "ONLINE".
  EXPECT_FALSE(o.harness.item("ONLINE")) << "the tab's own title stands above the card";

  // Changed after make() on purpose: the page has to read the description at each frame, so the
  // next frame drops the name row and keeps the card.
  o.tree.description.online.name_word = nullptr;
  o.frame([&] { launcher::single_online_page(app.online(), 860); });
  EXPECT_FALSE(o.harness.item("Your name"));
  EXPECT_TRUE(o.harness.item("ONLINE MATCHES"));
}

}  // namespace
