// The WAITING ROOM card and its player rows, and the CHALLENGE and INVITATIONS cards, drawn
// headless: the rows' notes, which of Invite and Cancel each row offers, the empty room's texts,
// the set phrases, the challenge note's ten seconds, and a screenshot of a room.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launcher/online/invitation_cards.h"
#include "tests/launcher/online/room_fixture.h"

namespace {

using roomtest::RoomApp;

// The usual player "Bo" with a country and a ping. Tests change single fields of a copy, so a
// difference in the expected note comes from that field.
launcher::RoomPlayer from_brazil() {
  launcher::RoomPlayer p = roomtest::player("p1", "Bo");
  p.country = "br";
  p.ping = 35;
  return p;
}

// A note is built from parts joined by " · ", and a part with nothing to say is left out with its
// separator. The table changes one thing at a time to show which part each field controls.
TEST(room_card, RowNotes) {
  RoomApp r("room-notes");
  launcher::App& app = r.make_with();
  launcher::RoomPlayer without_game = from_brazil();
  without_game.games = {"other"};
  // Zero is a measured ping and is shown as "~0 ms"; a player whose ping was never set, such as
  // "Ed" below, gets no ping part at all.
  launcher::RoomPlayer ping_zero = roomtest::player("p2", "Cy");
  ping_zero.ping = 0;
  launcher::RoomPlayer other = from_brazil();
  other.version = "0.3.9";
  launcher::RoomPlayer other_unversioned = roomtest::player("p3", "Di");
  // A country code with no known name is left out and not shown raw, while the version the player
  // sent replaces the 0.4.0 seen in the other rows.
  launcher::RoomPlayer unknown_country = roomtest::player("p4", "Ed");
  unknown_country.country = "zz";
  unknown_country.version = "0.5.0";
  launcher::RoomPlayer away = roomtest::player("p5", "Fa", true);
  away.away = true;
  struct Case {
    launcher::RoomPlayer player;
    bool other;
    bool has_name;
    std::string note;
  };
  const std::vector<Case> cases = {
      {from_brazil(), false, true, "Brazil · Ping ~35 ms · Version 0.4.0 · Has Kestrune."},
      {from_brazil(), false, false, "Brazil · Ping ~35 ms · Version 0.4.0 · Has Kestrune. Give yourself a name to invite."},
      {without_game, false, true, "Brazil · Ping ~35 ms · Version 0.4.0 · Hasn't added Kestrune yet: they can when invited."},
      {ping_zero, false, true, "Ping ~0 ms · Version 0.4.0 · Has Kestrune."},
      {unknown_country, false, true, "Version 0.5.0 · Has Kestrune."},
      {away, false, true, "Version 0.4.0 · Away · Has Kestrune."},
      {other, true, true, "Brazil · Ping ~35 ms · Version 0.3.9 (you have 0.4.0): both need the same version."},
      {other_unversioned, true, false, ""},
  };
  // In a row of the other-version list the version sentence takes the place of the game and name
  // sentences. That is why "Di", with no version and no name given by the user, ends with an empty
  // note and isn't asked for a name.
  for (const Case& c : cases) {
    EXPECT_EQ(launcher::room_player_note(app.online(), c.player, c.other, 0, c.has_name), c.note) << c.player.name;
  }
  // Without an invite game there is no game sentence.
  EXPECT_EQ(launcher::room_player_note(app.online(), from_brazil(), false, 1, false),
            "Brazil · Ping ~35 ms · Version 0.4.0 · Give yourself a name to invite.");
  // The closing full stop belongs to the sentences, so a note made of parts alone ends without
  // one.
  EXPECT_EQ(launcher::room_player_note(app.online(), from_brazil(), false, 1, true),
            "Brazil · Ping ~35 ms · Version 0.4.0");
}

// One player is changed step by step, so each check also depends on what the earlier steps left
// set.
TEST(room_card, ChallengeSaid) {
  RoomApp r("room-said");
  launcher::App& app = r.make_with();
  launcher::RoomPlayer p = roomtest::player("p1", "Bo", true);
  p.busy = true;
  p.away = true;
  EXPECT_EQ(app.online().challenge_said(p), "Starting a match") << "busy before away";
  p.busy = false;
  EXPECT_EQ(app.online().challenge_said(p), "Away");
  // The player is still away here, so this also shows that one's own pending challenge is said
  // before "Away".
  app.online().challenge().to = "p1";
  EXPECT_EQ(app.online().challenge_said(p), "Waiting for their answer…");
  // Away and the pending challenge both still stand, yet a player who doesn't take challenges gets
  // no text.
  p.asks = false;
  EXPECT_EQ(app.online().challenge_said(p), "") << "a player who takes no challenges has no state";
}

TEST(room_card, InviteAndCancelRules) {
  RoomApp r("room-invite-rules");
  ASSERT_TRUE(r.harness.ok());
  launcher::App& app = r.make_with("[game]\ndisc = /games/kestrune.cue\n[online]\nname = Ana\n");
  const launcher::Online& record = r.tree.description.online;
  struct Case {
    const char* what;
    bool asks, away, busy, other, has_name;
    const char* challenge_to;
    const char* joining_from;
    const char* room_id;
    const char* label;
    bool enabled;
  };
  // The row drawn is p1's in each case, so "p1" as the challenged id means this row and "p2" means
  // somebody else. A pending challenge, a join under way and being away hold back Invite for a
  // player who takes challenges; a plain player can still be invited during another's challenge or
  // while away. A missing name, a missing room id of one's own or another version disables it for
  // a plain player too.
  const std::vector<Case> cases = {
      {"plain player", false, false, false, false, true, "", "", "me1", "Invite", true},
      {"takes challenges", true, false, false, false, true, "", "", "me1", "Invite", true},
      {"challenged", true, false, false, false, true, "p1", "", "me1", "Cancel", true},
      {"another is challenged", true, false, false, false, true, "p2", "", "me1", "Invite", false},
      {"plain while challenging another", false, false, false, false, true, "p2", "", "me1", "Invite", true},
      {"joining", true, false, false, false, true, "", "p2", "me1", "Invite", false},
      {"away, takes challenges", true, true, false, false, true, "", "", "me1", "Invite", false},
      {"away, plain", false, true, false, false, true, "", "", "me1", "Invite", true},
      {"busy", true, false, true, false, true, "", "", "me1", "Invite", false},
      {"other row", false, false, false, true, true, "", "", "me1", "Invite", false},
      {"no name", false, false, false, false, false, "", "", "me1", "Invite", false},
      {"no own room id", false, false, false, false, true, "", "", "", "Invite", false},
  };
  for (const Case& c : cases) {
    launcher::RoomPlayer p = roomtest::player("p1", "Bo", c.asks);
    p.away = c.away;
    p.busy = c.busy;
    // The cases share one application object, so the challenge, the join and the room id are all
    // written anew each round; otherwise one case's state would reach the next.
    app.online().challenge().to = c.challenge_to;
    app.online().joining().from = c.joining_from;
    app.online().room().id = c.room_id;
    r.frame([&] { launcher::room_player_actions(app.online(), p, c.other, c.has_name, &record, 0); });
    const ui::DrawnItem* button = r.harness.item(c.label);
    ASSERT_TRUE(button) << c.what;
    EXPECT_EQ(button->enabled, c.enabled) << c.what;
    // Block doesn't follow the rules for inviting: it stays enabled without a name, without a room
    // id and in a row of another version.
    const ui::DrawnItem* block = r.harness.item("Block");
    ASSERT_TRUE(block) << c.what;
    EXPECT_TRUE(block->enabled) << c.what;
  }
}

// Just "Casual" and "FT" followed by digits to the end are turned into phrases. "FT", "FT3a" and
// the lower-case "casual" come back unchanged, so a set written by somebody else still shows as it
// is.
TEST(room_card, SetPhrases) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Casual", "a casual match"}, {"FT3", "a first-to-3 set"}, {"FT10", "a first-to-10 set"}, {"FT", "FT"},
      {"FT3a", "FT3a"},             {"FTx", "FTx"},              {"casual", "casual"},        {"", ""},
      {"Long set", "Long set"},
  };
  for (const auto& [set, phrase] : cases) EXPECT_EQ(launcher::set_phrase(set), phrase) << set;
}

