/*
 * Runs the disc check on small images written into scratch folders and compares the exact message
 * and state it returns. The states seen here are 0 for the verified release, 1 for another release
 * of the same game and 2 for a refusal. A disc that isn't refused gets a second sentence saying
 * whether the Japanese disc was found near it, so where each image is written matters as much as
 * its header. Further cases cover the extension and CUE parsing and the translation of a finished
 * check's message.
 */
#include "launcher/library/disc_check.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "shared/i18n/i18n.h"
#include "tests/launcher/launcher_scratch.h"
#include "tests/launcher/library/disc_fixtures.h"

namespace fs = std::filesystem;
using launcher::check_disc;
using launcher::find_extra_disc;
using launcher::lower_extension;
using launchertest::Header;
using launchertest::Scratch;
using launchertest::write_text;

namespace {

const std::string kVerified = "Kestrune (USA), verified.";
// Starts with a blank because it is appended directly to the first sentence, as kJapanFound is.
const std::string kNoJapan = " (Kestrune (Japan) isn't beside it: what the game takes from that disc is left out.)";
const std::string kJapanFound = " Kestrune (Japan) found beside it.";
const std::string kNotImage = "This isn't a disc image. Choose the .chd or .cue file (or an .iso).";
const std::string kNoTracks = "The .cue file's tracks (.bin files) aren't next to it.";

// Only the product number differs from the default header, and that alone makes the image count as
// the Japanese disc.
Header japan() {
  Header h;
  h.product = "TD-5207";
  return h;
}

}  // namespace

TEST(disc_check, LowerExtension) {
  // The name "/a/.hidden" has no extension, since its only dot is the leading one, and a dot in a
  // folder's name is ignored. A trailing dot gives "." and not an empty string. Only the last
  // extension counts, so "x.tar.GZ" gives ".gz".
  const std::pair<const char*, const char*> cases[] = {
      {"/a/DISC.CUE", ".cue"}, {"disc.Chd", ".chd"},   {"/a/.hidden", ""},      {"/a.b/noext", ""},
      {"x.tar.GZ", ".gz"},     {"/a/b/Ä.ISO", ".iso"}, {"", ""},                {"name.", "."},
  };
  for (const auto& [path, ext] : cases) EXPECT_EQ(lower_extension(path), ext) << path;
}

TEST(disc_check, CueTrackLines) {
  // The name comes from the first FILE line that has quotes. Quotes on another kind of line, such
  // as TRACK, don't count, and an empty quoted name gives the same result as no name.
  const std::pair<const char*, const char*> cases[] = {
      {"REM x\nFILE \"disc (Track 1).bin\" BINARY\n", "disc (Track 1).bin"},
      {"FILE disc.bin BINARY\nFILE \"later.bin\" BINARY\n", "later.bin"},  // unquoted: not a track line
      {"FILE \"a\"b\" BINARY\r\n", "a\"b"},                                  // first to last quote
      {"TRACK 01 \"x\"\n", ""},
      {"FILE \"\" BINARY\n", ""},
      {"", ""},
  };
  for (const auto& [text, name] : cases) EXPECT_EQ(launcher::cue_track_name(text), name) << text;
}

TEST(disc_check, RefusedFilesAndCueRules) {
  Scratch s("disc-check-refused");
  write_text(s / "game.bin", "x");
  write_text(s / "game.ccd", "x");
  write_text(s / "game.MDS", "x");
  write_text(s / "noext", "x");
  write_text(s / "unquoted.cue", "FILE game.bin BINARY\n");
  // The second track exists but the first doesn't, and the sheet is still refused: a later track
  // doesn't make up for a missing first one.
  write_text(s / "missing.cue", "FILE \"gone.bin\" BINARY\nFILE \"game.bin\" BINARY\n");
  // Holds 819,200 bytes, far more than the one 2,048-byte header sector, so the refusal is for
  // what the sector says and not for a short file.
  write_text(s / "plain.iso", std::string(400 * 2048, 'x'));
  // A folder with an accepted extension gets past the check of the name and must then be refused
  // as something that can't be opened.
  fs::create_directories(s / "folder.chd");
  // The BIN's name has a blank in it and differs from the CUE's own, so the check has to take it
  // from the FILE line.
  launchertest::write_cue(s / "spaced.cue", Header{}, true, "my disc.bin");
  const std::pair<fs::path, std::string> cases[] = {
      {s / "game.bin", kNotImage},
      {s / "noext", kNotImage},
      {s / "game.ccd", "This kind of disc image can't be read yet. Use a .chd, a .cue file with its .bin files, or an .iso."},
      {s / "game.MDS", "This kind of disc image can't be read yet. Use a .chd, a .cue file with its .bin files, or an .iso."},
      {s / "folder.chd", "The file can't be opened."},
      {s / "absent.iso", "The file can't be opened."},
      {s / "unquoted.cue", kNoTracks},
      {s / "missing.cue", kNoTracks},
      {s / "plain.iso", "This isn't a Kavo Nembra disc."},
      {s / "spaced.cue", kVerified + kNoJapan},
  };
  for (const auto& [path, message] : cases) {
    const launcher::FileCheck check = check_disc(path.string());
    EXPECT_EQ(check.message, message) << path;
    // The expected state is derived from the message: 0 if it begins with kVerified, otherwise 2.
    // This works because no row of this table is another release, which would give state 1.
    EXPECT_EQ(check.state, message.rfind(kVerified, 0) == 0 ? 0 : 2) << path;
    EXPECT_TRUE(check.versions.empty());
    EXPECT_EQ(check.default_version, 0u);
  }
}

