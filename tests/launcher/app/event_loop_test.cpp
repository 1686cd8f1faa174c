// The launcher's command line, its window size, the press script a frame at a time, and whole
// screenshot runs of the launcher program on SDL's offscreen driver.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "launcher/app/command_line.h"
#include "launcher/app/event_loop.h"
#include "shared/sdl/compat.h"
#include "tests/launcher/launcher_scratch.h"
#include "tests/support/run_program.h"

namespace {

using launcher::Options;
using launcher::PressScript;
using launcher::ScriptInput;

Options parsed(std::vector<std::string> args) {
  // The name goes in before the pointers are collected, because an insertion afterwards would move
  // the strings they point to.
  args.insert(args.begin(), "kestrune-launcher");
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  return launcher::parse_options(static_cast<int>(argv.size()), argv.data());
}

TEST(event_loop, SizeOptionFallsBackToTheDefaultUnlessTwoLargeEnoughNumbers) {
  // The smallest size taken is 320x240, which passes. "300x700" fails by its width and "1280x239"
  // by its height, and one bad number drops both, so neither keeps its good half.
  struct Case {
    const char* value;
    int width, height;
  } cases[] = {{"300x700", 980, 660}, {"abc", 980, 660}, {"1280x720", 1280, 720}, {"320x240", 320, 240},
               {"640", 980, 660}, {"1280x239", 980, 660}};
  for (const Case& c : cases) {
    const Options o = parsed({"--size", c.value});
    EXPECT_EQ(o.width, c.width) << c.value;
    EXPECT_EQ(o.height, c.height) << c.value;
    // A refused value still counts as a given size; only the option without any value, tried
    // below, leaves this false.
    EXPECT_TRUE(o.sized) << c.value;
  }
  const Options alone = parsed({"--size"});
  EXPECT_FALSE(alone.sized);
  EXPECT_EQ(alone.width, 980);
}

TEST(event_loop, OptionsTakeTheirValuesAndLeaveTheRest) {
  // "-x" starts with a dash, so it is not taken as the game's name and --play stands alone. The
  // unknown option takes no value with it, so the --screenshot after it is still read.
  const Options a = parsed({"--play", "-x", "--page", "online", "--unknown", "--screenshot", "out/p"});
  EXPECT_TRUE(a.play);
  EXPECT_EQ(a.game, "");
  EXPECT_EQ(a.page, "online");
  EXPECT_EQ(a.screenshot, "out/p");

  // Everything after "--" belongs to the game, so the --page there sets no page of the launcher.
  const Options b = parsed({"--play", "kestrune", "--", "--fullscreen", "--page", "x"});
  EXPECT_EQ(b.game, "kestrune");
  EXPECT_EQ(b.page, "");
  EXPECT_EQ(b.passed_on, (std::vector<std::string>{"--fullscreen", "--page", "x"}));

  const Options c = parsed({"--press"});
  EXPECT_EQ(c.press, "");

  // Each word is read once: an option's value or a word for the game is never --play.
  for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{
           {"--press", "--play"}, {"--page", "--play"}, {"--size", "--play"}, {"--screenshot", "--play"},
           {"--", "--play"}}) {
    EXPECT_FALSE(parsed(words).play) << words[0];
  }
}

TEST(event_loop, WindowGrowsToThreeQuartersOfTheScreenOnlyWithoutAGivenSize) {
  const SDL_Rect screen{0, 0, 1920, 1080};
  Options free_size;
  launcher::WindowSize grown = launcher::window_size(free_size, 1.0f, &screen);
  // Three quarters of 1080 is 810, which is 810 / 660 or about 1.227 times the default height. The
  // width grows by the same factor: 980 becomes 1202.7, cut to 1202.
  EXPECT_EQ(grown.width, static_cast<int>(980 * (0.75 * 1080 / 660)));
  EXPECT_EQ(grown.height, 810);

  Options given = parsed({"--size", "1280x720"});
  launcher::WindowSize kept = launcher::window_size(given, 1.0f, &screen);
  EXPECT_EQ(kept.width, 1280);
  EXPECT_EQ(kept.height, 720);
  EXPECT_EQ(kept.min_width, 600);

  // The given size and the minimum are both multiplied by the scale: 1280x720 becomes 2560x1440,
  // then is limited to the 1920x1080 screen, while the minimum width goes from 600 to 1200.
  launcher::WindowSize scaled = launcher::window_size(given, 2.0f, &screen);
  EXPECT_EQ(scaled.width, 1920);  // 2560 clamped to the usable width
  EXPECT_EQ(scaled.height, 1080);
  EXPECT_EQ(scaled.min_width, 1200);

  // A screenshot run keeps the default size too, so its pictures do not depend on the screen they
  // are made on.
  Options shot = parsed({"--screenshot", "p"});
  EXPECT_EQ(launcher::window_size(shot, 0.0f, &screen).width, 980);  // a scale of 0 counts as 1
  EXPECT_EQ(launcher::window_size(free_size, 1.0f, nullptr).width, 980);
}