// Copies the labels in the order the items were drawn, so the list stays usable after later frames
// and its indexes stand for places on the page.
std::vector<std::string> texts(const RoomApp& r) {
  std::vector<std::string> out;
  for (const ui::DrawnItem& item : r.harness.items()) out.push_back(item.label);
  return out;
}

// A text that isn't there gives the list's size, which is greater than any real index.
size_t index_of(const std::vector<std::string>& list, const std::string& text) {
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i] == text) return i;
  }
  return list.size();
}

TEST(room_card, EmptyRoomTextsThenTheRowsInAnswerOrder) {
  RoomApp r("room-rows", roomtest::kNowhereRoom, 900, 1100);
  ASSERT_TRUE(r.harness.ok());
  launcher::App& app = r.make_with("[game]\ndisc = /games/kestrune.cue\n[online]\nname = Ana\ncountry = br\n"
                                   "blocked = p7,p8,p9\n");
  app.online().load();
  auto card = [&] { launcher::room_card(app.online(), 860, {0}); };
  // No answer time is set yet, and this alone separates "Looking…" from the failure text: once a
  // time is set while the room isn't ok, the card says that the service couldn't be reached.
  r.frame(card);
  EXPECT_TRUE(r.harness.item("Looking…"));
  app.online().set_room_answered(5);
  r.frame(card);
  EXPECT_TRUE(r.harness.item("Couldn't reach the online service."));
  app.online().room().ok = true;
  r.frame(card);
  EXPECT_TRUE(r.harness.item(
      "Nobody else is here right now. Players show here while their Online page is open, a few seconds after they "
      "open it."));
  // Counts the ids in the blocked setting, "p7,p8,p9", and is shown even while nobody is in the
  // room.
  EXPECT_TRUE(r.harness.item("3 players blocked"));

  launcher::Room room = roomtest::answered_room();
  launcher::RoomPlayer cy = roomtest::player("p2", "Cy", true);
  cy.country = "pt";
  cy.ping = 80;
  room.players = {from_brazil(), cy};
  launcher::RoomPlayer di = roomtest::player("p3", "Di");
  di.version = "0.3.9";
  di.country = "ar";
  room.others = {di};
  // The room is put in place directly, without the follower, so the card draws exactly these
  // players.
  app.online().room() = room;
  // Cy takes challenges and is the one challenged, so Cy's row offers Cancel where Bo's offers
  // Invite.
  app.online().challenge() = {"p2", "Cy", "kestrune", 0, app.now_ms()};
  r.frame(card);
  const std::vector<std::string> shown = texts(r);
  const size_t bo = index_of(shown, "Bo"), cy_at = index_of(shown, "Cy"), di_at = index_of(shown, "Di");
  // An absent text would have the index shown.size(). Since Di has a real index and the other two
  // must come before it in turn, the three checks together prove that all of them are drawn.
  ASSERT_LT(di_at, shown.size());
  EXPECT_LT(bo, cy_at);
  EXPECT_LT(cy_at, di_at);
  EXPECT_TRUE(r.harness.item("Cancel")) << "Cy is challenged";
  EXPECT_TRUE(r.harness.item("Let others invite me"));
  EXPECT_TRUE(r.harness.item("Your country"));

  // The online tab with the room: the challenge card above the room card, the lobby below it.
  auto tab = [&] { launcher::single_online_page(app.online(), 600); };
  // Clears the challenge to Cy, so that the cards above the room show Cy's invitation alone.
  app.online().challenge() = launcher::OnlineRoom::Challenge();
  app.online().room().invitations = {roomtest::invitation("c1", "p2", "Cy")};
  app.online().room().invitations[0].set = "FT3";
  r.frame(tab);
  r.frame(tab);
  const std::string path = (r.tree.scratch.dir().parent_path() / "room-card.png").string();
  EXPECT_TRUE(r.harness.save_png(path));
  const std::vector<std::string> tab_texts = texts(r);
  EXPECT_LT(index_of(tab_texts, "INVITATIONS"), index_of(tab_texts, "WAITING ROOM"));
  EXPECT_LT(index_of(tab_texts, "WAITING ROOM"), index_of(tab_texts, "ONLINE MATCHES"));
  // The invitation's "FT3" passes through the same wording as set_phrase: "a first-to-3 set".
  EXPECT_TRUE(r.harness.item("Cy invites you to a first-to-3 set of Kestrune"));
}

