#include "launcher/app/language.h"

#include <cstdlib>

#include "shared/service/environment.h"
#include "shared/i18n/i18n.h"
#include "shared/sdl/compat.h"

namespace launcher {

std::string supported_language(const std::string& tag) {
  std::string t = tag.substr(0, tag.find_first_of(".@"));
  for (char& c : t) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (c == '_') c = '-';
  }
  const std::string base = t.substr(0, t.find('-'));
  if (base == "en" || t == "c" || t == "posix") return "en";
  if (base == "pt") return "pt-BR";
  if (base == "es") return "es";
  return {};
}

std::string choose_language(const std::string& setting, const std::vector<std::string>& candidates) {
  if (!setting.empty() && setting != "auto" && !supported_language(setting).empty()) return supported_language(setting);
  for (const std::string& candidate : candidates) {
    const std::string code = supported_language(candidate);
    if (!code.empty()) return code;
  }
  return "en";
}

std::vector<std::string> language_candidates() {
  // Taken once, so the launcher's own export never feeds back into its choice.
  static const std::string inherited = [] {
    const char* v = std::getenv("RECOMP_LANGUAGE");
    return std::string(v ? v : "");
  }();
  std::vector<std::string> candidates;
  if (!inherited.empty()) candidates.push_back(inherited);
  for (const std::string& locale : recomp::sdl::PreferredLocales()) candidates.push_back(locale);
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(name);
    if (v && *v) candidates.emplace_back(v);
  }
  return candidates;
}

void use_language(const recomp::Ini& ini) {
  const std::string code = choose_language(ini.get("launcher", "language"), language_candidates());
  recomp::i18n::SetLanguage(code);
  set_variable("RECOMP_LANGUAGE", code);
}

}  // namespace launcher
