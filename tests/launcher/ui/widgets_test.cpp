// The basic widgets drawn headless: disabled buttons and the focus rules, the switch's click
// frame, the button kinds' colours, runs of text, and texts fitted to a width.
#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include <cstdlib>
#include <string>

#include "launcher/ui/animation.h"
#include "launcher/ui/key_chips.h"
#include "launcher/ui/widgets.h"
#include "tests/launcher/ui/widget_input.h"
#include "tests/support/launcher_harness.h"

namespace {

// Within tolerance on every colour channel.
bool near_color(uint32_t a, uint32_t b, int tolerance = 3) {
  // Shifts 0, 8 and 16 reach red, green and blue; the alpha in the top byte is not compared.
  for (int shift = 0; shift < 24; shift += 8) {
    int ca = static_cast<int>((a >> shift) & 0xFF), cb = static_cast<int>((b >> shift) & 0xFF);
    if (std::abs(ca - cb) > tolerance) return false;
  }
  return true;
}

// fill with its alpha over an opaque background.
uint32_t over(uint32_t fill, uint32_t background) {
  // The background's own alpha is ignored and the result is opaque. For example, a channel of 18
  // at alpha 102 over 255 is 18 * 0.4 + 255 * 0.6 = 160.2, so 160.
  float a = static_cast<float>(fill >> 24) / 255.0f;
  uint32_t out = 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    float f = static_cast<float>((fill >> shift) & 0xFF), b = static_cast<float>((background >> shift) & 0xFF);
    out |= static_cast<uint32_t>(f * a + b * (1.0f - a) + 0.5f) << shift;
  }
  return out;
}

// Tells whether every character has its full run of bytes. Only the shape of the bytes is judged,
// which is what shows a cut made inside a character.
bool valid_utf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte's top bits give the length: 0xE6 shifted right by 4 is 0xE, so three bytes. A
    // continuation byte in the lead position gives 0 and is refused, as happens when a text's
    // start was cut inside a character.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    // The second condition catches a last character that has lost its tail, and keeps the loop
    // below within the string.
    if (n == 0 || i + n > s.size()) return false;
    for (size_t k = 1; k < n; ++k) {
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    i += n;
  }
  return true;
}

TEST(ui_widgets, DisabledButtonIsNeverPressedFocusedOrReachedByNavigation) {
  testsupport::LauncherHarness harness(400, 240);
  ASSERT_TRUE(harness.ok());
  widgettest::Input input(harness);
  ImGuiID off_id = 0, on_id = 0, last_id = 0;
  int off_presses = 0, on_presses = 0;
  auto body = [&] {
    // GetID has to be given the very string the button gets: what follows ## is not drawn but
    // counts in the ID.
    off_id = ImGui::GetID("Play##off");
    if (ui::button("Play##off", ui::Kind::primary, 160, false, 44)) ++off_presses;
    on_id = ImGui::GetID("Options");
    if (ui::button("Options", ui::Kind::secondary, 160, true, 36)) ++on_presses;
    last_id = ImGui::GetID("Quit");
    ui::button("Quit", ui::Kind::secondary, 160, true, 36);
  };
  // The disabled button is drawn first, so it is the first that could wrongly take this request.
  ui::focus_next_item();
  harness.frame(body);
  EXPECT_EQ(GImGui->NavId, on_id) << "the focus request passes over the disabled button";
  EXPECT_TRUE(ui::focus_shown());
  EXPECT_FALSE(ui::take_focus_request()) << "the enabled button took the request";

  const ui::DrawnItem* off = harness.item("Play");
  ASSERT_NE(off, nullptr) << "the visible part of the label, without its name";
  EXPECT_FALSE(off->enabled);
  EXPECT_GE(off->w, 160.0f);

  input.click(off->x + 20, off->y + off->h / 2, body);
  // One more frame after the click, so that a press or focus arriving late would be noticed too.
  harness.frame(body);
  EXPECT_EQ(off_presses, 0);
  EXPECT_NE(GImGui->NavId, off_id);
  EXPECT_NE(GImGui->ActiveId, off_id);
  const ui::DrawnItem* on = harness.item("Options");
  ASSERT_NE(on, nullptr);
  input.click(on->x + 20, on->y + on->h / 2, body);
  EXPECT_EQ(on_presses, 1) << "the same click on an enabled button presses it";

  // Upwards from the first enabled button and round again: the disabled one is never a stop.
  ui::focus_next_item();
  harness.frame(body);
  for (int step = 0; step < 4; ++step) {
    input.tap(SDL_SCANCODE_UP, SDLK_UP, body);
    EXPECT_NE(GImGui->NavId, off_id) << "step " << step;
    input.tap(SDL_SCANCODE_TAB, SDLK_TAB, body);
    EXPECT_NE(GImGui->NavId, off_id) << "tab " << step;
  }
}