TEST(room_card, TheChallengeNoteShowsForTenSeconds) {
  RoomApp r("room-note");
  ASSERT_TRUE(r.harness.ok());
  launcher::App& app = r.make_with();
  auto cards = [&] { launcher::invitations_card(app.online(), 860); };
  r.frame(cards);
  EXPECT_FALSE(r.harness.item("CHALLENGE"));
  // The "{}" is filled with the name, giving "Bo declined.". The time given is the start of the
  // ten seconds: at 9,999 ms the note is still drawn, at 10,000 ms the card is gone.
  app.online().challenge_noted("{} declined.", "Bo", app.now_ms());
  r.advance_ms(9999);
  r.frame(cards);
  EXPECT_TRUE(r.harness.item("Bo declined."));
  r.advance_ms(1);
  r.frame(cards);
  EXPECT_FALSE(r.harness.item("CHALLENGE"));

  // A pending challenge brings the card back by itself, with no note standing.
  app.online().challenge() = {"p1", "Bo", "kestrune", 0, app.now_ms()};
  r.frame(cards);
  EXPECT_TRUE(r.harness.item("Waiting for Bo to accept"));
  ASSERT_TRUE(r.harness.item("Cancel"));
}

TEST(room_card, InvitationButtonsWhileJoining) {
  RoomApp r("room-invitations");
  ASSERT_TRUE(r.harness.ok());
  launcher::App& app = r.make_with();
  app.online().room() = roomtest::answered_room();
  launcher::Invitation unknown = roomtest::invitation("c3", "p3", "Di");
  unknown.game = "elsewhere";
  unknown.title = "Elsewhere";
  app.online().room().invitations = {roomtest::invitation("c1", "p1", "Bo", true),
                                     roomtest::invitation("c2", "p2", "Cy"), unknown};
  // The join under way is with p9, who sent none of the three invitations, so no row is special
  // for being the one joined.
  app.online().joining() = {"p9", "Ed", "kestrune", app.now_ms()};
  r.frame([&] { launcher::invitations_card(app.online(), 1100); });
  std::vector<const ui::DrawnItem*> accepts;
  for (const ui::DrawnItem& item : r.harness.items()) {
    if (item.type == ui::DrawnItem::Type::button && item.label == "Accept") accepts.push_back(&item);
  }
  // The buttons are collected in drawing order, which is the order of the invitations, so the
  // indexes below stand for c1, c2 and c3.
  ASSERT_EQ(accepts.size(), 3u);
  EXPECT_FALSE(accepts[0]->enabled) << "another challenge while joining";
  EXPECT_TRUE(accepts[1]->enabled) << "a plain invitation";
  // This invitation is a plain one like c2, so the join doesn't hold it back; the unknown game is
  // the sole reason.
  EXPECT_FALSE(accepts[2]->enabled) << "a game no slot has";
  EXPECT_TRUE(r.harness.item("Accept, and the game starts for both of you as soon as Bo's is ready."));
  EXPECT_TRUE(r.harness.item("Your version of Kestrune hasn't Elsewhere: update to play it."));
  EXPECT_TRUE(r.harness.item("Starting the match with Ed"));

  // The invitations stay in the room's data; the card filters them by code, and with none left it
  // isn't drawn at all.
  app.online().handled_invitations() = {"c1", "c2", "c3"};
  r.frame([&] { launcher::invitations_card(app.online(), 1100); });
  EXPECT_FALSE(r.harness.item("INVITATIONS")) << "handled invitations leave the card";
}

}  // namespace
