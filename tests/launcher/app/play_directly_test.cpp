// Playing without the launcher's window: the exit report's texts and addresses, and the launcher
// program run with --play over the stand-in game.
#include "launcher/app/play_directly.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "tests/launcher/app/play_fixture.h"
#include "tests/launcher/library/disc_fixtures.h"
#include "tests/support/fake_game.h"
#include "tests/support/run_program.h"

namespace fs = std::filesystem;
using launchertest::read_text;
using launchertest::Scratch;
using launchertest::write_text;

namespace {

// Starts with the full stop that ends the crash sentence, so the cases below give that sentence
// without one.
constexpr char kSuffix[] = ". It's a bug in the port, not in your copy of the game.";

}  // namespace

TEST(play_directly, SummaryAndExplanationOfEachEnd) {
  // A negative code is the signal that ended the game, negated: -11 is a bad memory access, -9 a
  // kill. -5 has no wording of its own and is just called a crash, while -64 and the plain code 2
  // get no explanation. A reason goes before the code, so -11 with "audio:underrun" speaks of the
  // sound. The part before the colon picks the subject: "save" gives "its saves", and the unlisted
  // "vdp" falls back to "it".
  const struct {
    int32_t code;
    const char* reason;
    std::string summary, explanation;
  } cases[] = {
      {-11, "", "Kestrune stopped with code -11", std::string("The game crashed (a bad memory access)") + kSuffix},
      {-10, "", "Kestrune stopped with code -10", std::string("The game crashed (a bad memory access)") + kSuffix},
      {-9, "", "Kestrune stopped with code -9",
       std::string("The game crashed (it was killed, perhaps by the system for using too much memory)") + kSuffix},
      {-6, "", "Kestrune stopped with code -6", std::string("The game crashed (it gave up on an error)") + kSuffix},
      {-4, "", "Kestrune stopped with code -4",
       std::string("The game crashed (an instruction it couldn't run)") + kSuffix},
      {-8, "", "Kestrune stopped with code -8", std::string("The game crashed (a bad calculation)") + kSuffix},
      {-5, "", "Kestrune stopped with code -5", std::string("The game crashed") + kSuffix},
      {-64, "", "Kestrune stopped with code -64", ""},
      {2, "", "Kestrune stopped with code 2", ""},
      {-11, "audio:underrun", "Kestrune stopped with code -11 (audio:underrun)",
       "The game met something in its sound that this version can't handle yet, so it closed itself rather than go "
       "on wrong. It's a bug in the port, not in your copy of the game."},
      {3, "save:full", "Kestrune stopped with code 3 (save:full)",
       "The game met something in its saves that this version can't handle yet, so it closed itself rather than go "
       "on wrong. It's a bug in the port, not in your copy of the game."},
      {3, "vdp:odd", "Kestrune stopped with code 3 (vdp:odd)",
       "The game met something in it that this version can't handle yet, so it closed itself rather than go on "
       "wrong. It's a bug in the port, not in your copy of the game."},
      {1, "gpu:no-driver", "Kestrune stopped with code 1 (gpu:no-driver)",
       "This Mac's graphics have no Metal support, which the game needs to draw. It needs macOS on a Mac with Metal "
       "graphics."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(launcher::exit_summary("Kestrune", c.code, c.reason), c.summary);
    EXPECT_EQ(launcher::exit_explanation(c.code, c.reason), c.explanation) << c.code << " " << c.reason;
  }
}

TEST(play_directly, ReportAddressesAreEncoded) {
  // Spaces, brackets and "&" are written as percent codes; a bare "&" would end the title and
  // begin another parameter.
  EXPECT_EQ(launcher::issue_address_at("https://example.org/k", "Kestrune stopped with code -9 (a&b)"),
            "https://example.org/k/issues/new?title=Kestrune%20stopped%20with%20code%20-9%20%28a%26b%29");
  // Encoding goes by bytes, so "é" becomes its two UTF-8 bytes, %C3%A9. The marks "~", "_" and "."
  // stay as they are, but "/" doesn't.
  EXPECT_EQ(launcher::issue_address_at("https://example.org/k", "é~_.x/y"),
            "https://example.org/k/issues/new?title=%C3%A9~_.x%2Fy");
  EXPECT_EQ(launcher::issue_address("x").rfind("https://", 0), 0u);
}

namespace {

// A launcher program of its own beside the stand-in game, with a data home.
struct PlayTree {
  explicit PlayTree(const std::string& name) : scratch(name) {
    fs::create_directories(bin());
    const fs::path built = fs::path(KESTRUNE_BINARY_DIR) / "bin" / "kestrune-launcher";
    // The launcher finds the game beside its own file, so it runs from a folder of its own.
    std::error_code ec;
    // A hard link saves copying the program but can't cross file systems, so a failure falls back
    // to a copy.
    fs::create_hard_link(built, launcher(), ec);
    if (ec) fs::copy_file(built, launcher(), fs::copy_options::overwrite_existing);
    testsupport::PlaceFakeGame(bin().string());
    write_text(home() / "launcher.ini", "[launcher]\nlanguage=en\n");
  }
  fs::path bin() const { return scratch / "bin"; }
  fs::path home() const { return scratch / "home"; }
  fs::path launcher() const { return bin() / "kestrune-launcher"; }
  // Replaces the whole launcher.ini, which is why the language is written again beside the disc.
  void choose_disc() {
    launchertest::write_iso(scratch / "discs" / "kestrune.iso", {});
    write_text(home() / "launcher.ini",
               "[launcher]\nlanguage=en\n[game]\ndisc=" + (scratch / "discs" / "kestrune.iso").string() + "\n");
  }
  std::vector<std::string> environment(const std::vector<std::string>& more) const {
    std::vector<std::string> env{"KESTRUNE_HOME=" + home().string(),
                                 "FAKE_KESTRUNE_RECORD=" + (scratch / "record.txt").string(),
                                 "DISPLAY=", "WAYLAND_DISPLAY=", "APPIMAGE="};
    env.insert(env.end(), more.begin(), more.end());
    return env;
  }
  Scratch scratch;
};

}  // namespace

TEST(play_directly, KilledGameExitsWithItsLowByteAndExplainsSoon) {
  PlayTree tree("play-directly-killed");
  tree.choose_disc();
  constexpr int kGameMs = 300;
  // The flag is atomic because the main thread polls it while the other sets it. result and ended
  // are ordinary values and are read only after join.
  std::atomic<bool> done{false};
  ProgramResult result;
  std::chrono::steady_clock::time_point ended;
  std::thread run([&] {
    result = RunProgram({tree.launcher().string(), "--play", "--", "--frames", "5"}, "",
                        tree.environment({"FAKE_KESTRUNE_SIGNAL=9", "FAKE_KESTRUNE_SLEEP_MS=" + std::to_string(kGameMs)}));
    // Taken as soon as the launcher returns, so the wait for join isn't counted.
    ended = std::chrono::steady_clock::now();
    done = true;
  });
  // The game has started once it recorded its run; it ends kGameMs later at the earliest.
  while (!done && !fs::exists(tree.scratch / "record.txt")) std::this_thread::sleep_for(std::chrono::microseconds(200));
  const auto started = std::chrono::steady_clock::now();
  run.join();
  // What is left after the game's own 300 ms is the launcher's share: a launcher that ends 340 ms
  // after the record was seen took about 40. The record is noticed slightly late, so the figure
  // can come out a little low.
  const auto after_end = std::chrono::duration_cast<std::chrono::milliseconds>(ended - started).count() - kGameMs;

  // An exit status holds one byte, so -9 arrives as 256 - 9 = 247.
  EXPECT_EQ(result.status, 247) << result.err;
  EXPECT_NE(result.err.find("Kestrune stopped with code -9."), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("The game crashed (it was killed, perhaps by the system for using too much memory). It's "
                            "a bug in the port, not in your copy of the game."),
            std::string::npos)
      << result.err;
  // Only the start of the log's path is compared, as the rest of its name isn't fixed here.
  EXPECT_NE(result.err.find("attach this run's log:\n" + (tree.home() / "logs").string() + "/stopped-"),
            std::string::npos)
      << result.err;
  // The report must follow the game's end closely; a launcher that noticed it 150 ms late or more
  // would fail.
  EXPECT_LT(after_end, 150);

  // The options after "--" come after the launcher's own.
  const auto runs = launchertest::recorded_runs(tree.scratch / "record.txt");
  ASSERT_EQ(runs.size(), 1u);
  std::vector<std::string> arguments;
  // A record holds other lines as well; those for arguments start with "arg" and a tab, four
  // characters that are cut off.
  for (const std::string& line : runs[0]) {
    if (line.rfind("arg\t", 0) == 0) arguments.push_back(line.substr(4));
  }
  // An assertion that stops the test, since the lines below index the list and step back two from
  // its end.
  ASSERT_GE(arguments.size(), 8u);
  EXPECT_EQ(arguments[1], (tree.scratch / "discs" / "kestrune.iso").string());
  EXPECT_EQ(std::vector<std::string>(arguments.end() - 2, arguments.end()), (std::vector<std::string>{"--frames", "5"}));
  EXPECT_TRUE(fs::is_directory(tree.home() / "saves"));
}

TEST(play_directly, WithoutAUsableDiscItSaysHowToSetItUpOrWhyTheChosenOneWasRefused) {
  PlayTree tree("play-directly-not-set-up");
  // The file exists but holds no disc, so the launcher has to refuse its content rather than
  // report it missing.
  write_text(tree.scratch / "notadisc.iso", "nothing");
  // Begins a section of its own, so it can be added after the launcher section in either language.
  const std::string refused = "[game]\ndisc=" + (tree.scratch / "notadisc.iso").string() + "\n";
  const struct {
    std::string ini;
    std::string said;
  } cases[] = {
      {"[launcher]\nlanguage=en\n",
       "Kestrune: The game isn't set up yet. Open the launcher (without --play) once to choose your game disc.\n"},
      {"[launcher]\nlanguage=en\n" + refused,
       "Kestrune: The chosen disc was refused: This isn't a Kavo Nembra disc. Open the launcher (without --play) to "
       "choose your game disc.\n"},
      {"[launcher]\nlanguage=es\n" + refused,
       "Kestrune: Se rechazó el disco elegido: Esto no es un disco de Kavo Nembra. Abre el launcher (sin --play) para "
       "elegir el disco del juego.\n"},
  };
  for (const auto& c : cases) {
    write_text(tree.home() / "launcher.ini", c.ini);
    // Here the game is also named after --play, while the other tests leave the name out.
    const ProgramResult result = RunProgram({tree.launcher().string(), "--play", "kestrune"}, "", tree.environment({}));
    EXPECT_EQ(result.status, 1);
    // The whole error output is compared, so an extra line would fail as well. The third case
    // shows that both the message and the reason inside it follow the chosen language.
    EXPECT_EQ(result.err, c.said);
  }
  // Checked after the loop, so it covers the three runs together: none of them started the game.
  EXPECT_FALSE(fs::exists(tree.scratch / "record.txt"));
}

TEST(play_directly, AnOrdinaryEndIsQuiet) {
  PlayTree tree("play-directly-quiet");
  tree.choose_disc();
  const ProgramResult result = RunProgram({tree.launcher().string(), "--play"}, "", tree.environment({}));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  // The logs folder must exist even after a quiet run, or the iterator would throw. Other logs may
  // be in it, but not one whose name starts with "stopped-", the kind a crash report points to.
  for (const auto& entry : fs::directory_iterator(tree.home() / "logs")) {
    EXPECT_NE(entry.path().filename().string().rfind("stopped-", 0), 0u) << entry.path();
  }
}
