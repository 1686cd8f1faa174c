/*
 * Feeds whole texts to the JSON reader and compares its verdict, the kind and the bytes it leaves
 * in a Json tree. Tables cover the grammar and the Unicode escapes; the other tests cover lookups,
 * failed readings and cut-off texts. The reader fills the caller's value and returns a bool, and
 * both are checked, because a refused text still leaves a kind and sometimes part of a tree.
 */
#include "launcher/update/json.h"

#include <gtest/gtest.h>

#include <string>

using launcher::Json;
using launcher::parse_json;

namespace {

// A tree written out with its kinds, so two readings can be compared whole.
std::string Dump(const Json& v) {
  // Flag and text are written whatever the kind, so a stray value in a field the kind does not use
  // also shows up as a difference.
  std::string out = std::to_string(int(v.kind)) + (v.flag ? "T" : "") + "<" + v.text + ">";
  for (const Json& item : v.items) out += "[" + Dump(item) + "]";
  for (const auto& [key, value] : v.members) out += "{" + key + ":" + Dump(value) + "}";
  return out;
}

// Nested(2) is "[[]]". The table below puts the depth limit between 65, which is read, and 66,
// which is refused.
std::string Nested(int depth) { return std::string(size_t(depth), '[') + std::string(size_t(depth), ']'); }

}  // namespace

TEST(json, AcceptsAndRefusesWholeTexts) {
  struct Case {
    std::string text;
    bool ok;
    Json::Kind kind;
    std::string number_or_string;
  };
  // Numbers are kept as text and checked loosely: "1.2.3" passes, but the first character must be
  // a digit or a minus, so "+1" and ".5" fail. An unknown escape such as \q yields the bare
  // letter. For refused texts the kind names the value that was begun: "[1,]" leaves an array, "x"
  // leaves null.
  const Case cases[] = {
      {" 12 ", true, Json::number, "12"},
      {"-", true, Json::number, "-"},
      {"1.2.3", true, Json::number, "1.2.3"},
      {"1-2e", true, Json::number, "1-2e"},
      {"-0.5E+3", true, Json::number, "-0.5E+3"},
      {"\"a\\\"b\\\\c\\/d\\qe\"", true, Json::string, "a\"b\\c/dqe"},
      {"\"\\b\\f\\n\\r\\t\"", true, Json::string, "\b\f\n\r\t"},
      {std::string("\"\x01\xC3\xA9\"", 5), true, Json::string, std::string("\x01\xC3\xA9", 3)},
      {"true", true, Json::boolean, ""},
      {"false", true, Json::boolean, ""},
      {"null", true, Json::null, ""},
      {"[ \t\r\n ]", true, Json::array, ""},
      {"{ }", true, Json::object, ""},
      {Nested(65), true, Json::array, ""},
      {Nested(66), false, Json::array, ""},
      {"", false, Json::null, ""},
      {" \n", false, Json::null, ""},
      {"tru", false, Json::boolean, ""},
      {"nul", false, Json::null, ""},
      {"[truex]", false, Json::array, ""},
      {"+1", false, Json::null, ""},
      {".5", false, Json::null, ""},
      {"[1,]", false, Json::array, ""},
      {"{\"a\":1,}", false, Json::object, ""},
      {"{\"a\" 1}", false, Json::object, ""},
      {"{a:1}", false, Json::object, ""},
      {"[1 2]", false, Json::array, ""},
      {"[1", false, Json::array, ""},
      {"\"open", false, Json::string, ""},
      {"\"ends in \\", false, Json::string, ""},
      {"\"\\u12\"", false, Json::string, ""},
      {"\"\\u12G4\"", false, Json::string, ""},
      {"1 2", false, Json::number, ""},
      {"x", false, Json::null, ""},
  };
  for (const Case& c : cases) {
    Json v;
    // Stale text shows that a reading replaces the old content; a reader that appended would give
    // "left over12" for the first row.
    v.text = "left over";
    EXPECT_EQ(parse_json(c.text, v), c.ok) << c.text;
    EXPECT_EQ(v.kind, c.kind) << c.text;
    if (c.ok && (c.kind == Json::number || c.kind == Json::string)) {
      EXPECT_EQ(v.text, c.number_or_string) << c.text;
    }
  }
  Json t;
  ASSERT_TRUE(parse_json("true", t));
  EXPECT_TRUE(t.flag);
  // The same value is read into again, so the true from before must be cleared.
  ASSERT_TRUE(parse_json("false", t));
  EXPECT_FALSE(t.flag);
}

