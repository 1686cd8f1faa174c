#include "shared/i18n/i18n.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using recomp::FormatText;
using recomp::i18n::detail::Lookup;
using recomp::i18n::detail::MissingFile;
using recomp::i18n::detail::Store;

std::string ScratchPath(const std::string& name) {
  const char* dir = std::getenv("TEST_TMPDIR");
  const std::filesystem::path base = dir && *dir ? dir : std::filesystem::temp_directory_path().string();
  return (base / (name + "_" + std::to_string(::getpid()))).string();
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(FormatText, PlacesAndBraces) {
  struct Case {
    const char* pattern;
    std::vector<std::string> values;
    const char* out;
  };
  const Case cases[] = {
      {"Slot {}", {"3"}, "Slot 3"},
      {"{2} then {1}", {"a", "b"}, "b then a"},
      {"{}{}{}", {"a", "b"}, "ab"},
      {"{2} {}", {"a", "b"}, "b a"},  // a numbered place does not move the order
      {"{0}{3}{}", {"a", "b"}, "a"},  // no value zero, none beyond the count
      {"{07}", {"a", "b", "c", "d", "e", "f", "g"}, "g"},
      {"{abc} {123} {1a}", {"x"}, "{abc} {123} {1a}"},
      {"open { and } close", {"x"}, "open { and } close"},
      {"a { b", {}, "a { b"},
      {"{{}", {"x"}, "{x"},
      {"}{", {"x"}, "}{"},
      {"", {"x"}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatText(c.pattern, c.values), c.out) << c.pattern;
}

TEST(Translation, LanguagesAndTheBuiltInTables) {
  Store store;
  MissingFile none(nullptr);
  const char* text = "Slot {}";
  // English: the text itself, no table loaded.
  EXPECT_EQ(Lookup(store, text, none), text);
  EXPECT_FALSE(store.loaded);
  EXPECT_EQ(Lookup(store, nullptr, none), nullptr);
  const char* empty = "";
  EXPECT_EQ(Lookup(store, empty, none), empty);

  store.language = "es";
  EXPECT_STREQ(Lookup(store, text, none), "Ranura {}");
  EXPECT_TRUE(store.loaded);
  store.language = "pt-BR";
  EXPECT_STREQ(Lookup(store, "Resume", none), "Continuar");
  // Exact codes only; an unknown text comes back as it is.
  store.language = "es-MX";
  EXPECT_EQ(Lookup(store, text, none), text);
  store.language = "es";
  const char* unknown = "No such text in any table";
  EXPECT_EQ(Lookup(store, unknown, none), unknown);
}

TEST(Translation, AddLanguageSkipsEmptyRowsAndLaterRowsWin) {
  Store store;
  const recomp::i18n::TextPair pairs[] = {{"One", "Uno"}, {"Two", ""}, {nullptr, "x"}, {"Three", nullptr},
                                           {"One", "Una"}};
  recomp::i18n::AddLanguage(store, "xx", pairs, 5);
  store.loaded = true;  // keep the built-in tables out
  store.language = "xx";
  MissingFile none(nullptr);
  EXPECT_STREQ(Lookup(store, "One", none), "Una");
  EXPECT_STREQ(Lookup(store, "Two", none), "Two");
  EXPECT_STREQ(Lookup(store, "Three", none), "Three");
}

TEST(Translation, MissingTextsAreWrittenOnceAndOnlyWithLetters) {
  const std::string path = ScratchPath("i18n_missing");
  std::filesystem::remove(path);
  MissingFile file(path.c_str());

  Store english;
  Lookup(english, "Never written in English", file);
  EXPECT_FALSE(std::filesystem::exists(path));

  Store store;
  store.language = "es";
  Lookup(store, "First line\nsecond line", file);
  Lookup(store, "First line\nsecond line", file);
  Lookup(store, "12 + 3 = 15", file);
  Lookup(store, "Ranura {}", file);  // a translation, not an English text: missing too
  Lookup(store, "Slot {}", file);    // found: not written
  EXPECT_EQ(ReadAll(path), "First line\\nsecond line\nRanura {}\n");

  // A file that cannot be opened is passed over; the text still comes back.
  MissingFile nowhere("/nonexistent-folder/missing.txt");
  const char* text = "Goes nowhere";
  EXPECT_EQ(Lookup(store, text, nowhere), text);
  std::filesystem::remove(path);
}

TEST(Translation, TrFormatTranslatesTheFormatFirst) {
  // The program's own store stays English in tests; the format's places are filled as they are.
  EXPECT_EQ(recomp::i18n::TrFormat("Slot {}", {"3"}), "Slot 3");
  std::string out;
  const std::string values[] = {"A", "B"};
  EXPECT_EQ(recomp::i18n::tr_format(out, "Add your {} {} to accept.", values, 2), "Add your A B to accept.");
  EXPECT_EQ(recomp::i18n::Tr(nullptr), nullptr);
}

TEST(Translation, ReorderedPlacesInATranslation) {
  Store store;
  store.language = "pt-BR";
  MissingFile none(nullptr);
  const char* format = Lookup(store, "Skipped {1}: that button is {2}.", none);
  EXPECT_EQ(FormatText(format, {"Up", "taken"}), "Up pulado: esse bot\xC3\xA3o \xC3\xA9 taken.");
}

// Every row of both tables keeps the places of its English text, so a translated format never
// loses or invents a value.
TEST(Translation, TablesKeepEveryPlace) {
  const std::vector<std::string> markers = {"\x01", "\x02", "\x03", "\x04"};
  auto places = [&](const char* text) {
    std::string filled = FormatText(text, markers), kept;
    for (char c : filled)
      if (c >= 1 && c <= 4) kept += c;
    std::sort(kept.begin(), kept.end());
    return kept;
  };
  struct Table {
    const recomp::i18n::TextPair* pairs;
    size_t count;
  };
  for (const Table& t : {Table{recomp::i18n::kPortuguese, recomp::i18n::kPortugueseCount},
                         Table{recomp::i18n::kSpanish, recomp::i18n::kSpanishCount}}) {
    ASSERT_GT(t.count, 0u);
    for (size_t i = 0; i < t.count; ++i) {
      ASSERT_TRUE(t.pairs[i].english && t.pairs[i].translation);
      EXPECT_EQ(places(t.pairs[i].english), places(t.pairs[i].translation)) << t.pairs[i].english;
    }
  }
}

}  // namespace