TEST(ui_widgets, ToggleReportsTheClickFrameOnlyThenSlides) {
  testsupport::LauncherHarness harness(200, 100);
  ASSERT_TRUE(harness.ok());
  widgettest::Input input(harness);
  bool on = false;
  int true_frames = 0;
  auto body = [&] {
    ImGui::SetCursorScreenPos(ImVec2(20, 20));
    // toggle only reports the click and the caller flips the value. If toggle flipped it as well,
    // the two changes would cancel out and on would end up false.
    if (ui::toggle("##switch", on)) {
      ++true_frames;
      on = !on;
    }
  };
  harness.frame(body);
  // The knob's middle, left of the track while off.
  uint32_t knob_off = harness.pixel(harness.pixels(), 20 + 12, 20 + 12);
  input.click(20 + 21, 20 + 12, body);
  EXPECT_EQ(true_frames, 1);
  EXPECT_TRUE(on);
  // Time moves only as the test advances the harness's clock, so a sixtieth of a second leaves the
  // slide unfinished.
  harness.clock().advance(1.0 / 60);
  harness.frame(body);
  EXPECT_EQ(true_frames, 1);
  EXPECT_TRUE(ui::animating()) << "the knob is still on its way";
  // A full second in small steps lets the slide end; the count checked afterwards shows that none
  // of these frames reported a click again.
  for (int i = 0; i < 60; ++i) {
    harness.clock().advance(1.0 / 60);
    harness.frame(body);
  }
  EXPECT_EQ(true_frames, 1);
  std::vector<uint32_t> pixels = harness.pixels();
  EXPECT_FALSE(near_color(harness.pixel(pixels, 20 + 12, 20 + 12), knob_off)) << "the knob left the left end";
}

