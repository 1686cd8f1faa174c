// Section "menu": which choices of a feature the in-game menu offers.
#include <algorithm>
#include <cctype>
#include <climits>
#include <optional>

#include "shared/settings/feature_settings.h"

namespace recomp {

bool MigrateMenuChoices(Ini& file, const FeatureInfo& feature);

namespace {

std::string IdKey(const FeatureInfo& f) { return f.key + "_id"; }

std::vector<std::string> TrimmedItems(const std::string& text) {
  std::vector<std::string> items = SplitItems(text, ',');
  for (std::string& item : items) item = TrimIni(item);
  return items;
}

// A signed decimal number at the start of the item (after white space); none when there is none.
std::optional<long long> LeadingNumber(const std::string& item) {
  size_t i = 0;
  while (i < item.size() && std::isspace(static_cast<unsigned char>(item[i]))) ++i;
  bool negative = false;
  if (i < item.size() && (item[i] == '+' || item[i] == '-')) negative = item[i++] == '-';
  if (i >= item.size() || item[i] < '0' || item[i] > '9') return std::nullopt;
  long long v = 0;
  // Clamping after every digit keeps v at INT_MAX or below, so the next v * 10 cannot overflow
  // however many digits follow.
  for (; i < item.size() && item[i] >= '0' && item[i] <= '9'; ++i) v = std::min<long long>(v * 10 + (item[i] - '0'), INT_MAX);
  return negative ? -v : v;
}

// One subset of choices in both spellings the file keeps: by number under the feature's key, by id
// under the key with "_id".
struct MenuTexts {
  std::string numbers;
  std::string ids;
};

// Choice 0 is left out of the loop because MenuChoices offers it anyway. With four choices, no ids
// and 1 and 3 offered, the numbers are "1,3".
MenuTexts TextsOf(const FeatureInfo& f, const std::vector<bool>& offered) {
  MenuTexts out;
  if (f.choices.size() < 2) return out;
  const bool withIds = f.HasChoiceIds();
  bool partial = false;
  std::vector<int> numbers;
  for (size_t i = 1; i < f.choices.size(); ++i) {
    // A choice past the end of the vector counts as not offered.
    if (i >= offered.size() || !offered[i]) {
      partial = true;
      continue;
    }
    if (!withIds) {
      numbers.push_back(int(i));
      continue;
    }
    if (!out.ids.empty()) out.ids += ',';
    out.ids += f.choiceIds[i];
    const int n = ChoiceNumberOf(f, f.choiceIds[i]);
    if (n > 0) numbers.push_back(n);
  }
  // Everything offered is written as two empty texts, which MenuChoices reads as no restriction.
  if (!partial) return {};
  // The ids stay in choice order; the numbers may follow another numbering, so they are sorted.
  std::sort(numbers.begin(), numbers.end());
  std::vector<std::string> numberTexts;
  for (int n : numbers) numberTexts.push_back(std::to_string(n));
  out.numbers = JoinItems(numberTexts, ',');
  // An empty list would be read back as everything offered, so a subset with nothing but choice 0
  // is written as "0", or as that choice's id below.
  if (out.numbers.empty()) out.numbers.push_back('0');
  if (withIds && out.ids.empty()) out.ids = f.choiceIds[0];
  return out;
}

}  // namespace

// The result has one flag for each choice. A non-empty id list wins and the number list is then
// not read; with both empty, or without the subset flag, everything is offered.
std::vector<bool> MenuChoices(const Ini& file, const FeatureInfo& feature) {
  std::vector<bool> offered(feature.choices.size(), true);
  if (!(feature.flags & kFeatureMenuSubset)) return offered;
  const bool withIds = feature.HasChoiceIds();
  const std::string idText = withIds ? file.get(kMenuSection, IdKey(feature)) : std::string();
  const std::string numberText = file.get(kMenuSection, feature.key);
  if (idText.empty() && numberText.empty()) return offered;
  std::fill(offered.begin(), offered.end(), false);
  if (!idText.empty()) {
    for (const std::string& item : TrimmedItems(idText)) {
      const int at = ChoiceIndexOf(feature, item);
      if (at > 0) offered[size_t(at)] = true;
    }
  } else {
    // For a feature with ids a number is a position in numberIds, or in choiceIds when that is
    // empty. It is turned into an id and then into the present index, so a number keeps its
    // meaning when the choices are reordered.
    const std::vector<std::string>& ids = feature.numberIds.empty() ? feature.choiceIds : feature.numberIds;
    for (const std::string& item : TrimmedItems(numberText)) {
      const std::optional<long long> n = LeadingNumber(item);
      if (!n) continue;
      long long choice = *n;
      if (withIds) {
        if (choice < 0 || size_t(choice) >= ids.size()) continue;
        choice = ChoiceIndexOf(feature, ids[size_t(choice)]);
        if (choice < 0) continue;
      }
      if (choice > 0 && size_t(choice) < offered.size()) offered[size_t(choice)] = true;
    }
  }
  // The first choice is offered whatever the lists say, even when no item in them was understood.
  if (!offered.empty()) offered[0] = true;
  return offered;
}

void SetMenuChoices(Ini& file, const FeatureInfo& feature, const std::vector<bool>& offered) {
  const MenuTexts texts = TextsOf(feature, offered);
  if (feature.HasChoiceIds()) SetIfDifferent(file, kMenuSection, IdKey(feature), texts.ids);
  file.set(kMenuSection, feature.key, texts.numbers);
}

// Brings both spellings into line with what MenuChoices reads now, and tells whether the file
// changed.
bool MigrateMenuChoices(Ini& file, const FeatureInfo& feature) {
  if (!feature.HasChoiceIds() || (feature.flags & kFeatureFixed) || !(feature.flags & kFeatureMenuSubset)) return false;
  const std::string idText = file.get(kMenuSection, IdKey(feature));
  const std::string numberText = file.get(kMenuSection, feature.key);
  bool readable;
  if (!idText.empty()) {
    const std::vector<std::string> items = TrimmedItems(idText);
    // One empty or unknown id stops the rewrite, since writing the list anew would lose it.
    readable = std::all_of(items.begin(), items.end(),
                         [&](const std::string& item) { return !item.empty() && ChoiceIndexOf(feature, item) >= 0; });
  } else {
    readable = !numberText.empty();
  }
  if (!readable) return false;
  // The choices are read before either key is set, because the id list written next would decide
  // the reading.
  const MenuTexts texts = TextsOf(feature, MenuChoices(file, feature));
  bool changed = SetIfDifferent(file, kMenuSection, IdKey(feature), texts.ids);
  changed |= SetIfDifferent(file, kMenuSection, feature.key, texts.numbers);
  return changed;
}

}  // namespace recomp
