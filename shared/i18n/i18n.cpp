/*
 * Translates shown texts at run time and fills the places in formats. Tr passes the program's one
 * Store to Lookup, which loads the built-in tables on the first lookup in a language other than
 * English, then returns the translation or the text itself and reports a miss. The tables hold
 * views and pointers into the rows they were given, so those rows must outlive the store. The
 * store's mutex guards its language, tables and reported set.
 */
#include "shared/i18n/i18n.h"

#include <cstdio>
#include <cstdlib>

namespace recomp {

std::string FormatText(const std::string& pattern, const std::vector<std::string>& values) {
  std::string out;
  size_t next = 0;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '{') {
      const size_t close = pattern.find('}', i + 1);
      if (close != std::string::npos) {
        const std::string_view inner(pattern.data() + i + 1, close - i - 1);
        bool place = false;
        size_t index = 0;
        if (inner.empty()) {
          place = true;
          // Numbered places leave next alone: "{2} {} {}" with the values a and b gives "b a b".
          index = next++;
        } else if (inner.size() <= 2 && inner.find_first_not_of("0123456789") == std::string_view::npos) {
          place = true;
          // At most two digits get here, so stoi cannot overflow or throw.
          index = size_t(std::stoi(std::string(inner)));
          // "{0}" names no value.
          index = index == 0 ? values.size() : index - 1;
        }
        if (place) {
          if (index < values.size()) out += values[index];
          // Continues behind the closing brace; inserted values are not scanned, so braces in them
          // stay as they are.
          i = close;
          continue;
        }
      }
    }
    out += pattern[i];
  }
  return out;
}

namespace i18n {

namespace detail {

Store& The() {
  static Store store;
  return store;
}

namespace {

bool HasAsciiLetter(const char* text) {
  for (const char* p = text; *p; ++p)
    if ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z')) return true;
  return false;
}

// Runs under the store's mutex, which Lookup holds. Texts without an ASCII letter, such as bare
// numbers, are not reported.
void Report(Store& store, const char* text, MissingFile& missing) {
  const char* missingFile = missing.Get();
  if (!missingFile || !*missingFile || !HasAsciiLetter(text)) return;
  // Marked before the file is opened, so a text is tried once even if opening fails.
  if (!store.reported.insert(text).second) return;
  FILE* f = std::fopen(missingFile, "a");
  if (!f) return;
  std::string line;
  for (const char* p = text; *p; ++p) {
    // Line breaks are written as a backslash and an n, which keeps each text on one line.
    if (*p == '\n') {
      line += "\\n";
    } else {
      line += *p;
    }
  }
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), f);
  std::fclose(f);
}

}  // namespace

const char* MissingFile::Get() {
  std::call_once(once_, [this] {
    if (!fixed_) path_ = std::getenv("RECOMP_I18N_MISSING");
  });
  return path_;
}

const char* Lookup(Store& store, const char* text, MissingFile& missingFile) {
  if (!text || !*text) return text;
  std::lock_guard<std::mutex> lock(store.mutex);
  if (store.language == "en") return text;
  if (!store.loaded) {
    // All languages load together, so a later SetLanguage needs no loading.
    store.loaded = true;
    AddLanguage(store, "pt-BR", kPortuguese, kPortugueseCount);
    AddLanguage(store, "es", kSpanish, kSpanishCount);
  }
  const auto language = store.tables.find(store.language);
  if (language != store.tables.end()) {
    const auto found = language->second.find(std::string_view(text));
    if (found != language->second.end()) return found->second;
  }
  Report(store, text, missingFile);
  return text;
}

}  // namespace detail

void AddLanguage(detail::Store& store, const char* language, const TextPair* pairs, size_t count) {
  auto& table = store.tables[language];
  table.max_load_factor(1.0f);
  for (size_t i = 0; i < count; ++i) {
    const TextPair& p = pairs[i];
    if (!p.english || !p.translation || !*p.translation) continue;
    table.insert_or_assign(std::string_view(p.english), p.translation);
  }
}

const char* Tr(const char* text) {
  static detail::MissingFile missingFile;
  return detail::Lookup(detail::The(), text, missingFile);
}

std::string tr_string(const std::string& text) { return Tr(text.c_str()); }

std::string& tr_format(std::string& out, const char* format, const std::string* values, size_t count) {
  const char* pattern = Tr(format);
  // The values are copied and the result is complete before out is assigned, so out may be one of
  // the values.
  out = FormatText(pattern ? pattern : "", std::vector<std::string>(values, values + count));
  return out;
}

std::string TrFormat(const char* format, std::initializer_list<std::string> values) {
  std::string out;
  return tr_format(out, format, values.begin(), values.size());
}

// Any code is accepted; one without a table makes Lookup return the English text.
void SetLanguage(const std::string& language) {
  detail::Store& store = detail::The();
  std::lock_guard<std::mutex> lock(store.mutex);
  store.language = language;
}

std::string Language() {
  detail::Store& store = detail::The();
  std::lock_guard<std::mutex> lock(store.mutex);
  return store.language;
}

}  // namespace i18n
}  // namespace recomp
