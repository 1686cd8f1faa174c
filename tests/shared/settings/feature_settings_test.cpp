/*
 * Tests how feature settings stored in an Ini become effective values and how changes are written
 * back. FeatureValues combines the stored text with the preset and the feature's flags;
 * SetFeature, SetPreset and MigrateFeatures edit the "features" section so that the next read
 * gives the expected result. The menu tests do the same for the "menu" section, which holds the
 * subset of choices on offer. Choices can be stored as numbers, as ids or as both, and much of the
 * code here deals with keeping the two in step. Small builders make the features, and FromText
 * makes the Ini.
 */
#include "shared/settings/feature_settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

using recomp::FeatureInfo;
using recomp::Ini;

// The text goes through a real file so that the normal loader reads it. The stream is a temporary
// that closes at the end of its statement, hence the text is on disk before load(). The file is
// gone when the Ini is returned, so the tests look at its lines in memory.
Ini FromText(const std::string& text) {
  const auto p = std::filesystem::temp_directory_path() / ("features_test_" + std::to_string(::getpid()));
  std::ofstream(p, std::ios::binary) << text;
  Ini ini(p);
  ini.load();
  std::filesystem::remove(p);
  return ini;
}

FeatureInfo OnOff(std::string key, uint32_t flags = 0, std::string section = "s") {
  return {std::move(key), std::move(section), "L", "N", flags, {}, {}, {}};
}
FeatureInfo Choices(std::string key, std::vector<std::string> choices, uint32_t flags = 0) {
  return {std::move(key), "s", "L", "N", flags, std::move(choices), {}, {}};
}
// Number ids give the meaning of stored numbers: entry n names the id that number n stands for.
// Left empty, a number is simply the position among the choices.
FeatureInfo Colour(std::vector<std::string> numberIds = {}, uint32_t flags = 0) {
  return {"colour", "s", "Colour", "N", flags, {"Red", "Green", "Blue"}, {"red", "green", "blue"}, std::move(numberIds)};
}

