// The window's rules that need no window: pacing on a manual clock, the speeds' frames, the window
// sizes, slots, the scripted keys' text, the two log lines, the sound queue's cap, the menu
// picture's fitting, the pointer's mapping and the folder address.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "port/window/frame_pacer.h"
#include "port/window/open_folder.h"
#include "port/window/placement.h"
#include "port/window/scripted_keys.h"
#include "port/window/sound_sink.h"
#include "port/window/window_diagnostics.h"
#include "port/window/window_notes.h"
#include "port/window/window_size.h"

namespace {

using port::FramePacer;
using port::ManualWindowClock;

// Checks the window's arithmetic and text rules by calling them directly, with a clock moved by
// hand in place of real time and a counting object in place of a sound device. Several of the
// rules carry state from one call to the next: the pacer its deadline and its fraction of a frame,
// the logs what they last reported, the sound queue its length. Such tests depend on the order of
// their calls, and independent cases start from a fresh object. The others are tables of inputs
// and results, with limits and malformed input among them.
TEST(FramePacer, LatePassesKeepOrResetTheDeadline) {
  ManualWindowClock clock;
  FramePacer pacer;
  // 50 frames a second are 1,000,000,000 / 50 = 20,000,000 ns each.
  pacer.FollowRate(50.0);
  EXPECT_DOUBLE_EQ(pacer.Period(), 20000000.0);
  pacer.Start(clock.now);

  // On time: the pass sleeps to its deadline.
  pacer.Wait(clock);
  EXPECT_EQ(clock.slept, 20000000u);
  EXPECT_EQ(clock.now, pacer.Deadline());

  // 50 ms late: no sleep, and the deadline stays, so the next passes catch up.
  const uint64_t before = pacer.Deadline();
  // The next deadline is one period on, so a period and 50 ms more make the pass 50 ms late.
  clock.now += 20000000 + 50000000;
  clock.slept = 0;
  pacer.Wait(clock);
  EXPECT_EQ(clock.slept, 0u);
  // The deadline moves by one period from its old place, not from the clock, which is how the lost
  // time is made up.
  EXPECT_EQ(pacer.Deadline(), before + 20000000);

  // 150 ms late: the deadline gives up and starts again from now.
  clock.now = pacer.Deadline() + 20000000 + 150000000;
  pacer.Wait(clock);
  // The count was cleared before the pass that was 50 ms late, so this covers both late passes.
  EXPECT_EQ(clock.slept, 0u);
  EXPECT_EQ(pacer.Deadline(), clock.now);
}

TEST(FramePacer, RatesOutsideAFrameRateKeepThePeriod) {
  FramePacer pacer;
  EXPECT_DOUBLE_EQ(pacer.Period(), FramePacer::kStartPeriodNs);
  // 30 and 90 are refused themselves, so a rate must lie between them to be followed.
  for (double rate : {25.0, 100.0, 0.0, 30.0, 90.0}) pacer.FollowRate(rate);
  EXPECT_DOUBLE_EQ(pacer.Period(), FramePacer::kStartPeriodNs);
  pacer.FollowRate(59.826106213178456);
  EXPECT_NEAR(pacer.Period(), 16715110.9, 0.1);
}

TEST(FramePacer, SpeedsRunTheirFramesPassByPass) {
  // The numerator is added on each pass, whole denominators come out as frames and the rest is
  // carried. At 3/2 the first pass has 3, giving 1 frame with 1 left, and the second has 1 + 3 =
  // 4, giving 2 with nothing left.
  const struct {
    int numerator, denominator;
    std::vector<int> frames;  // per pass
  } cases[] = {
      {1, 3, {0, 0, 1, 0, 0, 1}},
      {3, 2, {1, 2, 1, 2}},
      {1, 1, {1, 1, 1}},
      {8, 1, {8, 8}},
      {1, 8, {0, 0, 0, 0, 0, 0, 0, 1}},
  };
  for (const auto& c : cases) {
    // A fresh pacer for each speed, since a fraction left by the last one would shift the pattern.
    FramePacer pacer;
    std::vector<int> got;
    for (size_t i = 0; i < c.frames.size(); ++i) got.push_back(pacer.FramesDue(c.numerator, c.denominator, false, false, false));
    EXPECT_EQ(got, c.frames) << c.numerator << "/" << c.denominator;
  }
  FramePacer pacer;
  // Leaves a third of a frame waiting, so the zero after the pause is a real change.
  pacer.FramesDue(1, 3, false, false, false);
  // The three flags are paused, one step, and touch layout being edited.
  EXPECT_EQ(pacer.FramesDue(1, 3, true, false, false), 0);
  EXPECT_EQ(pacer.Accumulator(), 0) << "a pause forgets the fraction";
  EXPECT_EQ(pacer.FramesDue(8, 1, true, true, false), 1) << "a step while paused is one frame at any speed";
  EXPECT_EQ(pacer.FramesDue(8, 1, false, false, true), 0) << "no frames while the touch layout is edited";
}

TEST(WindowSize, ScaleAndSizeTable) {
  // A scale option above 0 wins over the window size setting. Without one, setting 1 gives scale
  // 2, 0 and -4 both give 3, and 9 ends at 6. A software window is 320 x 240 times the scale; with
  // the GPU the height is the same and the width follows the aspect: 720 x 1.7777778 = 1280.
  const struct {
    int scaleOption, windowSize;
    bool gpu;
    float aspect;
    int scale, width, height;
  } cases[] = {
      {0, 1, false, 0, 2, 640, 480},   {0, 0, false, 0, 3, 960, 720},
      {0, 9, false, 0, 6, 1920, 1440}, {0, -4, false, 0, 3, 960, 720},
      {4, 1, false, 0, 4, 1280, 960},  {0, 0, true, 1.3333334f, 3, 960, 720},
      {0, 0, true, 1.7777778f, 3, 1280, 720},
  };
  for (const auto& c : cases) {
    const int scale = port::WindowScale(c.scaleOption, c.windowSize);
    int w = 0, h = 0;
    port::WindowSize(scale, c.gpu, c.aspect, w, h);
    EXPECT_EQ(scale, c.scale) << c.scaleOption << " " << c.windowSize;
    EXPECT_EQ(w, c.width) << c.scaleOption << " " << c.windowSize;
    EXPECT_EQ(h, c.height);
  }
}

TEST(WindowSize, AFirstWindowFitsItsDisplayAndTheSmallestKeepsTheMenusRoom) {
  // Both sides shrink by the tighter ratio and are cut to whole pixels: 720 x 1280 / 1282 = 718.9
  // becomes 718, and 1920 x 800 / 1440 = 1066.7 becomes 1066.
  const struct {
    int displayWidth, displayHeight, width, height, fitWidth, fitHeight;
  } fits[] = {
      {1280, 800, 1282, 720, 1280, 718},  // widescreen one pixel too wide: the aspect stays
      {1280, 800, 960, 720, 960, 720},    // fits already
      {1280, 800, 1920, 1440, 1066, 800}, // too tall
      {0, 0, 1920, 1440, 1920, 1440},     // no display known
  };
  for (const auto& c : fits) {
    // The wanted size goes in and the fitted one comes out through the same two variables.
    int w = c.width, h = c.height;
    port::FitWindowToDisplay(c.displayWidth, c.displayHeight, w, h);
    EXPECT_EQ(w, c.fitWidth) << c.width << "x" << c.height;
    EXPECT_EQ(h, c.fitHeight) << c.width << "x" << c.height;
  }
  // The height stays 480 and the width follows the aspect: 480 x 1.7777778 = 853.3, cut to 853.
  const struct {
    bool gpu;
    float aspect;
    int width, height;
  } least[] = {{false, 0, 640, 480}, {true, 1.3333334f, 640, 480}, {true, 1.7777778f, 853, 480}};
  for (const auto& c : least) {
    int w = 0, h = 0;
    port::MinimumWindowSize(c.gpu, c.aspect, w, h);
    EXPECT_EQ(w, c.width) << c.aspect;
    EXPECT_EQ(h, c.height) << c.aspect;
  }
}

TEST(WindowNotes, SlotsWrapWithinTheCount) {
  // Slots count from 1, and the last argument is true for a step forward.
  EXPECT_EQ(port::StepSlot(1, 9, false), 9);
  EXPECT_EQ(port::StepSlot(9, 9, true), 1);
  EXPECT_EQ(port::StepSlot(5, 9, true), 6);
  EXPECT_EQ(port::StepSlot(9, 0, true), 1) << "a count below 1 counts as 9";
  EXPECT_EQ(port::StepSlot(1, 0, false), 9);
  EXPECT_EQ(port::StepSlot(2, 3, false), 1);
}

TEST(ScriptedKeys, ParsingSkipsWhatIsNoEntry) {
  // The empty piece and the 5 without a colon are dropped. The piece that starts with a colon
  // stays, with pass 0.
  const auto keys = port::ParseScriptedKeys(",5,:QUIT,6:QUIT");
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].pass, 0u) << "no digits: pass 0, never due";
  EXPECT_EQ(keys[0].word, "QUIT");
  EXPECT_EQ(keys[1].pass, 6u);

  // The number is read past a leading space and up to the first character that is no digit, so "
  // 12x" is 12.
  const auto more = port::ParseScriptedKeys(" 12x:FEATURE=display_shader=3,30:SHOT=/tmp/a:b.png,7:MENUKEYS=ddda");
  ASSERT_EQ(more.size(), 3u);
  EXPECT_EQ(more[0].pass, 12u);
  EXPECT_EQ(more[0].word, "FEATURE=display_shader=3");
  EXPECT_EQ(more[1].word, "SHOT=/tmp/a:b.png") << "a word may hold further colons";
  EXPECT_TRUE(port::ParseScriptedKeys("").empty());

  EXPECT_EQ(port::ScriptedKeyScancode("F10"), recomp::sdl::kScancodeF10);
  EXPECT_EQ(port::ScriptedKeyScancode("ESC"), recomp::sdl::kScancodeEscape);
  EXPECT_EQ(port::ScriptedKeyScancode("E"), recomp::sdl::kScancodeE);
  EXPECT_EQ(port::ScriptedKeyScancode("esc"), recomp::sdl::kScancodeUnknown) << "names compare as they stand";
  unsigned bits = 0;
  // Shifts in one bit per letter, 1 where the letter has a menu button. The first eight have one
  // and x has none, which reads 1 1111 1110, or 0x1FE.
  for (char c : std::string("udlrabqex")) bits = bits << 1 | (port::ScriptedMenuBit(c) != 0);
  EXPECT_EQ(bits, 0x1FEu);
  float x = 1, y = 1;
  port::ScriptedPoint("320x240", x, y);
  EXPECT_EQ(x, 320);
  EXPECT_EQ(y, 240);
  // y still holds 240 from the call before, so the 0 shows that a missing second number is written
  // as 0 and not left alone.
  port::ScriptedPoint("12", x, y);
  EXPECT_EQ(x, 12);
  EXPECT_EQ(y, 0);
}

