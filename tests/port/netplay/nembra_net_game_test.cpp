// The match interface over the port: the build signature and the discs' texts from the loaded
// discs, what a joiner cannot follow, the game definition's set hooks, and snapshots and frames on
// the test disc.
#include "port/netplay/nembra_net_game.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

#include "console/game_side/game_definition.h"
#include "console/machine/machine.h"
#include "console/video/renderer.h"
#include "port/port.h"
#include "tests/support/disc_test_util.h"
#include "tests/port/test_disc_port.h"

using disctest::Built;
using disctest::IsoBuilder;
using disctest::IsoRecord;
using port::NembraNetGame;

namespace {

// ISO 9660 names a directory's own record with a single zero byte and its parent's with a single
// one. The count constructor is needed for the zero: a plain "\0" literal would make an empty
// string.
const std::string kSelf(1, '\0'), kParent(1, '\1');

// What one disc slot feeds the signature, as a test writes it down.
struct DiscInput {
  std::vector<uint8_t> systemArea;
  // Empty when the record points to data that cannot be read. The signature then gets nothing in
  // its place, not even a marker.
  std::optional<std::vector<uint8_t>> firstFile;
  // Without the ";1" version suffix and in sorted order, since the checksum depends on the order
  // of feeding.
  std::vector<std::string> names;
};

// The signature by its recipe: game id, version, the first disc, then the second disc or "-".
uint32_t SignatureOf(const DiscInput& main, const std::optional<DiscInput>& extra = std::nullopt) {
  // zlib's starting value. Each feed continues from the last result, so the pieces count as one
  // unbroken run of bytes.
  uLong crc = crc32(0, nullptr, 0);
  auto feed = [&](const void* p, size_t n) { crc = crc32(crc, static_cast<const Bytef*>(p), uInt(n)); };
  feed("kestrune", 8);
  feed("0.4.0", 5);
  auto disc = [&](const DiscInput& d) {
    feed(d.systemArea.data(), d.systemArea.size());
    if (d.firstFile) feed(d.firstFile->data(), d.firstFile->size());
    // The extra byte is the terminating zero. It keeps the names apart: "AB", "C" and "A", "BC"
    // would otherwise feed the same bytes.
    for (const std::string& name : d.names) feed(name.c_str(), name.size() + 1);
  };
  disc(main);
  if (extra) disc(*extra);
  else feed("-", 1);
  return uint32_t(crc);
}

// The expected input comes straight from the plain image and the built program file, not through
// the port's own disc reader, so a fault there cannot hide in both sides of a comparison. 32768
// bytes are the 16 sectors of 2048 before the volume descriptors.
DiscInput TestDisc() {
  const std::vector<uint8_t> iso = disctest::Load(Built("testdisc.iso"));
  return {std::vector<uint8_t>(iso.begin(), iso.begin() + 32768),
          disctest::Load(KESTRUNE_BINARY_DIR "/console-programs/sh2/testdisc_program.bin"),
          {"0PROGRAM.BIN", "ABOUT.TXT", "NOTE.TXT"}};
}

// A port with only its discs open, as the match interface reads them.
struct DiscPort {
  explicit DiscPort(const std::string& disc, const std::string& extra = "") {
    port.options.disc = disc;
    port.options.extraDisc = extra;
    opened = port.OpenDiscFiles();
  }
  port::Port port;
  // Holds a pointer to the port above, which must stay declared first so that it is built before
  // the game and destroyed after it.
  NembraNetGame game{&port};
  bool opened = false;
};

// A small disc of its own: a header, a first file and one more file, with a change a case makes.
struct SmallDisc {
  IsoBuilder iso{40};
  // The files start at index 2, after the two directory records. Input and the case that moves the
  // first file rely on that order. Only the first file gets contents, as the other one counts by
  // name alone.
  std::vector<IsoRecord> root = {{kSelf, 20, 2048, true}, {kParent, 20, 2048, true}, {"0.BIN;1", 30, 100},
                                 {"README.TXT;1", 31, 10}};
  std::vector<uint8_t> first = std::vector<uint8_t>(100, 0x5A);

  SmallDisc() {
    Header(96, "SMALL DISC");
    Header(32, "T-1");
    Header(42, "V1.001");
  }
  // Overwrites just the text's own length, with no padding: "OTHER" over "SMALL DISC" leaves
  // "OTHER DISC".
  void Header(size_t at, const std::string& text) { std::memcpy(iso.image.data() + at, text.data(), text.size()); }
  // Lays out the directory from the records as they stand now, so a case must make its change
  // first. The first file's bytes go to sector 30 whatever its record says. A record moved to 100
  // therefore points past the image.
  std::string Write(const disctest::Scratch& dir, const std::string& name) {
    iso.Root(20, 2048);
    iso.Directory(20, root);
    iso.File(30, first);
    disctest::Save(dir / name, iso.image);
    return (dir / name).string();
  }
  DiscInput Input(bool firstReadable = true) const {
    std::vector<std::string> names;
    for (size_t i = 2; i < root.size(); ++i) names.push_back(root[i].name.substr(0, root[i].name.find(';')));
    // A file added last may sort earlier: EXTRA.TXT goes before README.TXT.
    std::sort(names.begin(), names.end());
    return {std::vector<uint8_t>(iso.image.begin(), iso.image.begin() + 32768),
            firstReadable ? std::optional(first) : std::nullopt, names};
  }
};

}  // namespace

