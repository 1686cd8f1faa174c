/*
 * Reads JSON by recursive descent into a tree of Json values. parse_json starts read_value at
 * depth 0, which calls itself for array items and object members and leaves strings and literals
 * to their own readers. The readers share one position and the ok_ state; callers test ok_ after a
 * nested read, so a failure ends every level.
 */
#include "launcher/update/json.h"

#include <cstring>

namespace launcher {

namespace {

// Values nest at most this many levels below the outermost one, which bounds the reader's recursion
// whatever a hostile document holds.
constexpr int kMaxDepth = 64;

bool IsWhitespace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// strchr also finds the terminating zero of its set, so a zero byte is ruled out first.
bool IsNumberByte(char c) { return c != '\0' && std::strchr("+-0123456789.eE", c) != nullptr; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Writes one to four bytes by the size of code: 0xE9 becomes C3 A9.
void AppendUtf8(std::string& out, unsigned code) {
  if (code < 0x80) {
    out += char(code);
  } else if (code < 0x800) {
    out += char(0xC0 | (code >> 6));
    out += char(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += char(0xE0 | (code >> 12));
    out += char(0x80 | ((code >> 6) & 0x3F));
    out += char(0x80 | (code & 0x3F));
  } else {
    out += char(0xF0 | (code >> 18));
    out += char(0x80 | ((code >> 12) & 0x3F));
    out += char(0x80 | ((code >> 6) & 0x3F));
    out += char(0x80 | (code & 0x3F));
  }
}

// Four hexadecimal digits at `p`, when that many bytes are left before `end`.
bool Hex4(const char* p, const char* end, unsigned& value) {
  if (end - p < 4) return false;
  value = 0;
  for (int i = 0; i < 4; ++i) {
    const int digit = HexValue(p[i]);
    if (digit < 0) return false;
    value = value * 16 + unsigned(digit);
  }
  return true;
}

bool IsHighSurrogate(unsigned code) { return code >= 0xD800 && code <= 0xDBFF; }
bool IsLowSurrogate(unsigned code) { return code >= 0xDC00 && code <= 0xDFFF; }

}  // namespace

Json::Json() = default;
Json::~Json() = default;
Json::Json(const Json&) = default;
Json::Json(Json&&) noexcept = default;
Json& Json::operator=(const Json&) = default;
Json& Json::operator=(Json&&) noexcept = default;

// One shared empty value, so a failed lookup can return a reference that stays valid.
const Json& Json::kNone() {
  static const Json none;
  return none;
}

// Members are searched in document order, so the first of duplicate keys wins. A missing key
// yields the empty value, which lets lookups be chained.
const Json& Json::operator[](const char* key) const {
  for (const auto& [name, value] : members)
    if (name == key) return value;
  return kNone();
}

void JsonReader::skip_whitespace() {
  while (pos_ != end_ && IsWhitespace(*pos_)) ++pos_;
}

bool JsonReader::read_hex4(unsigned& value) {
  if (!Hex4(pos_, end_, value)) return fail();
  pos_ += 4;
  return true;
}

// Appends to out, so callers pass an empty string. It skips leading whitespace itself, which
// allows blanks before a key.
void JsonReader::read_string(std::string& out) {
  skip_whitespace();
  if (!ok_ || pos_ == end_ || *pos_ != '"') {
    fail();
    return;
  }
  ++pos_;
  while (true) {
    if (pos_ == end_) {
      fail();
      return;
    }
    const char c = *pos_++;
    if (c == '"') return;
    if (c != '\\') {
      out += c;
      continue;
    }
    if (pos_ == end_) {
      fail();
      return;
    }
    const char e = *pos_++;
    switch (e) {
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'u': {
        unsigned code = 0;
        if (!read_hex4(code)) return;
        // A high surrogate joins only a low one that follows at once; anything else leaves both
        // units to stand alone, so no pair of unrelated units is folded into a wrong character.
        unsigned low = 0;
        if (IsHighSurrogate(code) && end_ - pos_ >= 2 && pos_[0] == '\\' && pos_[1] == 'u' &&
            Hex4(pos_ + 2, end_, low) && IsLowSurrogate(low)) {
          // Each unit carries ten bits: D83D and DE00 give 0x3D * 0x400 + 0x200 + 0x10000 =
          // 0x1F600. The low unit's six characters, backslash, u and four digits, are then
          // skipped.
          code = (code - 0xD800) * 0x400 + (low - 0xDC00) + 0x10000;
          pos_ += 6;
        }
        AppendUtf8(out, code);
        break;
      }
      // The quote, backslash and slash stand for themselves, and so does any other escaped
      // character.
      default: out += e; break;
    }
  }
}

void JsonReader::read_literal(std::string_view word) {
  // The length is compared first, so the view never reaches past the end.
  if (size_t(end_ - pos_) < word.size() || std::string_view(pos_, word.size()) != word) {
    fail();
    return;
  }
  pos_ += word.size();
}

void JsonReader::read_value(Json& out, int depth) {
  skip_whitespace();
  if (!ok_ || pos_ == end_ || depth > kMaxDepth) {
    fail();
    return;
  }
  const char c = *pos_;
  if (c == '"') {
    out.kind = Json::string;
    read_string(out.text);
  } else if (c == '-' || (c >= '0' && c <= '9')) {
    out.kind = Json::number;
    const char* start = pos_;
    while (pos_ != end_ && IsNumberByte(*pos_)) ++pos_;
    // A number stays as its text; nothing is converted or range-checked here.
    out.text.assign(start, pos_);
  } else if (c == '[') {
    out.kind = Json::array;
    ++pos_;
    skip_whitespace();
    if (pos_ != end_ && *pos_ == ']') {
      ++pos_;
      return;
    }
    while (true) {
      // The item is added first and filled in place; deeper reads grow only its own lists, so the
      // reference holds.
      out.items.emplace_back();
      read_value(out.items.back(), depth + 1);
      skip_whitespace();
      // A comma makes another value necessary, so "[1,]" fails when read_value meets the bracket.
      if (!ok_ || pos_ == end_ || *pos_ != ',') break;
      ++pos_;
    }
    if (!ok_ || pos_ == end_ || *pos_ != ']') {
      fail();
      return;
    }
    ++pos_;
  } else if (c == '{') {
    out.kind = Json::object;
    ++pos_;
    skip_whitespace();
    if (pos_ != end_ && *pos_ == '}') {
      ++pos_;
      return;
    }
    while (true) {
      std::string key;
      read_string(key);
      skip_whitespace();
      if (!ok_ || pos_ == end_ || *pos_ != ':') {
        fail();
        return;
      }
      ++pos_;
      out.members.emplace_back(std::move(key), Json());
      read_value(out.members.back().second, depth + 1);
      skip_whitespace();
      if (!ok_ || pos_ == end_ || *pos_ != ',') break;
      ++pos_;
    }
    if (!ok_ || pos_ == end_ || *pos_ != '}') {
      fail();
      return;
    }
    ++pos_;
  } else if (c == 't') {
    out.kind = Json::boolean;
    read_literal("true");
    // True only when the whole word matched.
    out.flag = ok_;
  } else if (c == 'f') {
    out.kind = Json::boolean;
    read_literal("false");
  } else if (c == 'n') {
    // Null sets no kind, so the value keeps the one it was created with.
    read_literal("null");
  } else {
    fail();
  }
}

// out is reset first, but after a failure it may hold the part read so far, so use it only when
// true is returned.
bool parse_json(std::string_view text, Json& out) {
  out = Json();
  JsonReader reader(text);
  reader.read_value(out, 0);
  reader.skip_whitespace();
  // Anything but whitespace after the outermost value makes the parse fail, as in "{} x".
  return reader.ok() && reader.at_end();
}

}  // namespace launcher