TEST(WindowDiagnostics, LogLineOnChangeAndEverySixtyFrames) {
  port::WindowLog log;
  const std::string running = port::WindowLogText(false, false, "Full", 1, "");
  EXPECT_EQ(running, "running speed Full slot 1 note \"\"");
  // Both flags are set, and the menu is named before the stop.
  EXPECT_EQ(port::WindowLogText(true, true, "1/2", 3, "X"), "menu speed 1/2 slot 3 note \"X\"");
  EXPECT_EQ(port::WindowLogText(false, true, "Full", 3, ""), "stopped speed Full slot 3 note \"\"");
  std::vector<uint64_t> printedAt;
  for (uint64_t frame = 1; frame <= 200; ++frame) {
    // The note stands for frames 150 and 151, so the text changes twice, at 150 and back at 152.
    const std::string text = frame >= 150 && frame < 152 ? port::WindowLogText(false, false, "Full", 1, "NOTE") : running;
    if (!log.Line(frame, frame, 0, text).empty()) printedAt.push_back(frame);
  }
  // Frame 1 prints as the first text. The regular lines fall on multiples of 60 and are not
  // counted from the last line printed: 180 comes 28 frames after 152.
  EXPECT_EQ(printedAt, (std::vector<uint64_t>{1, 60, 120, 150, 152, 180}));
  EXPECT_EQ(port::WindowLog().Line(7, 3, 12.4, running), "window: pass 7 frame 3 at 12 ms: " + running + "\n");
}