TEST(disc_check, ImageKindsReadTheHeader) {
  Scratch s("disc-check-kinds");
  launchertest::write_iso(s / "iso" / "k.iso", Header{});
  launchertest::write_cue(s / "raw" / "K.CUE", Header{}, true);
  launchertest::write_cue(s / "cooked" / "k.cue", Header{}, false);
  // Needs the chdman program to run; the assertion ends the test here if the image couldn't be
  // made.
  ASSERT_TRUE(launchertest::write_chd(s / "chd" / "k.Chd", Header{}));
  for (const char* image : {"iso/k.iso", "raw/K.CUE", "cooked/k.cue", "chd/k.Chd"}) {
    const launcher::FileCheck check = check_disc((s / image).string());
    EXPECT_EQ(check.state, 0) << image;
    EXPECT_EQ(check.message, kVerified + kNoJapan) << image;
  }
}

TEST(disc_check, ReleasesByHeader) {
  struct Case {
    Header header;
    int state;
    std::string message;
  };
  auto with = [](std::string product, std::string version, std::string title = "KESTRUNE") {
    Header h;
    h.product = std::move(product);
    h.version = std::move(version);
    h.title = std::move(title);
    return h;
  };
  // The second row gives std::string a length of 10, as a plain literal would end at the first
  // NUL; padding with NULs is accepted like blanks. A leading blank is not trimmed, so " VR-30418"
  // is a different game although its title matches. In the cleaned texts a control byte vanishes,
  // while each broken byte turns into one U+FFFD: "V1.\x07\xff" becomes "V1." and a single
  // replacement character.
  const Case cases[] = {
      {with("VR-30418", "V1.004"), 0, kVerified + kNoJapan},
      {with(std::string("VR-30418\0\0", 10), "V1.004"), 0, kVerified + kNoJapan},
      {with("VR-30418", "V1.003"), 1,
       "Kestrune, but another release (V1.003) than the known one: parts of it will run slower." + kNoJapan},
      {with(" VR-30418", "V1.004", "KESTRUNE"), 2, "This disc is a different game (KESTRUNE), not Kestrune."},
      {with("TD-5207", "V1.000"), 2,
       "This is Kestrune (Japan). Choose Kestrune (USA) here, and keep this one in the same folder (or a folder in "
       "it): the game takes what it needs from it."},
      {with("T-99999", "V1.000", "OTHER GAME"), 2, "This disc is a different game (OTHER GAME), not Kestrune."},
      // The disc's own texts are shown cleaned of control bytes and broken UTF-8.
      {with("VR-30418", "V1.\x07\xff"), 1,
       "Kestrune, but another release (V1.\xEF\xBF\xBD) than the known one: parts of it will run slower." + kNoJapan},
      {with("T-99999", "V1.000", "OTHER\x1b[2J\x82\xa0"), 2,
       "This disc is a different game (OTHER[2J\xEF\xBF\xBD\xEF\xBF\xBD), not Kestrune."},
  };
  Scratch s("disc-check-releases");
  int n = 0;
  for (const Case& c : cases) {
    // Each case gets its own folder because the search looks near the chosen disc. The Japanese
    // image lands in case4, yet the disc in case6 must still report that none is beside it.
    const fs::path iso = s / ("case" + std::to_string(n++)) / "disc.iso";
    launchertest::write_iso(iso, c.header);
    const launcher::FileCheck check = check_disc(iso.string());
    EXPECT_EQ(check.state, c.state) << iso;
    EXPECT_EQ(check.message, c.message) << iso;
  }
  Header other;
  // Exactly 16 bytes long and different from the default in the last one only, so the whole
  // hardware field has to match.
  other.hardware = "KAVO KAVONEMBRA!";
  launchertest::write_iso(s / "wrong" / "disc.iso", other);
  EXPECT_EQ(check_disc((s / "wrong" / "disc.iso").string()).message, "This isn't a Kavo Nembra disc.");
}