TEST(NembraNetGame, BuildHashOfTheTestDiscInEachImage) {
  // Computed once, as the kind of image must not matter: two players with the same disc in
  // different formats need the same signature.
  const uint32_t want = SignatureOf(TestDisc());
  for (const char* image : {"testdisc.iso", "testdisc.cue", "testdisc.chd"}) {
    SCOPED_TRACE(image);
    DiscPort p(Built(image));
    ASSERT_TRUE(p.opened);
    EXPECT_EQ(p.game.BuildHash(), want);
  }
  DiscPort both(Built("testdisc.cue"), Built("testdisc.chd"));
  ASSERT_TRUE(both.port.extraDiscOpen);
  EXPECT_EQ(both.game.BuildHash(), SignatureOf(TestDisc(), TestDisc())) << "a second disc in place of the \"-\"";
}

TEST(NembraNetGame, BuildHashFollowsTheDisc) {
  disctest::Scratch dir("net-build-hash");
  const struct {
    const char* name;
    std::function<void(SmallDisc&)> change;
    bool firstReadable;
  } cases[] = {
      {"the disc as it is", [](SmallDisc&) {}, true},
      {"another title", [](SmallDisc& d) { d.Header(96, "OTHER"); }, true},
      {"another product number", [](SmallDisc& d) { d.Header(32, "T-2"); }, true},
      {"one more file", [](SmallDisc& d) { d.root.push_back({"EXTRA.TXT;1", 32, 5}); }, true},
      {"another first file", [](SmallDisc& d) { d.first[99] = 1; }, true},
      {"a first file beyond the image", [](SmallDisc& d) { d.root[2].lba = 100; }, false},
  };
  std::vector<uint32_t> seen;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh disc for each case, so that changes do not add up and a differing hash is due to one
    // change.
    SmallDisc disc;
    c.change(disc);
    DiscPort p(disc.Write(dir, "d" + std::to_string(seen.size()) + ".iso"));
    ASSERT_TRUE(p.opened) << p.port.discFiles.error;
    const uint32_t hash = p.game.BuildHash();
    EXPECT_EQ(hash, SignatureOf(disc.Input(c.firstReadable)));
    // The recipe check alone would not show that two discs get different signatures, so each hash
    // is also compared with the earlier ones.
    for (uint32_t other : seen) EXPECT_NE(hash, other);
    seen.push_back(hash);
  }
}

TEST(NembraNetGame, BuildPartsAndHeaderTexts) {
  DiscPort one(Built("testdisc.iso"));
  EXPECT_EQ(one.game.BuildParts(),
            (std::vector<std::string>{"KESTRUNE PORT TEST DISC (T-000000 V1.000, region JTUE)", ""}));
  DiscPort two(Built("testdisc.iso"), Built("testdisc.cue"));
  EXPECT_EQ(two.game.BuildParts()[1], "KESTRUNE PORT TEST DISC (T-000000 V1.000, region JTUE)");

  // Blank throughout, so a field that is not written reads as empty.
  std::vector<uint8_t> area(32768, ' ');
  auto put = [&](size_t at, const std::string& text) { std::memcpy(area.data() + at, text.data(), text.size()); };
  put(96, "NIGHT  OF   KNIVES");
  put(32, "VR-1");
  put(42, "V2\x01");
  EXPECT_EQ(port::DiscPartText(area), "NIGHT OF KNIVES (VR-1 V2)") << "no region without areas";
  // Clears the title up to byte 208 first, or the end of the longer title would remain behind the
  // new one.
  put(96, std::string(112, ' '));
  put(96, "  \tA\x7F  B ");
  put(64, "U");
  EXPECT_EQ(port::DiscPartText(area), "A B (VR-1 V2, region U)") << "control bytes count as spaces";

  const std::vector<uint8_t> shortArea = {'x', ' ', 'A', 'B', ' ', 0};
  const struct {
    size_t offset, length;
    std::string want;
  } fields[] = {{0, 6, "x AB"}, {1, 3, "AB"}, {2, 100, "AB"}, {4, 2, ""}, {6, 4, ""}, {100, 4, ""}};
  // A field is cut at the end of the area: offset 2 with length 100 reads the four bytes left and
  // gives "AB". One that starts at or past the end, as 6 and 100 do, gives an empty text.
  for (const auto& f : fields) EXPECT_EQ(port::HeaderText(shortArea, f.offset, f.length), f.want) << f.offset;
}