TEST(WindowDiagnostics, SpeedLogReportsEveryTenSeconds) {
  port::SpeedLog log;
  uint64_t now = 5000000000ull;
  log.Start(now, 0);
  const double period = 1e9 / 59.826;
  std::vector<std::string> lines;
  std::vector<uint64_t> at;
  for (uint64_t frame = 1; frame <= 1300; ++frame) {
    // The cast cuts each pass to 16,715,140 ns. 598 of them are just short of ten seconds and 599
    // are past it, so the first line comes at frame 599.
    now += uint64_t(period);
    // These 30 ms make the longest pass 16.7 + 30 = 46.7 ms and end the second stretch after 597
    // passes, at frame 1196.
    if (frame == 700) now += 30000000;  // one slow pass in the second stretch
    const std::string line = log.Pass(now, frame, period);
    if (!line.empty()) lines.push_back(line), at.push_back(frame);
  }
  ASSERT_EQ(at, (std::vector<uint64_t>{599, 1196}));
  EXPECT_EQ(lines[0], "speed: 59.8 frames a second (100% of the Nembra's), longest pass 16.7 ms\n");
  EXPECT_NE(lines[1].find("longest pass 46.7 ms"), std::string::npos) << lines[1];
}

// A device that takes all it is given and plays none of it, so the queue can only grow. It keeps
// the size of each put, which lets the test count the calls as well as the bytes.
class FakeOut : public port::SoundOut {
 public:
  bool Put(const void*, int count) override {
    puts.push_back(count);
    queued += count;
    return true;
  }
  int Queued() const override { return queued; }
  bool SetGain(float) override { return true; }
  std::vector<int> puts;
  int queued = 0;
};

