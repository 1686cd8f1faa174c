// Every text the game program shows has its Brazilian Portuguese and Spanish translation: the
// texts the code hands to the translation calls, found by reading the sources, and the titles,
// help, pages and choices of every feature the game and the port register.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "console/game_side/game_definition.h"
#include "console/runtime/runtime.h"
#include "port/port.h"
#include "shared/input/binding_table.h"
#include "shared/i18n/i18n.h"

namespace {

namespace fs = std::filesystem;

// The text of the C++ string literal that starts at s[at] (a '"'); at moves past it.
std::string ReadLiteral(const std::string& s, size_t& at) {
  std::string out;
  for (++at; at < s.size() && s[at] != '"'; ++at) {
    if (s[at] != '\\' || at + 1 >= s.size()) {
      out += s[at];
      continue;
    }
    const char c = s[++at];
    if (c == 'n') {
      out += '\n';
    } else if (c == 't') {
      out += '\t';
    } else if (c == 'x') {
      int v = 0;
      while (at + 1 < s.size() && std::isxdigit(static_cast<unsigned char>(s[at + 1])))
        v = v * 16 + std::stoi(std::string(1, s[++at]), nullptr, 16);
      out += char(v);
    } else if (c >= '0' && c <= '7') {
      int v = c - '0';
      for (int k = 0; k < 2 && at + 1 < s.size() && s[at + 1] >= '0' && s[at + 1] <= '7'; ++k) v = v * 8 + (s[++at] - '0');
      out += char(v);
    } else {
      out += c;
    }
  }
  ++at;
  return out;
}

// The literals of a call's first argument: "a" "b" joined, the two sides of a "?:" apart.
void TextsOfCall(const std::string& s, size_t at, std::set<std::string>& texts) {
  int depth = 0;
  std::string pending;
  bool joining = false;
  for (; at < s.size(); ++at) {
    const char c = s[at];
    if (c == '"') {
      const std::string lit = ReadLiteral(s, at);
      pending = joining ? pending + lit : lit;
      joining = true;
      --at;
      continue;
    }
    if (c == ' ' || c == '\n' || c == '\t') continue;
    if (joining) texts.insert(pending);
    joining = false;
    if (c == '(' || c == '{' || c == '[') ++depth;
    if (c == ')' || c == '}' || c == ']') {
      if (depth == 0) return;
      --depth;
    }
    if (c == ',' && depth == 0) return;
  }
}

void TextsOfSource(const std::string& s, std::set<std::string>& texts) {
  for (const char* call : {"Tr(", "TrFormat(", "TrLater("}) {
    const std::string name = call;
    for (size_t at = s.find(name); at != std::string::npos; at = s.find(name, at + 1)) {
      const char before = at > 0 ? s[at - 1] : ' ';
      if (std::isalnum(static_cast<unsigned char>(before)) || before == '_') continue;
      TextsOfCall(s, at + name.size(), texts);
    }
  }
}

std::set<std::string> SourceTexts() {
  std::set<std::string> texts;
  for (const char* folder : {"shared", "port", "console/game_side", "game", "launcher"}) {
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(KESTRUNE_SOURCE_DIR) / folder)) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream s;
      s << in.rdbuf();
      TextsOfSource(s.str(), texts);
    }
  }
  return texts;
}

std::set<std::string> FeatureTexts() {
  nemrecomp::RegisterGame();
  nemrecomp::Game& g = *nemrecomp::TheGame();
  // Online play gives these; with them the port registers its match features too.
  if (!g.matchResult) g.matchResult = [] { return -1; };
  if (!g.versus) g.versus = [] { return 1; };
  port::RegisterPortFeatures();
  std::set<std::string> texts;
  for (const nemrecomp::Feature& f : g.features) {
    for (const char* t : {f.page, f.title, f.help}) texts.insert(t);
    texts.insert(f.choices.begin(), f.choices.end());
    // The launcher heads each page's rows with the page's name in capitals.
    std::string heading = f.page;
    for (char& c : heading) c = c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
    texts.insert(heading);
  }
  return texts;
}

// The names of every input a player binds, the combinations' among them: the launcher's controllers
// page and the game's menu show them, built from a table and a legend rather than literals.
std::set<std::string> BindingTexts() {
  std::set<std::string> texts;
  const recomp::Bindings& table = port::BindingTable();
  // A button's one letter is the pad's own name for it, the same in every language.
  for (int i = 0; i < table.count; ++i)
    if (std::strlen(table.buttons[i].label) > 1) texts.insert(table.buttons[i].label);
  return texts;
}

bool HasAsciiLetter(const std::string& s) {
  for (char c : s)
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  return false;
}

std::set<std::string> TableTexts(const recomp::i18n::TextPair* pairs, size_t count) {
  std::set<std::string> texts;
  for (size_t i = 0; i < count; ++i) texts.insert(pairs[i].english);
  return texts;
}

TEST(ShownTexts, ScannerReadsCallsAsWritten) {
  std::set<std::string> texts;
  TextsOfSource(R"(x = Tr("One"); y = TrFormat("Two {}" " parts", {Tr("Three")}); z = Tr(a ? "Four" : "Fi\166e\n");
                   NotTr("Six"); Tr(name.c_str());)",
                texts);
  EXPECT_EQ(texts, (std::set<std::string>{"One", "Two {} parts", "Three", "Four", "Five\n"}));
}

// The game's registration fills process-wide lists, so the walk runs in a child process of its own.
TEST(ShownTexts, EveryShownTextHasBothTranslations) {
  EXPECT_EXIT(
      {
        std::set<std::string> shown = SourceTexts();
        const size_t fromSources = shown.size();
        const std::set<std::string> features = FeatureTexts();
        shown.insert(features.begin(), features.end());
        const std::set<std::string> bindings = BindingTexts();
        shown.insert(bindings.begin(), bindings.end());
        const std::set<std::string> portuguese = TableTexts(recomp::i18n::kPortuguese, recomp::i18n::kPortugueseCount);
        const std::set<std::string> spanish = TableTexts(recomp::i18n::kSpanish, recomp::i18n::kSpanishCount);
        int missing = 0;
        for (const std::string& text : shown) {
          if (!HasAsciiLetter(text)) continue;
          for (const auto& [language, table] : {std::pair{"pt-BR", &portuguese}, std::pair{"es", &spanish}})
            if (!table->count(text)) {
              std::fprintf(stderr, "missing in %s: %s\n", language, text.c_str());
              ++missing;
            }
        }
        // A scanner that found next to nothing would pass for the wrong reason.
        const bool found = fromSources > 40 && shown.count("Save state") && shown.count("Unlock everything") &&
                           shown.count("Set format");
        std::fprintf(stderr, "%zu texts, %d missing\n", shown.size(), missing);
        std::exit(missing == 0 && found ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
