// The words an online start appends and the settings behind them, on an application object over a
// scratch tree with this game's description.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "launcher/app/app.h"
#include "launcher/online/online_args.h"
#include "tests/launcher/app/app_fixture.h"

namespace {

using launchertest::AppTree;
using Words = std::vector<std::string>;

// Checks the command-line words built for hosting, joining and watching, and how the settings
// behind them are read. Each test makes an application over its own tree, changes settings or a
// copy of the tree's online record, and compares whole word lists, so order counts as well as
// content. The argument functions read the settings and the name buffer at each call, which lets
// one application serve many cases. set_name() writes that buffer directly, short of its last
// byte; strncpy fills the rest with zeros, so a shorter name leaves nothing of a longer one
// behind.
void set_name(launcher::App& app, const char* name) {
  std::strncpy(app.online().name(), name, launcher::OnlineRoom::kNameSize - 1);
}

TEST(online_args, HostAndJoinWordsWithAndWithoutAName) {
  AppTree tree("online-args-words");
  auto app = tree.make();
  const launcher::Online& record = tree.description.online;
  // With no name set, neither the name nor the listing word appears: hosting lists a match only
  // when it has a name and the record has a lobby. The 2 is the record's default delay.
  EXPECT_EQ(app->online().host_arguments(record), (Words{"--host", "--net-delay", "2"}));
  EXPECT_EQ(app->online().join_arguments(record, "AB12", false), (Words{"--join", "AB12"}));

  set_name(*app, "Ana");
  EXPECT_EQ(app->online().host_arguments(record),
            (Words{"--host", "--net-list", "--net-name", "Ana", "--net-delay", "2"}));
  EXPECT_EQ(app->online().join_arguments(record, "10.0.0.5:7846", false),
            (Words{"--join", "10.0.0.5:7846", "--net-name", "Ana"}));

  // A name of spaces is a name: it is sent as it stands and lists the match.
  set_name(*app, "  ");
  EXPECT_EQ(app->online().host_arguments(record),
            (Words{"--host", "--net-list", "--net-name", "  ", "--net-delay", "2"}));

  // Without a lobby the match is named but never listed.
  launcher::Online no_lobby = record;
  no_lobby.lobby_address.clear();
  EXPECT_EQ(app->online().host_arguments(no_lobby), (Words{"--host", "--net-name", "  ", "--net-delay", "2"}));
}

TEST(online_args, JoiningNeverAddsTheDelayWhateverItHolds) {
  AppTree tree("online-args-join-delay");
  auto app = tree.make();
  for (const char* delay : {"", "0", "5", "8", "9"}) {
    app->settings.ini.set("online", "delay", delay);
    EXPECT_EQ(app->online().join_arguments(tree.description.online, "AB12", false), (Words{"--join", "AB12"})) << delay;
  }
  // A game whose joiner chooses its own delay sends it.
  launcher::Online own = tree.description.online;
  own.joiner_delay = true;
  app->settings.ini.set("online", "delay", "5");
  EXPECT_EQ(app->online().join_arguments(own, "AB12", false), (Words{"--join", "AB12", "--net-delay", "5"}));
  // The missing watch word leaves an empty first word instead of falling back to "--join", so a
  // caller has to know that the game can be watched before using these words.
  EXPECT_EQ(app->online().join_arguments(own, "AB12", true), (Words{"", "AB12"})) << "no watch word, no delay";
}

TEST(online_args, TheDelaySetting) {
  AppTree tree("online-args-delay");
  auto app = tree.make();
  launcher::Online record = tree.description.online;
  // Only a single digit from 0 to 8 is taken. Anything else gives the record's default of 2: "9"
  // is not lowered to 8, and "04" is not read as 4.
  struct Case {
    const char* value;
    int delay;
  } cases[] = {{"0", 0}, {"1", 1}, {"8", 8}, {"9", 2}, {"10", 2}, {"04", 2}, {"4x", 2}, {"x", 2}, {"", 2}, {"-1", 2}};
  for (const Case& c : cases) {
    app->settings.ini.set("online", "delay", c.value);
    EXPECT_EQ(app->online().delay_chosen(record), c.delay) << '"' << c.value << '"';
  }
  // The record's own default is kept within 0 to 8.
  app->settings.ini.set("online", "delay", "");
  // Unlike a setting out of range, the record's default is moved to the nearest limit: 12 becomes
  // 8 and -1 becomes 0.
  record.default_delay = 12;
  EXPECT_EQ(app->online().delay_chosen(record), 8);
  record.default_delay = -1;
  EXPECT_EQ(app->online().delay_chosen(record), 0);
  Words words;
  record.delay_word = nullptr;
  app->online().delay_arguments(words, record);
  EXPECT_TRUE(words.empty()) << "no delay word, no delay";
}

TEST(online_args, RefreshAndCheckInPeriods) {
  AppTree tree("online-args-refresh");
  auto app = tree.make();
  bool focused = true;
  // The lambda refers to the local variable, so changing focused between two calls of every() is
  // enough to switch periods.
  app->focus = [&] { return focused; };
  // Only the listed choices count, so "15", "7" and "05" fall back to 3 s. In the background the
  // period is the larger of the choice and 10,000 ms. With refresh off, seconds is 0 but every()
  // still gives 10,000 ms, so it never yields a period of zero.
  struct Case {
    const char* value;
    int seconds, focused_ms, background_ms;
  } cases[] = {{"0", 0, 10000, 10000}, {"3", 3, 3000, 10000},  {"5", 5, 5000, 10000},
               {"10", 10, 10000, 10000}, {"15", 3, 3000, 10000}, {"", 3, 3000, 10000},
               {"05", 3, 3000, 10000}, {"7", 3, 3000, 10000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    app->settings.ini.set("online", "refresh", c.value);
    EXPECT_EQ(app->online().refresh(), c.seconds);
    focused = true;
    EXPECT_EQ(app->online().every(), c.focused_ms);
    focused = false;
    EXPECT_EQ(app->online().every(), c.background_ms);
  }
}

TEST(online_args, SpectatorsArcadeAndWatchForGamesThatOfferThem) {
  AppTree tree("online-args-options");
  auto app = tree.make();
  launcher::Online record = tree.description.online;
  // The three words are set on a copy of the record; a game offers an option only when its word is
  // there.
  record.spectators_word = "--spectators";
  record.arcade_word = "--arcade";
  record.watch_word = "--watch";
  // Just "1" turns an option on: "yes", "on" and "11" leave it off. The option words stand between
  // "--host" and the delay.
  struct Case {
    const char* spectators;
    const char* arcade;
    Words words;
  } cases[] = {
      {"", "", {"--host", "--net-delay", "2"}},
      {"1", "1", {"--host", "--spectators", "--arcade", "--net-delay", "2"}},
      {"0", "yes", {"--host", "--net-delay", "2"}},
      {"on", "11", {"--host", "--net-delay", "2"}},
  };
  for (const Case& c : cases) {
    app->settings.ini.set("online", "spectators", c.spectators);
    app->settings.ini.set("online", "arcade", c.arcade);
    EXPECT_EQ(app->online().host_arguments(record), c.words) << c.spectators << "/" << c.arcade;
  }
  // The record's default decides only while the setting is empty.
  record.spectators_default = true;
  app->settings.ini.set("online", "spectators", "");
  EXPECT_TRUE(app->online().spectators_on(record));
  EXPECT_EQ(app->online().join_arguments(record, "AB12", true), (Words{"--watch", "AB12"}));
}

TEST(online_args, VersionsRoomAndProtocol) {
  for (const char* v : {"", "0.4.0"}) EXPECT_TRUE(launcher::version_matches(v)) << v;
  // Versions are compared as exact text, with no trimming and no reading of numbers: "0.4.00" and
  // a trailing space both differ. An empty version counts as a match, since the other side stated
  // none.
  for (const char* v : {"0.4.1", "0.4", "0.4.0 ", " 0.4.0", "0.4.00"}) {
    EXPECT_FALSE(launcher::version_matches(v)) << v;
  }
  EXPECT_EQ(launcher::own_version(), "0.4.0");
  AppTree tree("online-args-room");
  auto app = tree.make();
  EXPECT_EQ(app->online().room_protocol(), 6003);
  EXPECT_EQ(app->online().room_game(0), "kestrune");
}

// Each case has its own block, so its application and tree are gone before the next is built.
// settle() comes before can_play() wherever the outcome of a finished check is meant.
TEST(online_args, CanPlayOnlyWithAProgramAGoodFileAndNoCheckOrRun) {
  {
    AppTree tree("online-args-no-file");
    auto app = tree.make();
    AppTree::settle(*app);
    EXPECT_FALSE(app->can_play(0)) << "no disc was ever checked";
    EXPECT_FALSE(app->can_play(1)) << "no such game";
  }
  {
    AppTree tree("online-args-checking");
    // The gate has to be set before make(), so that the disc check is held and can_play() can be
    // asked while it runs. Opening it lets the check end, and the same disc then becomes playable.
    tree.gated = true;
    launchertest::write_text(tree.home() / "launcher.ini", "[game]\ndisc = /games/kestrune.cue\n");
    auto app = tree.make();
    tree.gate.wait_for(1, 0);
    EXPECT_FALSE(app->can_play(0)) << "the check runs";
    tree.gate.open();
    tree.gate.wait_for(0, 1);
    AppTree::settle(*app);
    EXPECT_TRUE(app->can_play(0));
    // A new check of the same game makes it unplayable again until it ends, however the last went.
    app->settings.slots[0]->checking = true;
    EXPECT_FALSE(app->can_play(0));
    app->settings.slots[0]->checking = false;
  }
  {
    AppTree tree("online-args-refused");
    launchertest::write_text(tree.home() / "launcher.ini", "[game]\ndisc = /games/kestrune.bad\n");
    auto app = tree.make();
    AppTree::settle(*app);
    EXPECT_FALSE(app->can_play(0)) << "the disc was refused";
  }
  {
    AppTree tree("online-args-no-program", false);
    launchertest::write_text(tree.home() / "launcher.ini", "[game]\ndisc = /games/kestrune.cue\n");
    auto app = tree.make();
    AppTree::settle(*app);
    EXPECT_FALSE(app->can_play(0)) << "no game program beside the launcher";
  }
}

TEST(online_args, NamesAreCutAtWholeCharacters) {
  // 62 bytes, then a two-byte character that would end at byte 64: it goes whole.
  const std::string split = std::string(62, 'a') + "\xC3\xA9" + "b";
  AppTree tree("online-args-stored-name");
  launchertest::write_text(tree.home() / "launcher.ini",
                           "[online]\nname = " + split + "\naddress = " + std::string(300, 'c') + "\n");
  auto app = tree.make();
  // Copies the stored texts into their fixed buffers, and the cut happens on the way: the address
  // goes from 300 characters to 255.
  app->online().load();
  EXPECT_EQ(std::string(app->online().name()), std::string(62, 'a'));
  EXPECT_EQ(std::string(app->online().address()), std::string(255, 'c'));
  // Word 3 is the name, after "--host", "--net-list" and "--net-name", so the started game gets
  // the cut name too.
  EXPECT_EQ(app->online().host_arguments(tree.description.online)[3], std::string(62, 'a'));
}

}  // namespace
