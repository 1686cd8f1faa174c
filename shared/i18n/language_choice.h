// Which language a program speaks when nothing else decides: the one candidate rule both programs
// follow (RECOMP_LANGUAGE as the program found it, the system's preferred locales, then the locale
// variables), so the launcher and the game program it starts speak alike.
#pragma once

#include <string>
#include <vector>

namespace recomp::i18n {

// "en", "pt-BR" or "es" for a language tag or locale value; empty when none fits.
std::string SupportedLanguage(const std::string& tag);

// The setting when it names a supported language (not empty, not "auto"), else the first supported
// candidate, else "en".
std::string ChooseLanguage(const std::string& setting, const std::vector<std::string>& candidates);

// The candidates in their order: RECOMP_LANGUAGE as it stood at the first call, the system's
// preferred locales, then LANGUAGE, LC_ALL, LC_MESSAGES and LANG.
std::vector<std::string> LanguageCandidates();

}  // namespace recomp::i18n