TEST(SoundSink, QueuesAtFullSpeedAndUnthrottledUpToTheCap) {
  std::vector<int16_t> buffer;
  // A sample is a left and right pair, here i and -i, so 735 calls append 1470 values, or 2940
  // bytes.
  for (int i = 0; i < 735; ++i) port::CollectSample(i, -i, &buffer);
  ASSERT_EQ(buffer.size(), 1470u);
  EXPECT_EQ(buffer[2], 1);
  EXPECT_EQ(buffer[3], -1);

  FakeOut out;
  // A copy for each call, because QueueSound empties the buffer it is given.
  std::vector<int16_t> copy = buffer;
  // The flags are full speed and unthrottled.
  port::QueueSound(copy, &out, false, false);
  EXPECT_TRUE(copy.empty()) << "another speed's sound is dropped";
  EXPECT_TRUE(out.puts.empty());

  // Unthrottled, the device never plays: the queue stops growing at the cap.
  for (int pass = 0; pass < 100; ++pass) {
    copy = buffer;
    port::QueueSound(copy, &out, true, true);
    EXPECT_TRUE(copy.empty());
  }
  // The cap is compared before the put, so the queue may pass it by less than one buffer of 2940
  // bytes. That also explains the one put more than the division gives.
  EXPECT_LE(out.queued, port::kUnthrottledQueueCap + 2940);
  EXPECT_EQ(out.puts.size(), size_t(port::kUnthrottledQueueCap / 2940 + 1));

  copy = buffer;
  // The queue already stands at the cap here, so this put shows that the cap applies to
  // unthrottled runs alone.
  port::QueueSound(copy, &out, true, false);
  EXPECT_EQ(out.puts.back(), 2940) << "throttled runs always queue";
  copy = buffer;
  port::QueueSound(copy, nullptr, true, false);
  EXPECT_TRUE(copy.empty()) << "without a device the buffer still empties";
}

