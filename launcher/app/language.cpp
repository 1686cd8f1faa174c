/*
 * Passes language choices through to the shared i18n functions and applies the result.
 */
#include "launcher/app/language.h"

#include "shared/service/environment.h"
#include "shared/i18n/i18n.h"
#include "shared/i18n/language_choice.h"

namespace launcher {

std::string supported_language(const std::string& tag) { return recomp::i18n::SupportedLanguage(tag); }

std::string choose_language(const std::string& setting, const std::vector<std::string>& candidates) {
  return recomp::i18n::ChooseLanguage(setting, candidates);
}

std::vector<std::string> language_candidates() { return recomp::i18n::LanguageCandidates(); }

void use_language(const recomp::Ini& ini) {
  // The candidates are gathered before the export below: their first reading of RECOMP_LANGUAGE is
  // the one that is kept, and must not be the launcher's own value.
  const std::string code = choose_language(ini.get("launcher", "language"), language_candidates());
  recomp::i18n::SetLanguage(code);
  set_variable("RECOMP_LANGUAGE", code);
}

}  // namespace launcher
