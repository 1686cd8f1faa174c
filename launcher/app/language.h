// The launcher's language: the player's choice, else the first supported one of the launcher's
// environment and the system's preferred locales, else English. Exported as RECOMP_LANGUAGE so the
// game program follows it.
#pragma once

#include <string>
#include <vector>

#include "shared/settings/ini.h"

namespace launcher {

// "en", "pt-BR" or "es" for a language tag or locale value; empty when none fits.
std::string supported_language(const std::string& tag);

// The setting when it names a supported language, else the first supported candidate, else "en".
std::string choose_language(const std::string& setting, const std::vector<std::string>& candidates);

// The candidates in their order: RECOMP_LANGUAGE as it stood at the first call, the system's
// preferred locales, then LANGUAGE, LC_ALL, LC_MESSAGES and LANG.
std::vector<std::string> language_candidates();

// Chooses, makes current and exports the language.
void use_language(const recomp::Ini& ini);

}  // namespace launcher
