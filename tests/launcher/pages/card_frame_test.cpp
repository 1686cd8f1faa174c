// Cards drawn headless: the background under the content, setting rows that stack under 230
// pixels of text column, the divider and outline thickness at each scale.
#include <gtest/gtest.h>

#include <imgui.h>

#include <cstdlib>
#include <string>

#include "launcher/pages/card.h"
#include "launcher/ui/theme.h"
#include "launcher/ui/widgets.h"
#include "tests/support/launcher_harness.h"

namespace {

// Compares the three low bytes and ignores the top one, the alpha. The tolerance is inclusive and
// per channel: with 3, a difference of 3 passes and 4 fails.
bool near_color(uint32_t a, uint32_t b, int tolerance = 3) {
  for (int shift = 0; shift < 24; shift += 8) {
    // Signed values, since an unsigned difference would wrap round when cb is the larger.
    int ca = static_cast<int>((a >> shift) & 0xFF), cb = static_cast<int>((b >> shift) & 0xFF);
    if (std::abs(ca - cb) > tolerance) return false;
  }
  return true;
}

TEST(card_frame, RowStacksItsControlWhenTheTextColumnIsUnder230) {
  // A switch is 42 wide: the text column is width - 2 x 18 - 42 - 24, which is 230 at width 332.
  struct Case {
    // The width is in screen pixels and already scaled. At scale 2, 664 - 72 - 84 - 48 leaves 460,
    // exactly 2 x 230, so the control stays beside the text; 663 leaves 459 and stacks.
    float scale, width;
    bool stacked;
  } cases[] = {{1, 331, true}, {1, 332, false}, {2, 663, true}, {2, 664, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.scale) + " " + std::to_string(c.width));
    testsupport::LauncherHarness harness(1400, 500, c.scale);
    ASSERT_TRUE(harness.ok());
    ImVec2 control_at, label_at, label_end;
    float bottom = 0, row_top = 0;
    harness.frame([&] {
      ImGui::SetCursorScreenPos(ImVec2(10, 10));
      launcher::Card card = launcher::open_card(c.width, false);
      row_top = ImGui::GetCursorScreenPos().y;
      // The row takes the control's size unscaled, as 42 by 24, and hands the callback the place
      // it chose, which is kept for the checks after the frame.
      launcher::setting_row(card, true, "Full screen", "Fills the display.", 42, 24, [&](ImVec2 at) {
        control_at = at;
        ui::toggle("##full", false);
      });
      bottom = ImGui::GetCursorScreenPos().y;
      launcher::end_card(card);
    });
    const ui::DrawnItem* label = harness.item("Full screen");
    const ui::DrawnItem* note = harness.item("Fills the display.");
    ASSERT_TRUE(label && note);
    const float s = c.scale;
    // The 10 is the card's own screen position and does not scale; the 18 of padding does.
    EXPECT_EQ(label->x, 10 + 18 * s);
    EXPECT_EQ(label->y, row_top + 14 * s);
    // Text items keep their fractional heights; the layout puts the next line on a whole pixel.
    EXPECT_NEAR(note->y, label->y + label->h + 3 * s, 1.0f) << "the note 3 pixels under the label";
    float text_bottom = note->y + note->h;
    if (c.stacked) {
      EXPECT_EQ(control_at.x, 10 + 18 * s);
      // The row's 14 of bottom padding less 2 puts the control 12 below the text at scale 1, and
      // 24 at scale 2.
      EXPECT_NEAR(control_at.y, text_bottom + 14 * s - 2 * s, 1.0f) << "the control under the text";
      EXPECT_EQ(bottom, control_at.y + 2 * s + 24 * s + 12 * s) << "the card grows by the control";
      EXPECT_GE(control_at.y, text_bottom) << "nothing overlaps";
    } else {
      // At scale 1 and width 332 this is 10 + 332 - 18 - 42 = 282.
      EXPECT_EQ(control_at.x, 10 + c.width - 18 * s - 42 * s) << "right-aligned";
      float row_bottom = text_bottom + 14 * s;
      EXPECT_NEAR(control_at.y, row_top + (row_bottom - row_top - 24 * s) / 2, 1.0f) << "centred in the row";
      EXPECT_NEAR(bottom, row_bottom, 1.0f);
    }
  }
}

