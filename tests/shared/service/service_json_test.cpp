/*
 * Pins down a small JSON reader and writer that works on the answer's text without building a
 * tree. json_objects finds the objects of a named list as begin and end positions, and the
 * json_field functions then look for a key inside one such span. json_records joins the two steps
 * and lets a callback decide which objects stay. The tests also fix what happens to malformed
 * input, since callers get a plain value back and no error.
 */
#include "shared/service/service_json.h"

#include <gtest/gtest.h>

using namespace launcher;

TEST(ServiceJson, Writers) {
  // Control characters such as tab and line feed are left out, while 0x7f and UTF-8 bytes pass
  // through unchanged.
  EXPECT_EQ(json_quoted("a\"b\\c\td\ne\x7f\xc3\xa9"), "\"a\\\"b\\\\cde\x7f\xc3\xa9\"");
  EXPECT_EQ(json_quoted(""), "\"\"");
  EXPECT_EQ(json_list({}), "[]");
  EXPECT_EQ(json_list({"a", "b\""}), "[\"a\",\"b\\\"\"]");
}

TEST(ServiceJson, TopLevelText) {
  struct Case {
    std::string answer, key, text;
  } cases[] = {
      {R"({"game":"kestrune","x":1})", "game", "kestrune"},
      {R"({"game": "kestrune"})", "game", ""},  // a space after the colon is another form
      {R"({"v":"a\"b"})", "v", "a\"b"},
      {R"({"v":"a\nb"})", "v", "anb"},
      {R"({"v":"\u00e9"})", "v", "u00e9"},
      {R"({"v":"tail\)", "v", "tail\\"},  // a backslash with nothing after it is kept
      {R"({"v":"unclosed)", "v", "unclosed"},
      {R"({"Game":"x"})", "game", ""},
      {R"({"v":"first","v":"second"})", "v", "first"},
  };
  for (const Case& c : cases) EXPECT_EQ(json_text(c.answer, c.key), c.text) << c.answer;
}

// A span runs from the index of the opening brace to that of the closing one: in the third case
// the first object opens at 6 and closes at 12. An object cut off by the end of the text gets the
// text's length as its end, here 20.
TEST(ServiceJson, ObjectSpans) {
  struct Case {
    std::string answer;
    std::vector<std::pair<size_t, size_t>> spans;
  } cases[] = {
      {R"({"m":[]})", {}},
      {R"({"x":1})", {}},
      {R"({"m":[{"a":1},{"b":2}]})", {{6, 12}, {14, 20}}},
      {R"({"m":[{"a":1},{"b":2)", {{6, 12}, {14, 20}}},  // the second ends at the answer's end
      {R"({"m":[{"s":"}{"},{"t":"\"}"}]})", {{6, 15}, {17, 27}}},  // braces inside strings
      {R"({"m":[{"o":{"i":1},"p":2},{"q":3}]})", {{6, 17}, {26, 32}}},  // an inner object ends it
      {R"({"m":[{"l":["a}","b"]}] , "n":[{"z":1}]})", {{6, 21}}},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<size_t, size_t>> got;
    for (const ObjectSpan& s : json_objects(c.answer, "m")) got.push_back({s.begin, s.end});
    EXPECT_EQ(got, c.spans) << c.answer;
  }
}

// The callback fills n before it answers, so the second object's 2 is read and then discarded for
// want of an id.
TEST(ServiceJson, RecordsKeepOnlyWhatTheReaderKeeps) {
  const std::string answer = R"({"m":[{"id":"a","n":1},{"n":2},{"id":"c","n":3}],"o":[{"id":"z"}]})";
  const std::vector<int> kept = json_records<int>(answer, "m", [&](ObjectSpan span, int& n) {
    n = json_field_number(answer, span, "n", -1);
    return !json_field_text(answer, span, "id").empty();
  });
  EXPECT_EQ(kept, (std::vector<int>{1, 3}));
  EXPECT_TRUE(json_records<int>(answer, "x", [](ObjectSpan, int&) { return true; }).empty());
}

TEST(ServiceJson, FieldsOfOneObject) {
  const std::string answer =
      R"({"m":[{"code":"","n":12,"q":"12","s": 5,"neg":-7,"f":true,"g":false,"h": true,)"
      R"("l":["a","b\"c"],"e":[],"big":99999999999},{"later":"x","lt":true,"ln":3,"ll":["y"]}]})";
  const std::vector<ObjectSpan> spans = json_objects(answer, "m");
  ASSERT_EQ(spans.size(), 2u);
  const ObjectSpan o = spans[0];
  EXPECT_EQ(json_field_text(answer, o, "code"), "");
  EXPECT_EQ(json_field_text(answer, o, "later"), "") << "a key of the next object is absent here";
  EXPECT_EQ(json_field_text(answer, spans[1], "later"), "x");

  // The default of -1 is for an absent key. A quoted number is present but not numeric and gives
  // 0, and a number too big for an int stops at its maximum.
  struct Number {
    const char* key;
    int value;
  } numbers[] = {{"n", 12}, {"q", 0}, {"s", 5}, {"neg", -7}, {"ln", -1}, {"missing", -1}, {"big", 2147483647}};
  for (const Number& n : numbers) EXPECT_EQ(json_field_number(answer, o, n.key, -1), n.value) << n.key;

  // A space after the colon makes the flag h read as false, although the number s with the same
  // spacing is read.
  struct Flag {
    const char* key;
    bool value;
  } flags[] = {{"f", true}, {"g", false}, {"h", false}, {"lt", false}, {"missing", false}};
  for (const Flag& f : flags) EXPECT_EQ(json_field_flag(answer, o, f.key), f.value) << f.key;

  EXPECT_EQ(json_field_list(answer, o, "l"), (std::vector<std::string>{"a", "b\"c"}));
  EXPECT_TRUE(json_field_list(answer, o, "e").empty());
  EXPECT_TRUE(json_field_list(answer, o, "ll").empty());
  EXPECT_EQ(json_field_list(answer, spans[1], "ll"), (std::vector<std::string>{"y"}));
}

// Leading blanks and a sign are accepted, reading stops at the first other character, and overflow
// stops at the limits of int.
TEST(ServiceJson, Integers) {
  struct Case {
    std::string text;
    int value;
  } cases[] = {{"12", 12}, {" \t-3x", -3}, {"+4", 4}, {"", 0}, {"-", 0}, {"\"1\"", 0},
               {"-99999999999", -2147483647 - 1}, {"2147483647", 2147483647}};
  for (const Case& c : cases) EXPECT_EQ(json_integer(c.text, 0), c.value) << c.text;
}
