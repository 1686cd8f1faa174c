// The small JSON reader for the documents the launcher fetches from outside (the releases list and
// the messages feed): a whole text becomes a tree of values, numbers stay the text they were written
// as, and bad input gives a false result, never a throw or a read past the text.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace launcher {

struct Json {
  enum Kind { null, boolean, number, string, array, object };

  // Made where the type is complete: a member list of pairs holding Json cannot be built or torn
  // down inside Json's own definition on every standard library.
  Json();
  ~Json();
  Json(const Json&);
  Json(Json&&) noexcept;
  Json& operator=(const Json&);
  Json& operator=(Json&&) noexcept;

  Kind kind = null;
  bool flag = false;  // a boolean's value
  std::string text;   // a string's content unescaped, or a number's characters as written
  std::vector<Json> items;
  std::vector<std::pair<std::string, Json>> members;  // in document order; repeated keys kept

  // The one empty value that every lookup finding nothing returns, so lookups chain without checks.
  static const Json& kNone();

  // The value of the first member with exactly this key; kNone() when there is none, and on any
  // value that is not an object.
  const Json& operator[](const char* key) const;
};

// The reading state: where the reader stands, where the text ends, and whether all went well so far.
// Once `ok` is false it stays false, and every later step returns at once.
class JsonReader {
 public:
  explicit JsonReader(std::string_view text) : pos_(text.data()), end_(text.data() + text.size()) {}

  // Reads one value at the given nesting depth (0 for the outermost one) into `out`.
  void read_value(Json& out, int depth);
  void skip_whitespace();

  bool ok() const { return ok_; }
  bool at_end() const { return pos_ == end_; }

 private:
  void read_string(std::string& out);
  void read_literal(std::string_view word);
  bool read_hex4(unsigned& value);
  bool fail() { return ok_ = false; }

  const char* pos_;
  const char* end_;
  bool ok_ = true;
};

// Reads the whole text as one value into `out` (replacing what it held). True only when nothing went
// wrong and nothing but whitespace follows the value; on false `out` holds a partial tree to discard.
bool parse_json(std::string_view text, Json& out);

}  // namespace launcher