TEST(card_frame, EmptyNoteLeavesNoGap) {
  testsupport::LauncherHarness harness(640, 400);
  ASSERT_TRUE(harness.ok());
  float without = 0, empty = 0, with = 0;
  harness.frame([&] {
    launcher::Card card = launcher::open_card(500, false);
    float top = ImGui::GetCursorScreenPos().y;
    // All three rows pass true, which leaves out the divider, so their heights differ by the note
    // alone. The cursor is read again before each row because they follow one another in one card.
    launcher::setting_row(card, true, "Muted", nullptr, 42, 24, nullptr);
    without = ImGui::GetCursorScreenPos().y - top;
    top = ImGui::GetCursorScreenPos().y;
    launcher::setting_row(card, true, "Muted", "", 42, 24, nullptr);
    empty = ImGui::GetCursorScreenPos().y - top;
    top = ImGui::GetCursorScreenPos().y;
    launcher::setting_row(card, true, "Muted", "No sound.", 42, 24, nullptr);
    with = ImGui::GetCursorScreenPos().y - top;
    launcher::end_card(card);
  });
  EXPECT_EQ(empty, without);
  // The 3 is the space between label and note; the row has to grow by more than that space.
  EXPECT_GT(with, without + 3);
}

TEST(card_frame, OutlineAndDividerThicknessFollowTheScale) {
  // The expected outlines fit 1.5 x scale rounded to the nearest pixel, halves up, and the
  // dividers fit the scale rounded down but at least 1. Scale 2.5 gives 3.75, so 4, and a divider
  // of 2.
  struct Case {
    float scale, outline, divider;
  } cases[] = {{1, 2, 1}, {0.5f, 1, 1}, {1.5f, 2, 1}, {2, 3, 2}, {2.5f, 4, 2}, {3, 5, 3}};
  for (const Case& c : cases) {
    ui::apply_style(c.scale);
    EXPECT_EQ(launcher::card_outline_thickness(), c.outline) << "scale " << c.scale;
    EXPECT_EQ(launcher::divider_thickness(), c.divider) << "scale " << c.scale;
  }
  // The style is shared by the whole process, so later tests need it back at scale 1.
  ui::apply_style(1);
}

TEST(card_frame, BackgroundLiesUnderTheContentAndDividersAreDrawn) {
  for (float scale : {1.0f, 2.0f}) {
    SCOPED_TRACE(scale);
    testsupport::LauncherHarness harness(800, 500, scale);
    ASSERT_TRUE(harness.ok());
    float divider_y = 0;
    harness.frame([&] {
      ImGui::SetCursorScreenPos(ImVec2(20, 20));
      launcher::Card card = launcher::open_card(700, true);
      launcher::setting_row(card, true, "Language", nullptr, 120, 36,
                            [](ImVec2) { ui::button("English##language", ui::Kind::primary, 120, true, 36); });
      // Read between the rows: this is the top of the second row, where passing false draws the
      // divider.
      divider_y = ImGui::GetCursorScreenPos().y;
      launcher::setting_row(card, false, "Start with the computer", nullptr, 42, 24,
                            [](ImVec2) { ui::toggle("##start", false); });
      launcher::end_card(card);
    });
    std::vector<uint32_t> pixels = harness.pixels();
    ASSERT_FALSE(pixels.empty());
    const ui::Palette& p = *ui::palette();
    const ui::DrawnItem* button = harness.item("English");
    ASSERT_NE(button, nullptr);
    // Taken 8 scaled pixels in from the left edge to hit the button's fill rather than its text. A
    // background painted after the content would show the card's colour here.
    uint32_t inside = harness.pixel(pixels, static_cast<int>(button->x + 8 * scale), static_cast<int>(button->y + button->h / 2));
    EXPECT_TRUE(near_color(inside, p.primary)) << std::hex << inside << ": the button shows over the card";
    int line_rows = 0;
    // Scans nine pixel rows, from 3 above the divider to 5 below its top, in a column clear of the
    // button.
    for (int y = static_cast<int>(divider_y) - 3; y < static_cast<int>(divider_y) + 6; ++y) {
      uint32_t px = harness.pixel(pixels, 300, y);
      // A row counts when it has the border colour or differs from the pixel 3 above the divider,
      // so a blended line is counted too. The total must be 1 at scale 1 and 2 at scale 2.
      line_rows += near_color(px, p.border, 2) || !near_color(px, harness.pixel(pixels, 300, static_cast<int>(divider_y) - 3), 2);
    }
    EXPECT_EQ(line_rows, static_cast<int>(launcher::divider_thickness()));
    // The highlight's outline: accent on the card's left edge, halfway down.
    uint32_t edge = harness.pixel(pixels, 20, static_cast<int>(divider_y));
    // The tolerance is wider here, so an edge pixel only faintly different from the background
    // does not pass as an outline.
    EXPECT_FALSE(near_color(edge, p.background, 8)) << std::hex << edge;
  }
}

}  // namespace