// Runs a script frame by frame; each input with the step counter it came at.
struct Timed {
  // The script's counter as it stood before the step that gave the input.
  int frame;
  ScriptInput input;
};
// The limit on frames is what ends the loop for a script that never finishes, as when the launcher
// is not ready.
std::vector<Timed> run_script(const std::string& text, int frames, bool ready = true) {
  PressScript script(text);
  std::vector<Timed> out;
  for (int f = 0; f < frames && !script.finished(); ++f) {
    // Read before step(), which moves the counter on.
    const int counter = script.counter();
    for (const ScriptInput& in : script.step(ready)) out.push_back({counter, in});
  }
  return out;
}

TEST(event_loop, ScriptPressesEachKeyAtTheFirstAndReleasesAtTheFifthOfItsFrames) {
  const std::vector<Timed> inputs = run_script("ee", 100);
  ASSERT_EQ(inputs.size(), 4u);
  // The first key goes down at 10 and up four frames later at 14. Each key takes eight frames, so
  // the second follows at 18 and 22; even entries are presses and odd ones releases.
  const int frames[] = {10, 14, 18, 22};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(inputs[i].frame, frames[i]);
    EXPECT_EQ(inputs[i].input.kind, ScriptInput::Kind::key);
    EXPECT_EQ(inputs[i].input.scancode, SDL_SCANCODE_RETURN);
    EXPECT_EQ(inputs[i].input.down, i % 2 == 0);
  }
  PressScript done("e");
  for (int f = 0; f < 30; ++f) done.step(true);
  EXPECT_TRUE(done.finished());
  // After the end the counter reads 0 rather than the last frame reached.
  EXPECT_EQ(done.counter(), 0);
}

TEST(event_loop, ScriptTypesQuotedTextAndClicksWhereItMovedTheMouse) {
  const std::vector<Timed> typed = run_script("\"ab\"", 100);
  // One input for each letter: the quotes give none, and text has no release as a key has.
  ASSERT_EQ(typed.size(), 2u);
  EXPECT_EQ(typed[0].input.kind, ScriptInput::Kind::text);
  EXPECT_EQ(typed[0].input.text, 'a');
  EXPECT_EQ(typed[1].input.text, 'b');

  // The semicolon closes the coordinates, and "(" then presses the button where the mouse was
  // moved. It gives a press without a release, hence two inputs in all, eight frames apart like
  // two keys.
  const std::vector<Timed> click = run_script("@100,50;(", 100);
  ASSERT_EQ(click.size(), 2u);
  EXPECT_EQ(click[0].input.kind, ScriptInput::Kind::mouse_move);
  EXPECT_FLOAT_EQ(click[0].input.x, 100);
  EXPECT_FLOAT_EQ(click[0].input.y, 50);
  EXPECT_EQ(click[1].input.kind, ScriptInput::Kind::mouse_button);
  EXPECT_TRUE(click[1].input.down);
  EXPECT_EQ(click[1].frame, click[0].frame + 8);

  PressScript unended("@100,50(");
  std::vector<ScriptInput> all;
  for (int f = 0; f < 100 && !unended.finished(); ++f) {
    for (const ScriptInput& in : unended.step(true)) all.push_back(in);
  }
  EXPECT_TRUE(unended.finished());
  ASSERT_EQ(all.size(), 1u);  // the move, and the script ended there
  EXPECT_EQ(all[0].kind, ScriptInput::Kind::mouse_move);
}