TEST(NembraNetGame, CannotFollowWidescreenInSoftware) {
  const std::string why =
      "The host plays in widescreen, which changes how the game lays out its fights, and this game has no widescreen "
      "with its software video. Start it with the GPU video (the launcher's Display page), or ask the host to turn "
      "widescreen off.";
  const auto machine = std::make_unique<nemrecomp::machine::Machine>();
  nemrecomp::video::Renderer& renderer = *machine->renderer;
  const struct {
    const char* name;
    nemrecomp::video::Renderer::Mode mode;  // Off: no renderer at all
    // The host's shared settings. Both 1 and 2 count as widescreen, while 0 or a missing entry
    // does not.
    std::map<std::string, int> host;
    std::string want;
  } cases[] = {
      {"software, widescreen", nemrecomp::video::Renderer::Software, {{"widescreen", 1}}, why},
      {"no renderer, widescreen", nemrecomp::video::Renderer::Off, {{"widescreen", 2}}, why},
      {"GPU, widescreen", nemrecomp::video::Renderer::Gpu, {{"widescreen", 1}}, ""},
      {"software, widescreen off", nemrecomp::video::Renderer::Software, {{"widescreen", 0}}, ""},
      {"software, nothing shared", nemrecomp::video::Renderer::Software, {{"team_size", 2}}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    port::Port p;
    // For Off the port keeps no renderer, which must be answered like software video.
    if (c.mode != nemrecomp::video::Renderer::Off) {
      renderer.SetMode(c.mode, nullptr, nullptr);
      p.renderer = &renderer;
    }
    NembraNetGame game(&p);
    EXPECT_EQ(game.CannotFollow(c.host), c.want);
  }
}

TEST(NembraNetGame, SetHooksOfTheGameDefinition) {
  nemrecomp::Game& g = *nemrecomp::TheGame();
  // The game definition is shared by the whole process, so its hooks are kept here and put back
  // after the cases. The checks in the loop are non-fatal, so a failing one still reaches that
  // step.
  const auto savedResult = g.matchResult;
  const auto savedVersus = g.versus;
  const struct {
    const char* name;
    int (*matchResult)();
    int (*versus)();
    // Sets count only with both hooks present. A missing one also has a fixed answer: -1 for the
    // match result, 0 for versus.
    bool counts;
    int result, versusValue;
  } cases[] = {
      {"both hooks", [] { return 2; }, [] { return 1; }, true, 2, 1},
      {"no match-result hook", nullptr, [] { return 1; }, false, -1, 1},
      {"no versus hook", [] { return 3; }, nullptr, false, 3, 0},
      {"neither", nullptr, nullptr, false, -1, 0},
  };
  // Made once, without a port and before the hooks change, so the expected values hold only if the
  // hooks are looked up at each call.
  NembraNetGame game;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    g.matchResult = c.matchResult;
    g.versus = c.versus;
    EXPECT_EQ(game.CountsSets(), c.counts);
    EXPECT_EQ(game.MatchResult(), c.result);
    EXPECT_EQ(game.Versus(), c.versusValue);
  }
  g.matchResult = savedResult;
  g.versus = savedVersus;
  EXPECT_EQ(game.GameId(), "kestrune");
  EXPECT_EQ(game.GameName(), "Kestrune");
  EXPECT_EQ(game.SetName(), "Kestrune (USA)");
}

// GoogleTest does not allow TEST and TEST_F to share a suite name, so the fixture needs one of its
// own.
class NembraNetGameOnTheTestDisc : public TestDiscPort {};

// What a rollback relies on: keep a snapshot, step three frames, put it back, and the same pads
// must give the same hashes, even when the second pass is not shown.
TEST_F(NembraNetGameOnTheTestDisc, PutBackAndTheSameStepsRepeatTheHashes) {
  StartPort();
  NembraNetGame game(port.get());
  const uint16_t pads[][2] = {{0x1000, 0x0400}, {0, 0x8000}, {0x0800, 0}};
  std::vector<uint8_t> kept;
  game.Keep(kept);
  const uint64_t start = game.Frame();
  EXPECT_EQ(start, port->frame);
  auto run = [&](bool shown) {
    std::vector<uint32_t> hashes;
    for (const auto& p : pads) {
      game.Step(p, shown, true);
      hashes.push_back(game.StateHash());
    }
    return hashes;
  };
  const std::vector<uint32_t> first = run(true);
  EXPECT_EQ(game.Frame(), start + 3);
  // Without a change between the frames, equal hashes in the second pass would prove nothing.
  EXPECT_NE(first.front(), first.back());
  game.PutBack(kept);
  EXPECT_EQ(game.Frame(), start);
  EXPECT_EQ(run(false), first);
  EXPECT_EQ(port->pads[0].load(), 0x0800) << "the last step's pads are the port's";

  const std::vector<uint8_t> memories = game.BoardMemories();
  EXPECT_FALSE(memories.empty());
  EXPECT_TRUE(game.TakeBoardMemories(memories));
  // One byte more than the board memories hold is refused, so the size must match.
  EXPECT_FALSE(game.TakeBoardMemories(std::vector<uint8_t>(memories.size() + 1)));

  // The value found is set again at the end, so the 7 does not stay behind.
  const int unlock = game.Feature("unlock_all");
  game.SetFeatureForNow("unlock_all", 7);
  EXPECT_EQ(game.Feature("unlock_all"), 7);
  game.SetFeatureForNow("unlock_all", unlock);
}
