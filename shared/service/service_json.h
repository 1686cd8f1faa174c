// Writing the online service's request bodies and reading its answers. There is no document tree:
// answers are searched for exact key patterns in the compact form the service writes (keys in
// double quotes, no white space around the colon, a list's objects not nested), and whatever an
// answer in another form holds reads as absent. Texts are bytes; UTF-8 passes through untouched.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace launcher {

// A JSON string value: backslash and double quote escaped, control bytes left out, nothing else
// touched.
std::string json_quoted(std::string_view text);
// A JSON list of string values, without white space.
std::string json_list(const std::vector<std::string>& texts);

// One object of a list inside an answer: the offsets of its opening brace and of the brace that ends
// it (the answer's length when none does). A field is read from offsets begin up to, not including,
// end.
struct ObjectSpan {
  size_t begin = 0;
  size_t end = 0;
};

// The patterns a key is found by, letter case counting: "key" is the quoted key; "key": the number
// pattern, then followed by a double quote (text), "[" (list), "{" (object) or "true" (flag).
std::string quoted_key(std::string_view key);
std::string text_pattern(std::string_view key);
std::string list_pattern(std::string_view key);
std::string object_pattern(std::string_view key);
std::string flag_pattern(std::string_view key);

// The text after the first text pattern of `key` anywhere in the answer; empty when absent.
std::string json_text(std::string_view answer, std::string_view key);
// The objects of the list after the first list pattern of `key`; none when absent.
std::vector<ObjectSpan> json_objects(std::string_view answer, std::string_view key);

// Each object of the list after the first list pattern of `key` read into a record by
// `read(span, record)`, which answers whether the record is kept (one without its identifying
// field is not).
template <typename Record, typename Read>
std::vector<Record> json_records(std::string_view answer, std::string_view key, Read read) {
  std::vector<Record> records;
  for (const ObjectSpan& span : json_objects(answer, key)) {
    Record record;
    if (read(span, record)) records.push_back(std::move(record));
  }
  return records;
}

// The fields of one object, each looked up on its own from the object's start; a key that stands
// only in a later object reads as absent.
std::string json_field_text(std::string_view answer, ObjectSpan span, std::string_view key);
bool json_field_flag(std::string_view answer, ObjectSpan span, std::string_view key);
int json_field_number(std::string_view answer, ObjectSpan span, std::string_view key, int absent);
std::vector<std::string> json_field_list(std::string_view answer, ObjectSpan span, std::string_view key);

// A decimal integer after optional white space and sign; no digits give 0. Values beyond 32 bits
// are held at the nearest limit.
int json_integer(std::string_view text, size_t from);

}  // namespace launcher