TEST(event_loop, ScriptWaitsWhileTheLauncherIsNotReadyAndNamesPagesAndPads) {
  // A ready launcher would get its first press at frame 10, so 40 silent frames show that the
  // script is held back.
  EXPECT_TRUE(run_script("e", 40, false).empty());
  const std::vector<Timed> pages = run_script("9", 40);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].input.kind, ScriptInput::Kind::page);
  EXPECT_EQ(pages[0].input.digit, 9);
  // One pad character anywhere in the script is enough; the keyboard letters below need no pad.
  EXPECT_TRUE(PressScript("e]").uses_pad());
  EXPECT_FALSE(PressScript("eudlrsxf").uses_pad());
  const std::vector<Timed> shoulder = run_script("[", 40);
  // A pad button is pressed and released like a key, so one character gives two inputs.
  ASSERT_EQ(shoulder.size(), 2u);
  EXPECT_EQ(shoulder[0].input.kind, ScriptInput::Kind::pad_button);
  EXPECT_EQ(shoulder[0].input.button, recomp::sdl::kGamepadButtonLeftShoulder);
}

std::string launcher_program() { return std::string(KESTRUNE_BINARY_DIR) + "/bin/kestrune-launcher"; }

TEST(event_loop, ScreenshotRunWritesOnePictureAPageAndOneWithAScript) {
  launchertest::Scratch scratch("event-loop-shots");
  // The offscreen driver needs no display, and the data home in the scratch folder keeps the run
  // away from the user's own settings.
  const std::vector<std::string> quiet = {"SDL_VIDEODRIVER=offscreen", "KESTRUNE_HOME=" + (scratch / "home").string()};
  const std::string out = (scratch / "p").string();
  ProgramResult pages = RunProgram({launcher_program(), "--screenshot", out, "--size", "640x400"}, "", quiet);
  ASSERT_EQ(pages.status, 0) << pages.err;
  // Without a script the page number is added to the given name, giving p0.png to p3.png; the
  // missing p4.png shows that there are no more.
  for (int n = 0; n < 4; ++n) {
    const std::filesystem::path picture = scratch / ("p" + std::to_string(n) + ".png");
    ASSERT_TRUE(std::filesystem::exists(picture)) << picture;
    EXPECT_GT(std::filesystem::file_size(picture), 100u);
  }
  EXPECT_FALSE(std::filesystem::exists(scratch / "p4.png"));

  const std::string scripted = (scratch / "s").string();
  // With a script there is a single picture, taken under the given name with no number added.
  ProgramResult one = RunProgram({launcher_program(), "--screenshot", scripted, "--press", "3", "--size", "640x400"},
                                 "", quiet);
  ASSERT_EQ(one.status, 0) << one.err;
  EXPECT_TRUE(std::filesystem::exists(scratch / "s.png"));
  EXPECT_FALSE(std::filesystem::exists(scratch / "s0.png"));
}

TEST(event_loop, ScreenshotThatCannotBeSavedEndsTheRunWithStatusOne) {
  launchertest::Scratch scratch("event-loop-unsaved");
  const std::vector<std::string> env = {"SDL_VIDEODRIVER=offscreen", "KESTRUNE_HOME=" + (scratch / "home").string()};
  // The parent folder is never made, so the picture cannot be written; the run must fail instead
  // of creating the folder.
  const std::string out = (scratch / "no-such-folder" / "p").string();
  ProgramResult run = RunProgram({launcher_program(), "--screenshot", out, "--size", "640x400"}, "", env);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("launcher: "), std::string::npos) << run.err;
  EXPECT_FALSE(std::filesystem::exists(scratch / "no-such-folder" / "p0.png"));
}

}  // namespace

namespace {

// --help answers without a display and opens nothing; with no display and no --help the launcher
// ends at once with one line that names it.
TEST(event_loop, HelpNeedsNoDisplayAndNoDisplayIsAFailedStart) {
  launchertest::Scratch scratch("event-loop-no-display");
  // The driver choice is emptied as well, since an inherited one could let a window open without
  // any display.
  const std::vector<std::string> none = {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=",
                                         "KESTRUNE_HOME=" + (scratch / "home").string()};
  for (const char* help : {"--help", "-h"}) {
    const ProgramResult r = RunProgram({launcher_program(), help}, "", none);
    EXPECT_EQ(r.status, 0) << help << r.err;
    EXPECT_EQ(r.err, "") << help;
  }
  // Looked at before the plain start below, so only the two help runs can have made the folder.
  EXPECT_FALSE(std::filesystem::exists(scratch / "home")) << "--help makes no data folder";
  const ProgramResult started = RunProgram({launcher_program()}, "", none);
  EXPECT_EQ(started.status, 1);
  // (The system's Wayland library may add a line of its own when it looks for a display.)
  const std::vector<std::string> lines = Lines(started.err);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(),
            "launcher: no window can be opened on the display (none: DISPLAY and WAYLAND_DISPLAY are not set): no "
            "display answered (SDL found only its offscreen driver)");
}

}  // namespace
