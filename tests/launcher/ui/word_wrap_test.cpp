// Texts wrapped at their spaces only: a table of lines measured one unit per character, and the
// Online card's note in Spanish drawn at many widths with its addresses never cut.
#include <gtest/gtest.h>

#include <imgui.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "launcher/online/host_join_card.h"
#include "launcher/online/online_page.h"
#include "launcher/ui/fonts.h"
#include "launcher/ui/widgets.h"
#include "launcher/ui/word_wrap.h"
#include "shared/i18n/i18n.h"
#include "tests/support/launcher_harness.h"

namespace {

// One unit per character, whatever its bytes.
float characters(const char* begin, const char* end) {
  float n = 0;
  for (const char* c = begin; c < end; ++c) n += (static_cast<unsigned char>(*c) & 0xC0) != 0x80 ? 1.0f : 0.0f;
  return n;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(ui_word_wrap, BreaksAtSpacesOnlyAndCutsOnlyAWordWiderThanTheLine) {
  struct Case {
    const char* text;
    float width;
    const char* wrapped;
  };
  const Case cases[] = {
      {"join at 192.168.1.20 now", 14, "join at\n192.168.1.20\nnow"},  // ends inside the address
      {"join at 192.168.1.20 now", 24, "join at 192.168.1.20 now"},    // fits exactly
      {"one, two. three", 9, "one, two.\nthree"},                      // no break after the comma
      {"a  b", 2, "a\nb"},                                             // the spaces at a break go
      {"first\nsecond line", 8, "first\nsecond\nline"},                // own line breaks stay
      {"  indented word", 10, "  indented\nword"},                     // a line's lead stays
      {"abcdefghij", 4, "abcd\nefgh\nij"},                             // one word wider than the line
      {"x \xC3\xA9\xC3\xA9\xC3\xA9", 2, "x\n\xC3\xA9\xC3\xA9\n\xC3\xA9"},  // cut between characters
      {"abc", 0.5f, "a\nb\nc"},                                        // narrower than a character
      {"", 5, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ui::wrap_at_spaces(c.text, c.width, characters), c.wrapped) << c.text << " at " << c.width;
  }
}

TEST(ui_word_wrap, SpanishOnlineNoteKeepsEachAddressOnOneLineAtEveryWidth) {
  testsupport::LauncherHarness harness(900, 600);
  ASSERT_TRUE(harness.ok());
  recomp::i18n::SetLanguage("es");
  launcher::Online record;
  record.codes = true;
  record.port = 7846;
  const std::vector<std::string> addresses = {"192.168.100.200", "100.64.0.7"};
  const std::string note = launcher::host_note(
      record, {launcher::address_line({addresses[0], ""}), launcher::address_line({addresses[1], "Tailscale"})});
  for (float width = 120; width <= 600; width += 7) {
    float drawn_height = 0, line = 0;
    std::string wrapped;
    harness.frame([&] {
      ui::text(note.c_str(), ui::Font::regular, 12.5f, 0xFFFFFFFFu, width);
      drawn_height = harness.items().back().h;
      ui::push_font(ui::Font::regular, 12.5f);
      wrapped = ui::wrap_at_spaces(recomp::i18n::Tr(note.c_str()), ui::px(width));
      line = ImGui::GetTextLineHeight();
      ui::pop_font();
    });
    const std::vector<std::string> lines = lines_of(wrapped);
    // What is drawn is these lines, no more.
    EXPECT_NEAR(drawn_height, line * static_cast<float>(lines.size()), 1.0f) << width;
    for (const std::string& address : addresses) {
      int whole = 0;
      for (const std::string& l : lines) whole += l.find(address) != std::string::npos ? 1 : 0;
      EXPECT_EQ(whole, 1) << address << " at width " << width << ":\n" << wrapped;
    }
  }
  recomp::i18n::SetLanguage("en");
}

}  // namespace