TEST(FeatureValues, PresetsAndStoredTexts) {
  // Flag 0x2 makes the enhanced preset pick value 1, for a switch as well as for a list of
  // choices. Flag 0x8 fixes a feature at 0, whatever the preset or the file says.
  const std::vector<FeatureInfo> list = {OnOff("plain"), OnOff("boosted", 0x2), OnOff("fixed", 0x8 | 0x2),
                                         Choices("three", {"a", "b", "c"}, 0x2)};
  EXPECT_EQ(recomp::FeatureValues(Ini("/nonexistent/x.ini"), list), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(recomp::FeatureValues(FromText("[features]\npreset=enhanced\n"), list), (std::vector<int>{0, 1, 0, 1}));
  // Preset names are compared by case, so this one has no effect.
  EXPECT_EQ(recomp::FeatureValues(FromText("[features]\npreset=Enhanced\n"), list), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(recomp::FeatureValues(FromText("[features]\npreset=enhanced\nfixed=1\n"), list)[2], 0);

  struct Case {
    const char* stored;
    int onOff;
    int three;
  };
  // The preset gives 1 to both features, which shows where a stored text is not used: abc and an
  // empty text give the preset's 1. The number 5 is a valid switch-on but no valid choice, and
  // falls to choice 0, not to the preset. The word off counts in lower case alone.
  const std::vector<Case> cases = {
      {"off", 0, 0}, {"Off", 1, 1}, {"true", 1, 1}, {"-3", 1, 1}, {"0", 0, 0},
      {"2", 1, 2},   {"5", 1, 0},   {"abc", 1, 1}, {"", 1, 1},
  };
  for (const Case& c : cases) {
    Ini ini = FromText(std::string("[features]\npreset=enhanced\nboosted=") + c.stored + "\nthree=" + c.stored + "\n");
    const auto v = recomp::FeatureValues(ini, list);
    EXPECT_EQ(v[1], c.onOff) << c.stored;
    EXPECT_EQ(v[3], c.three) << c.stored;
  }
}

// Flag 0x4 makes features of one section exclude each other. The earlier in the list wins, not the
// earlier in the file; a feature that is off blocks nobody, and one without the flag, like d, is
// left out of the contest.
TEST(FeatureValues, FirstExclusiveFeatureOfASectionWins) {
  const std::vector<FeatureInfo> list = {OnOff("a", 0x4, "one"), OnOff("b", 0x4, "one"), OnOff("c", 0x4, "two"),
                                         OnOff("d", 0, "one")};
  const auto v = recomp::FeatureValues(FromText("[features]\na=1\nb=1\nc=1\nd=1\n"), list);
  EXPECT_EQ(v, (std::vector<int>{1, 0, 1, 1}));
  EXPECT_EQ(recomp::FeatureValues(FromText("[features]\na=0\nb=1\n"), list)[1], 1);
}

TEST(FeatureValues, ChoiceIdsAndOlderNumbers) {
  const FeatureInfo plain = Colour();
  const FeatureInfo mapped = Colour({"blue", "red"});
  struct Case {
    const char* text;
    int plainValue;
    int mappedValue;
  };
  // With the number ids blue, red, a stored 0 means blue, which is choice 2, and a stored 1 means
  // red, which is choice 0. A known id beats the number, while an unknown id such as purple lets
  // the number decide.
  const std::vector<Case> cases = {
      {"colour=2\n", 2, 0},                 // mapped: number ids stop at 1
      {"colour=1\n", 1, 0},                 // mapped: 1 stands for red
      {"colour=0\n", 0, 2},                 // mapped: 0 stands for blue
      {"colour_id=green\ncolour=0\n", 1, 1},  // the id counts over the number
      {"colour_id=off\n", 0, 0},
      {"colour_id=purple\n", 0, 0},
      {"colour_id=purple\ncolour=2\n", 2, 0},
  };
  for (const Case& c : cases) {
    Ini ini = FromText(std::string("[features]\n") + c.text);
    EXPECT_EQ(recomp::FeatureValues(ini, {plain})[0], c.plainValue) << c.text;
    EXPECT_EQ(recomp::FeatureValues(ini, {mapped})[0], c.mappedValue) << c.text;
  }
}

// An empty value counts as no choice, but a stored 0 is one. A fixed feature cannot be chosen even
// if the file has a line for it.
TEST(FeatureChosen, WhatCountsAsAChoice) {
  Ini ini = FromText("[features]\nplain=\nset=0\ncolour_id=blue\nfixed=1\n");
  EXPECT_FALSE(recomp::FeatureChosen(ini, OnOff("plain")));
  EXPECT_TRUE(recomp::FeatureChosen(ini, OnOff("set")));
  EXPECT_TRUE(recomp::FeatureChosen(ini, Colour()));
  EXPECT_FALSE(recomp::FeatureChosen(ini, OnOff("fixed", 0x8)));
}

TEST(SetFeature, FreezesThePresetThenChangesOneFeature) {
  const std::vector<FeatureInfo> list = {OnOff("a"), OnOff("b", 0x2), OnOff("kept"), OnOff("fixed", 0x8)};
  Ini ini = FromText("[features]\nkept=yes\n");
  // Before the change, features without a stored value get the one in effect written down, because
  // the switch to preset=custom would otherwise alter them. Here b gets 0, the text yes of kept
  // stays as written, and the fixed feature gets no line.
  recomp::SetFeature(ini, list, 0, 1);
  EXPECT_EQ(ini.lines(), (std::vector<std::string>{"[features]", "kept=yes", "a=1", "b=0", "preset=custom"}));

  Ini enhanced = FromText("[features]\npreset=enhanced\n");
  // Under the enhanced preset b was on without a line of its own, so freezing it must store 1.
  recomp::SetFeature(enhanced, list, 2, 1);
  EXPECT_EQ(enhanced.get("features", "b"), "1") << "what the player saw is kept";
  EXPECT_EQ(recomp::FeatureValues(enhanced, list), (std::vector<int>{0, 1, 1, 0}));
}

// Switching one exclusive feature on has to store 0 for the others of its section, or an earlier
// one still on would win at the next read.
TEST(SetFeature, SwitchesOffExclusiveSisters) {
  const std::vector<FeatureInfo> list = {OnOff("a", 0x4, "one"), OnOff("b", 0x4, "one"), OnOff("c", 0x4, "one"),
                                         OnOff("d", 0x4, "two"), Colour({}, 0x4), OnOff("f", 0x4 | 0x8, "s")};
  Ini ini = FromText("[features]\npreset=custom\nb=no\nd=1\ncolour_id=green\ncolour=1\n");
  recomp::SetFeature(ini, list, 0, 1);
  EXPECT_EQ(ini.get("features", "a"), "1");
  EXPECT_EQ(ini.get("features", "b"), "no") << "already off stays as written";
  EXPECT_EQ(ini.get("features", "c"), "0") << "nothing stored still gets 0";
  EXPECT_EQ(ini.get("features", "d"), "1") << "another section";
  EXPECT_FALSE(ini.has("features", "f")) << "fixed features are never written";

  recomp::SetFeature(ini, list, 4, 2);  // colour is exclusive in section "s" alone
  EXPECT_EQ(ini.get("features", "colour_id"), "blue");
  EXPECT_EQ(ini.get("features", "colour"), "2");
}

TEST(SetFeature, FixedOrMissingFeatureChangesNothing) {
  const std::vector<FeatureInfo> list = {OnOff("fixed", 0x8), Colour()};
  const std::string text = "[features]\ncolour=2\n";
  // Index 0 is the fixed feature and index 2 is one past the end of the list. Neither may start
  // the freeze, so even the preset line must not appear.
  for (size_t index : {size_t(0), size_t(2)}) {
    Ini ini = FromText(text);
    const auto before = ini.lines();
    recomp::SetFeature(ini, list, index, 1);
    EXPECT_EQ(ini.lines(), before) << index;
  }
}

// The number is the id's place among the number ids. Green is not among blue, red, so its number
// is stored empty; a leftover number would stand for another colour.
TEST(SetFeature, StoresIdsAndTheirNumbers) {
  const FeatureInfo mapped = Colour({"blue", "red"});
  Ini ini = FromText("[features]\npreset=custom\n");
  recomp::SetFeature(ini, {mapped}, 0, 1);
  EXPECT_EQ(ini.get("features", "colour_id"), "green");
  EXPECT_EQ(ini.get("features", "colour"), "") << "green has no number";
  // There is no choice 7, so the first one, red, is stored, and red is number 1 in this mapping.
  recomp::SetFeature(ini, {mapped}, 0, 7);
  EXPECT_EQ(ini.get("features", "colour_id"), "red");
  EXPECT_EQ(ini.get("features", "colour"), "1");
}

// Stored choices outrank a preset, so they are emptied for it to take effect. The lines stay in
// place with empty values, and a feature without a line gains none.
TEST(SetPreset, EmptiesStoredChoicesSoThePresetApplies) {
  const std::vector<FeatureInfo> list = {OnOff("a", 0x2), Colour(), OnOff("untouched")};
  Ini ini = FromText("[features]\npreset=custom\na=0\ncolour_id=blue\ncolour=2\n");
  recomp::SetPreset(ini, list, "enhanced");
  EXPECT_EQ(ini.lines(), (std::vector<std::string>{"[features]", "preset=enhanced", "a=", "colour_id=", "colour="}));
  EXPECT_EQ(recomp::FeatureValues(ini, list), (std::vector<int>{1, 0, 0}));

  // The custom preset stands for the stored choices themselves and therefore must not empty them.
  Ini custom = FromText("[features]\na=0\n");
  recomp::SetPreset(custom, list, "custom");
  EXPECT_EQ(custom.get("features", "a"), "0");
}

// The result tells whether the Ini was changed. A number gains its id and the word off becomes the
// first choice; an id that is not known is kept together with its number, so nothing the player
// stored is lost.
TEST(MigrateFeatures, OldNumbersGainTheirIds) {
  struct Case {
    const char* before;
    bool changed;
    const char* id;
    const char* number;
  };
  const std::vector<Case> cases = {
      {"colour=2\n", true, "blue", "2"},
      {"colour_id=off\n", true, "red", "0"},
      {"colour_id=purple\ncolour=2\n", false, "purple", "2"},
      {"colour_id=green\ncolour=1\n", false, "green", "1"},
      {"", false, "", ""},
  };
  for (const Case& c : cases) {
    Ini ini = FromText(std::string("[features]\n") + c.before);
    EXPECT_EQ(recomp::MigrateFeatures(ini, {Colour()}), c.changed) << c.before;
    EXPECT_EQ(ini.get("features", "colour_id"), c.id) << c.before;
    EXPECT_EQ(ini.get("features", "colour"), c.number) << c.before;
  }
  Ini ini = FromText("[features]\ncolour=2\n");
  recomp::MigrateFeatures(ini, {Colour()});
  EXPECT_EQ(recomp::FeatureValues(ini, {Colour()})[0], 2);
}

// Section "menu".

FeatureInfo Levels(uint32_t flags = 0x80) { return Choices("level", {"off", "low", "high"}, flags); }

std::vector<bool> Offered(const std::string& menu, const FeatureInfo& f) {
  return recomp::MenuChoices(FromText("[menu]\n" + menu), f);
}

// Flag 0x80 lets the menu offer a subset; without it, or with an empty value, the full set is
// offered. The first choice is offered in every case, so level=2 gives off and high. Items are
// read one by one: in "2,1x,zz,9,-1" the 1x counts as 1 and the last three are passed over.
TEST(MenuChoices, ReadingTheOfferedSet) {
  using B = std::vector<bool>;
  EXPECT_EQ(Offered("level=2\n", Levels(0)), (B{true, true, true})) << "without the subset flag";
  EXPECT_EQ(Offered("level=\n", Levels()), (B{true, true, true}));
  EXPECT_EQ(Offered("level=2\n", Levels()), (B{true, false, true}));
  EXPECT_EQ(Offered("level= 2,1x,zz,9,-1\n", Levels()), (B{true, true, true}));
  EXPECT_EQ(Offered("level=zz\n", Levels()), (B{true, false, false}));

  FeatureInfo colour = Colour({"blue", "red"}, 0x80);
  EXPECT_EQ(Offered("colour_id=blue, purple,\n", colour), (B{true, false, true}));
  EXPECT_EQ(Offered("colour=0\n", colour), (B{true, false, true})) << "number 0 stands for blue";
  EXPECT_EQ(Offered("colour=5\n", colour), (B{true, false, false}));
}

// The first choice is implied and left out: offering 0 and 2 stores "2". An empty value means the
// full set, so offering the first choice alone has to be stored as an explicit 0.
TEST(MenuChoices, StoringTheOfferedSet) {
  struct Case {
    const char* name;
    FeatureInfo f;
    std::vector<bool> offered;
    const char* numbers;
    const char* ids;
  };
  const std::vector<Case> cases = {
      {"partial", Levels(), {true, false, true}, "2", nullptr},
      {"all", Levels(), {true, true, true}, "", nullptr},
      {"first only", Levels(), {true, false, false}, "0", nullptr},
      {"ids, first only", Colour({}, 0x80), {true, false, false}, "0", "red"},
      {"ids", Colour({}, 0x80), {true, false, true}, "2", "blue"},
      {"ids with numbers", Colour({"blue", "red", "green"}, 0x80), {true, true, true}, "", ""},
      {"ids, numbers sorted", Colour({"red", "blue", "green"}, 0x80), {true, true, true}, "", ""},
      {"ids, numbers sorted, partial", Colour({"red", "blue", "green"}, 0x80), {true, true, false}, "2", "green"},
      {"ids, set shorter than choices", Colour({}, 0x80), {true, true}, "1", "green"},
  };
  for (const Case& c : cases) {
    Ini ini = FromText("");
    recomp::SetMenuChoices(ini, c.f, c.offered);
    // The line has to exist even when its value is empty, so presence is tested apart from the
    // value.
    EXPECT_TRUE(ini.has("menu", c.f.key)) << c.name;
    EXPECT_EQ(ini.get("menu", c.f.key), c.numbers) << c.name;
    if (c.ids) {
      EXPECT_EQ(ini.get("menu", c.f.key + "_id"), c.ids) << c.name;
    }
    // A set of two for three choices leaves the third one not offered, so it reads back with a
    // false added.
    EXPECT_EQ(recomp::MenuChoices(ini, c.f), (c.offered.size() == 3 ? c.offered : std::vector<bool>{true, true, false}))
        << c.name;
  }
}

// Ids and numbers are brought into step as in the features section. A list with an unknown or
// empty item is left as it stands. Green and blue plus the implied red make the full set, which is
// why that case ends with both values empty.
TEST(MenuChoices, MigrationKeepsTheSectionInForm) {
  const FeatureInfo colour = Colour({}, 0x80);
  struct Case {
    const char* before;
    bool changed;
    const char* ids;
    const char* numbers;
  };
  const std::vector<Case> cases = {
      {"colour=2\n", true, "blue", "2"},
      {"colour_id=blue,purple\ncolour=1\n", false, "blue,purple", "1"},
      {"colour_id=blue,,green\ncolour=1\n", false, "blue,,green", "1"},
      {"colour_id= blue \n", true, "blue", "2"},
      {"colour_id= green ,blue\ncolour=1\n", true, "", ""},
      {"", false, "", ""},
  };
  for (const Case& c : cases) {
    Ini ini = FromText(std::string("[menu]\n") + c.before);
    EXPECT_EQ(recomp::MigrateFeatures(ini, {colour}), c.changed) << c.before;
    EXPECT_EQ(ini.get("menu", "colour_id"), c.ids) << c.before;
    EXPECT_EQ(ini.get("menu", "colour"), c.numbers) << c.before;
  }
}

}  // namespace