TEST(Placement, MenuPictureOnACrtIsOneFieldOfTheScreensWidth) {
  std::vector<uint32_t> p(704 * 480);
  // Columns alternate in red and lines in green, so halving in one direction alone would give
  // another colour. Red is the mean of 0x20 and 0x10, 0x18, and green that of 0x20 and 0x40, 0x30.
  for (uint32_t y = 0; y < 480; ++y)
    for (uint32_t x = 0; x < 704; ++x) p[y * 704 + x] = ((x & 1) ? 0x10u : 0x20u) | ((y & 1) ? 0x4000u : 0x2000u) | 0xFF000000u;
  uint32_t w = 704, h = 480;
  port::ShrinkForCrt(p, w, h, 352);
  ASSERT_EQ(w, 352u);
  ASSERT_EQ(h, 240u);
  EXPECT_EQ(p[0], 0xFF003018u) << "each pixel is the mean of a 2 x 2 box";
  EXPECT_EQ(p.size(), 352u * 240);

  std::vector<uint32_t> small(320 * 224, 0xFF102030u);
  w = 320, h = 224;
  port::ShrinkForCrt(small, w, h, 352);
  EXPECT_EQ(w, 320u) << "a picture that already fits stays";

  // Each pixel holds its own index, so the enlarged picture tells which source pixel a place came
  // from.
  std::vector<uint32_t> q(320 * 224);
  for (size_t i = 0; i < q.size(); ++i) q[i] = uint32_t(i);
  w = 320, h = 224;
  port::EnlargeToScreen(q, w, h, 1280, 960);
  ASSERT_EQ(w, 1280u);
  ASSERT_EQ(h, 960u);
  EXPECT_EQ(q[0], 0u);
  // The width grows four times, so column 5 comes from 5 / 4 = 1.
  EXPECT_EQ(q[5], 1u);
  EXPECT_EQ(q[size_t(959) * 1280 + 1279], uint32_t(223 * 320 + 319));
  port::EnlargeToScreen(q, w, h, 640, 480);
  EXPECT_EQ(w, 1280u) << "never made smaller";
}

TEST(Placement, PointerKindsAndPlaces) {
  recomp::sdl::Event e;
  e.type = recomp::sdl::kEventMouseButtonDown;
  e.mouse.button = recomp::sdl::kMouseButtonRight;
  EXPECT_EQ(port::MenuPointerKind(e), 2);
  e.mouse.button = recomp::sdl::kMouseButtonMiddle;
  EXPECT_EQ(port::MenuPointerKind(e), -1);
  e.mouse.button = recomp::sdl::kMouseButtonLeft;
  EXPECT_EQ(port::MenuPointerKind(e), 1);
  // The button is still the left one, so it is the touch mark alone that turns the answer from 1
  // to -1.
  e.mouse.which = recomp::sdl::kTouchMouseId;
  EXPECT_EQ(port::MenuPointerKind(e), -1) << "touches come to the menu another way";
  // Clears the touch mark too, which would otherwise remain for the wheel checks.
  e = {};
  e.type = recomp::sdl::kEventMouseWheel;
  EXPECT_EQ(port::MenuPointerKind(e), -1);
  e.mouse.wheelY = 1;
  EXPECT_EQ(port::MenuPointerKind(e), 3);
  // A flipped wheel reports its direction reversed, so the same 1 now counts the other way.
  e.mouse.flipped = true;
  EXPECT_EQ(port::MenuPointerKind(e), 4);

  recomp::sdl::Event click;
  click.type = recomp::sdl::kEventMouseButtonDown;
  click.mouse.x = 100;
  click.mouse.y = 50;
  float x = 0, y = 0;
  port::MenuPointerPoint(click, 2.0f, recomp::sdl::FRect{0, 0, 640, 448}, 320, 224, x, y);
  EXPECT_FLOAT_EQ(x, 100) << "(200, 100) in pixels, halved into the menu picture";
  EXPECT_FLOAT_EQ(y, 50);
  // This picture starts at column 50 and is shown at its own size, so 100 - 50 = 50 across, and
  // the 50 down is unchanged.
  port::MenuPointerPoint(click, 0.0f, recomp::sdl::FRect{50, 0, 320, 224}, 320, 224, x, y);
  EXPECT_FLOAT_EQ(x, 50) << "an unknown density counts as 1";
}

TEST(OpenFolder, AddressOfAPath) {
  // The letter ç is two bytes in UTF-8 and each is escaped by itself. The backslash becomes a
  // slash, while the tilde stays.
  EXPECT_EQ(port::FolderUrl("/home/ann/My Pictures/ça\\x~"), "file:///home/ann/My%20Pictures/%C3%A7a/x~");
  // Slashes and the hyphen stay as they are; the space, semicolon, quotes, dollar sign and
  // brackets are escaped.
  EXPECT_EQ(port::FolderUrl("/a;rm -rf/'$(x)'"), "file:///a%3Brm%20-rf/%27%24%28x%29%27");
}

}  // namespace