TEST(ui_widgets, KindsFillInTheirColoursAndDisabledAtFortyPercent) {
  testsupport::LauncherHarness harness(400, 480);
  ASSERT_TRUE(harness.ok());
  widgettest::Input input(harness);
  // This refers to the palette of the current look, so the look must not change while the cases
  // are in use.
  const ui::Palette& p = *ui::palette();
  struct Case {
    ui::Kind kind;
    uint32_t fill;
  } cases[] = {
      {ui::Kind::primary, p.primary},
      {ui::Kind::secondary, p.control},
      {ui::Kind::quiet, ui::fade(p.control, 0.0f)},
      {ui::Kind::dark_fill, IM_COL32(0x12, 0x12, 0x14, 0xFF)},
      {ui::Kind::on_notice, IM_COL32(0x12, 0x12, 0x14, 0x00)},
      {ui::Kind::danger, IM_COL32(0xC4, 0x28, 0x20, 0xFF)},
  };
  auto body = [&] {
    for (int i = 0; i < 6; ++i) {
      ImGui::SetCursorScreenPos(ImVec2(10, 10 + 70.0f * i));
      // The number after ## gives each button its own ID while all of them show "Go". Rows are 70
      // apart and buttons 44 tall, so they do not overlap.
      ui::button(("Go##on" + std::to_string(i)).c_str(), cases[i].kind, 150, true, 44);
      ImGui::SetCursorScreenPos(ImVec2(200, 10 + 70.0f * i));
      ui::button(("Go##off" + std::to_string(i)).c_str(), cases[i].kind, 150, false, 44);
    }
  };
  harness.frame(body);
  harness.frame(body);
  std::vector<uint32_t> pixels = harness.pixels();
  ASSERT_FALSE(pixels.empty());
  for (int i = 0; i < 6; ++i) {
    // The sample is halfway down the button and 30 pixels in from its left edge. It has to hit
    // plain fill, as ink from the label would spoil the comparison.
    int y = 10 + 70 * i + 22;
    uint32_t enabled = harness.pixel(pixels, 10 + 30, y);
    uint32_t disabled = harness.pixel(pixels, 200 + 30, y);
    // Quiet and on_notice have a fill with alpha 0, for which over gives back the background
    // itself, enabled or not.
    EXPECT_TRUE(near_color(enabled, over(cases[i].fill, p.background)))
        << "kind " << i << std::hex << ": " << enabled << " against " << over(cases[i].fill, p.background);
    // Disabling scales the fill's alpha before it is blended: 255 becomes 102. On white, danger's
    // red of 196 then shows as 196 * 0.4 + 255 * 0.6 = 231.4, so 231.
    EXPECT_TRUE(near_color(disabled, over(ui::fade(cases[i].fill, 0.4f), p.background)))
        << "kind " << i << std::hex << ": " << disabled;
  }
}

TEST(ui_widgets, PiecesWrapOnlyAfterAPieceAndReportTheLinkClicked) {
  testsupport::LauncherHarness harness(400, 200);
  ASSERT_TRUE(harness.ok());
  widgettest::Input input(harness);
  // Neither a position in runs nor the -1 that stands for no click, so an untouched value can be
  // told apart.
  int clicked = -2;
  ImVec2 empty_size;
  std::vector<ui::Piece> runs = {{"Read the guide", ui::Font::regular, false},
                                 {"online", ui::Font::semibold, true},
                                 {"a word far too long for the line that is left", ui::Font::regular, false}};
  auto body = [&] {
    ImGui::SetCursorScreenPos(ImVec2(10, 10));
    int got = ui::pieces({}, "", 14, IM_COL32_BLACK, IM_COL32_BLACK, 120);
    EXPECT_EQ(got, -1);
    // Even without any runs an item is laid out, as wide as asked and with no height, so this size
    // is that of the empty call and not of something drawn earlier.
    empty_size = ImGui::GetItemRectSize();
    ImGui::SetCursorScreenPos(ImVec2(10, 40));
    got = ui::pieces(runs, " · ", 14, IM_COL32_BLACK, IM_COL32_BLACK, 200);
    // Frames without a click return -1, which must not overwrite a click reported in an earlier
    // frame.
    if (got >= 0) clicked = got;
  };
  harness.frame(body);
  EXPECT_EQ(empty_size.x, 120.0f);
  EXPECT_EQ(empty_size.y, 0.0f);
  const ui::DrawnItem* first = harness.item("Read the guide");
  const ui::DrawnItem* link = harness.item("online");
  const ui::DrawnItem* long_run = harness.item(runs[2].text);
  ASSERT_TRUE(first && link && long_run);
  EXPECT_EQ(link->y, first->y) << "the link fits after the first run";
  EXPECT_GT(long_run->y, first->y) << "a run too wide for the rest of the line starts the next";
  EXPECT_EQ(long_run->x, first->x) << "and starts it even though it is wider than the whole line";
  input.click(link->x + link->w / 2, link->y + link->h / 2, body);
  // The answer is the run's position in runs, counting plain text too: "online" is the second, so
  // 1.
  EXPECT_EQ(clicked, 1);
}