// A message holding what the disc says (its title, its release) is shown in the language chosen
// when it is drawn, with that value kept: the check itself ran before any change of language.
TEST(disc_check, MessagesWithTheDiscsWordsFollowTheLanguage) {
  struct Case {
    const char* name;
    Header header;
    std::string value;
  };
  Header other;
  other.product = "T-99999";
  other.title = "OTHER GAME";
  Header older;
  older.version = "V1.003";
  const Case cases[] = {{"another game", other, "OTHER GAME"}, {"another release", older, "V1.003"}};
  Scratch s("disc-check-language");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path iso = s / c.name / "disc.iso";
    launchertest::write_iso(iso, c.header);
    const launcher::FileCheck check = check_disc(iso.string());
    for (const char* language : {"pt-BR", "es"}) {
      recomp::i18n::SetLanguage(language);
      const std::string shown = launcher::shown_check_message(check);
      EXPECT_NE(shown, check.message) << language;
      EXPECT_NE(shown.find(c.value), std::string::npos) << language << ": " << shown;
      // The message for the other release ends with kNoJapan, so this shows that its second
      // sentence is translated as well and not left in English.
      EXPECT_EQ(shown.find("Kestrune (Japan) isn't"), std::string::npos) << language << ": " << shown;
    }
    // The language is shared by the whole process. It goes back to English both for the comparison
    // below and for later tests, which expect English messages.
    recomp::i18n::SetLanguage("en");
    EXPECT_EQ(launcher::shown_check_message(check), check.message);
  }
}

TEST(disc_check, BuiltTestDiscIsAnotherGame) {
  // This image must already lie in the build folder; if it were absent, the check would answer
  // that the file can't be opened.
  const std::string cue = std::string(KESTRUNE_BINARY_DIR) + "/tests/disc/testdisc.cue";
  const launcher::FileCheck check = check_disc(cue);
  EXPECT_EQ(check.state, 2);
  EXPECT_EQ(check.message, "This disc is a different game (KESTRUNE PORT TEST DISC), not Kestrune.");
}

TEST(disc_check, JapaneseDiscOneFolderDown) {
  Scratch s("disc-check-extra");
  const fs::path usa = s / "usa" / "Kestrune (USA).cue";
  launchertest::write_cue(usa, Header{}, true);
  EXPECT_EQ(find_extra_disc(""), "");
  EXPECT_EQ(find_extra_disc(usa.string()), "");

  // Two folders below the chosen disc, which is one more than the search goes, so it must stay
  // unfound.
  const fs::path deep = s / "usa" / "a" / "b" / "japan.iso";
  launchertest::write_iso(deep, japan());
  EXPECT_EQ(check_disc(usa.string()).message, kVerified + kNoJapan);

  const fs::path near = s / "usa" / "jp" / "Kestrune (Japan).chd";
  ASSERT_TRUE(launchertest::write_chd(near, japan()));
  EXPECT_EQ(find_extra_disc(usa.string()), near.string());
  EXPECT_EQ(check_disc(usa.string()).message, kVerified + kJapanFound);

  // The Japanese disc alone is refused, and refusals never search.
  const launcher::FileCheck alone = check_disc(near.string());
  EXPECT_EQ(alone.state, 2);
  // Both sentences about the Japanese disc contain "beside", so its absence proves that neither
  // was added.
  EXPECT_EQ(alone.message.find("beside"), std::string::npos);

  // Beside the chosen disc, the first by path wins.
  launchertest::write_iso(s / "usa" / "b-japan.iso", japan());
  // Written after b-japan.iso, so the order of creation can't be what makes it win. It is also
  // preferred to the image in the jp folder found earlier.
  launchertest::write_iso(s / "usa" / "a-japan.iso", japan());
  EXPECT_EQ(find_extra_disc(usa.string()), (s / "usa" / "a-japan.iso").string());
}
