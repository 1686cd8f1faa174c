// Texts in the player's language: every shown text is written in English and looked up when it is
// shown; formats are looked up first and their "{}" places filled afterwards, so a translation can
// move the values. The game program stays in English; the launcher chooses the language.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace recomp {

// Fills "{}" with the next value and "{1}" to "{99}" with that value (counting from 1, the order of
// "{}" not moving); a place with no value gives nothing; any other "{" stays as it stands.
std::string FormatText(const std::string& pattern, const std::vector<std::string>& values);

namespace i18n {

// One row of a built-in table: the English text and its translation, both for the whole run.
struct TextPair {
  const char* english;
  const char* translation;
};

// The built-in tables, made at build time from shared/i18n/*.tsv.
extern const TextPair kPortuguese[];
extern const size_t kPortugueseCount;
extern const TextPair kSpanish[];
extern const size_t kSpanishCount;

namespace detail {

struct Store {
  std::mutex mutex;
  std::string language = "en";
  std::unordered_map<std::string, std::unordered_map<std::string_view, const char*>> tables;
  bool loaded = false;
  std::set<std::string> reported;  // written to the missing-texts file in this run

  Store() { tables.max_load_factor(1.0f); }
};

// The program's one store.
Store& The();

// The missing-texts file: RECOMP_I18N_MISSING, read at the first text found missing; or a path
// given up front. Null or empty: none.
class MissingFile {
 public:
  MissingFile() = default;
  explicit MissingFile(const char* path) : fixed_(true), path_(path) {}
  const char* Get();

 private:
  std::once_flag once_;
  bool fixed_ = false;
  const char* path_ = nullptr;
};

// Tr over a given store and missing-texts file; the caller holds no lock.
const char* Lookup(Store& store, const char* text, MissingFile& missingFile);

}  // namespace detail

// Adds a table to a language (made when new); rows without a translation are skipped and a later
// row for the same English text wins. The caller holds the store's mutex.
void AddLanguage(detail::Store& store, const char* language, const TextPair* pairs, size_t count);

// The text in the current language, or the text itself. Texts missing in a language other than
// English are appended once a run to the file that RECOMP_I18N_MISSING names.
const char* Tr(const char* text);
std::string tr_string(const std::string& text);
// Marks a text that is kept in English and translated where it is shown, so that it follows a
// change of language; the check that every shown text has its translations finds it by this name.
constexpr const char* TrLater(const char* text) { return text; }
// Looks the format up, then fills its places with the values as given (translate them first).
std::string& tr_format(std::string& out, const char* format, const std::string* values, size_t count);
std::string TrFormat(const char* format, std::initializer_list<std::string> values);

// The current language code ("en", "pt-BR", "es").
void SetLanguage(const std::string& language);
std::string Language();

}  // namespace i18n
}  // namespace recomp