TEST(ui_widgets, FitEndAndFitStartCutWholeCharactersAndTrimTheSpace) {
  testsupport::LauncherHarness harness(400, 100);
  ASSERT_TRUE(harness.ok());
  const std::string ellipsis = "\xE2\x80\xA6";
  // Measuring needs a current font, so all of this runs inside a frame.
  harness.frame([&] {
    const char* kTexts[] = {"Configuração avançada do jogo", "ääääääääääääää", "日本語のテキストです", "Save states and more"};
    ui::push_font(ui::Font::regular, 14);
    float ellipsis_w = ImGui::CalcTextSize(ellipsis.c_str()).x;
    ui::pop_font();
    for (const char* text : kTexts) {
      float full = ui::text_size(text, ui::Font::regular, 14).x;
      EXPECT_EQ(ui::fit_end(text, ui::Font::regular, 14, full + 1), text) << "a text that fits is kept";
      EXPECT_EQ(ui::fit_start(text, ui::Font::regular, 14, full + 1), text);
      // The widths are fractions of the text's own width, so each one forces a cut whatever the
      // typeface measures.
      for (float width : {full * 0.75f, full * 0.5f, full * 0.2f}) {
        for (bool at_end : {true, false}) {
          std::string fitted = at_end ? ui::fit_end(text, ui::Font::regular, 14, width)
                                      : ui::fit_start(text, ui::Font::regular, 14, width);
          SCOPED_TRACE(std::string(text) + (at_end ? " at the end, " : " at the start, ") + std::to_string(width));
          EXPECT_TRUE(valid_utf8(fitted)) << fitted;
          ui::push_font(ui::Font::regular, 14);
          // The bare ellipsis is what comes back when nothing else fits, and it may be wider than
          // the width asked for, so it is exempt from the limit.
          if (fitted != ellipsis) {
            EXPECT_LE(ImGui::CalcTextSize(fitted.c_str()).x, width);
          }
          ui::pop_font();
          if (at_end) {
            // With a shorter result the subtraction below would wrap round and substr would throw.
            // A failed ASSERT returns from the frame's lambda, which is harmless to the font stack
            // because pop_font has already run.
            ASSERT_GE(fitted.size(), ellipsis.size());
            EXPECT_EQ(fitted.substr(fitted.size() - ellipsis.size()), ellipsis);
            EXPECT_EQ(fitted.find(" " + ellipsis), std::string::npos) << "no space before the ellipsis";
          } else {
            EXPECT_EQ(fitted.substr(0, ellipsis.size()), ellipsis);
          }
        }
      }
      // Half the ellipsis's width has room for nothing, and the answer is still the ellipsis, not
      // an empty text.
      EXPECT_EQ(ui::fit_end(text, ui::Font::regular, 14, ellipsis_w * 0.5f), ellipsis);
      EXPECT_EQ(ui::fit_start(text, ui::Font::regular, 14, ellipsis_w * 0.5f), ellipsis);
    }
    // Both typefaces carry the ellipsis and the accented Latin the translations use.
    for (ui::Font font : {ui::Font::regular, ui::Font::semibold}) {
      ui::push_font(font, 14);
      for (ImWchar c : {ImWchar(0x2026), ImWchar(0x00E7), ImWchar(0x0153)}) {
        // FindGlyph would hand back the fallback glyph for a missing character; this call returns
        // null instead, so a gap in the font shows.
        EXPECT_NE(ImGui::GetFont()->FindGlyphNoFallback(c), nullptr) << std::hex << c;
      }
      ui::pop_font();
    }
    // The cut falls right after "Save", so the space before "states" goes.
    float save_w = ui::text_size(("Save " + ellipsis).c_str(), ui::Font::regular, 14).x;
    // The width has room for "Save" with its space and the ellipsis. The space is dropped after
    // the cut, so the result is a little narrower than the room given.
    EXPECT_EQ(ui::fit_end("Save states and more", ui::Font::regular, 14, save_w), "Save" + ellipsis);
  });
}

}  // namespace