TEST(json, UnicodeEscapesAndSurrogates) {
  // A high and a low unit join into one code point: D83D and DE00 give 0x10000 + (0x3D << 10) +
  // 0x200 = 0x1F600, four bytes in UTF-8. A unit without its partner is not an error and is
  // written as three bytes. The literal before "A" is split because \xBDA would be read as one hex
  // escape.
  const std::pair<const char*, std::string> cases[] = {
      {"\"\\u00E9\"", "\xC3\xA9"},
      {"\"\\u0041\\u07ff\"", "A\xDF\xBF"},
      {"\"\\uD83D\\uDE00\"", "\xF0\x9F\x98\x80"},
      {"\"\\ud83d\\ude00\"", "\xF0\x9F\x98\x80"},
      {"\"\\uD83D\"", "\xED\xA0\xBD"},
      {"\"\\uD83Dx\"", "\xED\xA0\xBDx"},
      {"\"\\uD83D\\u0041\"", "\xED\xA0\xBD" "A"},
      {"\"\\uDE00\"", "\xED\xB8\x80"},
      // A second high unit stands alone too, and may still pair with the low one after it.
      {"\"\\uD83D\\uD83D\\uDE00\"", "\xED\xA0\xBD\xF0\x9F\x98\x80"},
      {"\"\\uDBFF\\uDFFF\"", "\xF4\x8F\xBF\xBF"},
  };
  for (const auto& [text, bytes] : cases) {
    Json v;
    ASSERT_TRUE(parse_json(text, v)) << text;
    EXPECT_EQ(v.text, bytes) << text;
  }
  Json v;
  EXPECT_FALSE(parse_json("\"\\uD83D\\uDE0\"", v)) << "a short escape after a high unit still fails";
}

TEST(json, LookupsKeepDuplicatesAndChainIntoNone) {
  Json v;
  ASSERT_TRUE(parse_json(R"({"a": 1, "a": 2, "assets": [{"name": "update-macos.txt"}], "s": "x"})", v));
  // Both "a" members stay in the tree in their order, while the lookup by key finds the first one.
  ASSERT_EQ(v.members.size(), 4u);
  EXPECT_EQ(v["a"].kind, Json::number);
  EXPECT_EQ(v["a"].text, "1");
  EXPECT_EQ(v.members[1].second.text, "2");
  EXPECT_EQ(v["assets"].items.at(0)["name"].text, "update-macos.txt");

  // Comparing addresses proves that a miss on an object, an array or a string gives the one shared
  // null value, which is why lookups can be chained without a check at each step.
  const Json* misses[] = {&v["missing"], &v["assets"]["name"], &v["s"]["x"], &v["missing"]["deeper"]["still"]};
  for (const Json* miss : misses) {
    EXPECT_EQ(miss, &Json::kNone());
    EXPECT_EQ(miss->kind, Json::null);
    EXPECT_TRUE(miss->text.empty());
    EXPECT_TRUE(miss->items.empty() && miss->members.empty());
  }
}

TEST(json, FailedReadingKeepsThePartialTreeButSaysFalse) {
  Json v;
  // The text breaks at the missing value of "b", when "a" and its two items are already stored.
  EXPECT_FALSE(parse_json(R"({"a": [1, 2], "b": })", v));
  EXPECT_EQ(v.kind, Json::object);
  ASSERT_FALSE(v.members.empty());
  EXPECT_EQ(v["a"].items.size(), 2u);
  // A new reading replaces what the value held.
  ASSERT_TRUE(parse_json("[]", v));
  EXPECT_TRUE(v.members.empty());
}

TEST(json, NeverReadsPastTheText) {
  // Every prefix of a document, given as a view into the longer text, must read exactly like the same
  // bytes on their own: a reader that looked beyond the view's end would see the rest and differ.
  const std::string documents[] = {
      R"({"id": "a", "list": [true, false, null, -1.5e3, "\u00e9\uD83D\uDE00"], "o": {"k": "\\\""}})",
      "\"\\uD83D\\uDE00\\uD83D\\u0041\"",
      Nested(70),
  };
  for (const std::string& doc : documents) {
    for (size_t n = 0; n <= doc.size(); ++n) {
      Json in_view, alone;
      const bool ok_view = parse_json(std::string_view(doc.data(), n), in_view);
      const bool ok_alone = parse_json(doc.substr(0, n), alone);
      ASSERT_EQ(ok_view, ok_alone) << doc.substr(0, n);
      ASSERT_EQ(Dump(in_view), Dump(alone)) << doc.substr(0, n);
      // Each document is a single closed value, so a shorter prefix is incomplete and must fail.
      // The full length is left out here because Nested(70) is refused even when whole.
      if (n < doc.size()) {
        EXPECT_FALSE(ok_view) << doc.substr(0, n);
      }
    }
  }
}
