/*
 * Checks how the launcher settles on one of its languages, from a raw locale tag up to the
 * exported result. supported_language turns a tag into a code or an empty string, choose_language
 * weighs the player's setting against a list of candidates, and use_language applies the outcome
 * to the i18n state and to RECOMP_LANGUAGE. Both of those belong to the whole process, so the last
 * test has to tidy up after itself.
 */
#include "launcher/app/language.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "shared/i18n/i18n.h"
#include "tests/launcher/launcher_scratch.h"

TEST(language, SupportedLanguage) {
  // Region, encoding and modifier don't matter to the match: "en_GB@euro" gives "en". "C" and
  // "POSIX" count as English, while an empty code means unsupported. Starting with a known code
  // isn't enough, as "english" and "pt:es" show.
  const std::pair<const char*, const char*> cases[] = {
      {"pt_PT.UTF-8", "pt-BR"}, {"pt-BR", "pt-BR"}, {"es_MX", "es"},  {"ES", "es"},
      {"C", "en"},              {"POSIX", "en"},    {"C.UTF-8", "en"}, {"en_GB@euro", "en"},
      {"de_DE", ""},            {"fr", ""},         {"", ""},          {"pt_BR:en", "pt-BR"},
      {"pt:es", ""},            {"english", ""},
  };
  for (const auto& [tag, code] : cases) EXPECT_EQ(launcher::supported_language(tag), code) << tag;
}

TEST(language, ChooseLanguage) {
  using Candidates = std::vector<std::string>;
  const std::tuple<const char*, Candidates, const char*> cases[] = {
      {"fr", {"de-DE", "es-ES"}, "es"},  // an unsupported choice follows the system, not English
      {"es", {"pt-BR"}, "es"},           // the player's choice goes before everything
      {"auto", {"pt_PT.UTF-8"}, "pt-BR"},
      {"", {"de", "fr"}, "en"},
      {"", {}, "en"},
  };
  for (const auto& [setting, candidates, code] : cases) {
    EXPECT_EQ(launcher::choose_language(setting, candidates), code) << setting;
  }
}

TEST(language, UseLanguageExports) {
  launchertest::Scratch s("language-use");
  recomp::Ini ini(s / "launcher.ini");
  ini.set("launcher", "language", "es");
  launcher::use_language(ini);
  EXPECT_EQ(recomp::i18n::Language(), "es");
  EXPECT_STREQ(std::getenv("RECOMP_LANGUAGE"), "es");
  // "xx" is unsupported, so the setting can't decide and the locale variables, set to "xx" below,
  // can't either.
  ini.set("launcher", "language", "xx");
  std::vector<std::pair<const char*, std::optional<std::string>>> saved;
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* old = std::getenv(name);
    // The value is copied because setenv may invalidate the pointer from getenv. The optional
    // keeps an unset variable apart from an empty one, so that it can be unset again.
    saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    ::setenv(name, "xx", 1);
  }
  // Nothing supported anywhere gives English (when the system's own locales say nothing either).
  if (launcher::choose_language("", launcher::language_candidates()) == "en") {
    launcher::use_language(ini);
    EXPECT_EQ(recomp::i18n::Language(), "en");
    EXPECT_STREQ(std::getenv("RECOMP_LANGUAGE"), "en");
  }
  for (const auto& [name, value] : saved) {
    if (value) ::setenv(name, value->c_str(), 1);
    else ::unsetenv(name);
  }
  // The language is shared by the whole process, so later tests would otherwise depend on this
  // one's outcome.
  recomp::i18n::SetLanguage("en");
}
