/*
 * Decides at start-up which routine replacements get a digest. The disc header's text is compared
 * with the one known release first, and only on a match are digests taken from the program, since
 * the addresses in the routine table belong to that release. Each digest, or 0, goes to the lift
 * at its address; the outcome also sets the menu's locks and the line printed to stderr.
 */
#include "game/release.h"

#include <cstdio>
#include <string>
#include <vector>

#include "console/game_side/features.h"
#include "console/runtime/guest.h"
#include "game/routines.h"

namespace nemrecomp::release {

namespace {

// The fields are adjacent, bytes 32 to 41 and 42 to 47, so a boot area under 48 bytes gives an
// empty version and the disc counts as unknown.
constexpr size_t kProductAt = 32, kProductLength = 10;
constexpr size_t kVersionAt = 42, kVersionLength = 6;

struct Watched {
  const char* name;
  u32 address;
  u32 size;
  std::vector<const char*> features;  // what the player loses when its digest stays 0 (else speed only)
  std::vector<const char*> keys;      // those features' keys, for the menu to show them locked
};

std::vector<Watched> AllRoutines() {
  std::vector<Watched> all;
  for (const routines::Placed& p : routines::Table()) {
    const bool music = p.replacement == &shared::kCdPlay;
    all.push_back({p.name ? p.name : p.replacement->name, p.address, p.size,
                   music ? std::vector<const char*>{"music carries on"} : std::vector<const char*>{},
                   music ? std::vector<const char*>{shared::kMusicCarriesOn} : std::vector<const char*>{}});
  }
  all.push_back({"FightSetup", routines::address::kFightSetup, routines::kFightSetupSize,
                 {"random stage", "survival stage", "CPU outfits"},
                 {"random_stage", "survival_stage", "cpu_outfits"}});
  return all;
}

// One item stands alone, two give "a and b", three give "a, b and c".
std::string Joined(const std::vector<std::string>& items) {
  std::string text;
  for (size_t i = 0; i < items.size(); ++i)
    text += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
  return text;
}

}  // namespace

std::string HeaderField(const LoadedProgram& program, size_t offset, size_t length) {
  if (!program.bootArea || program.bootAreaSize < offset + length) return {};
  // The length is passed because the field need not end in NUL; trimming lets the 8-character
  // product number match inside its 10-byte field.
  std::string text(reinterpret_cast<const char*>(program.bootArea + offset), length);
  while (!text.empty() && (text.back() == '\0' || text.back() == ' ')) text.pop_back();
  return text;
}

void TakeRoutineDigests(const LoadedProgram& program) {
  const std::vector<Watched> all = AllRoutines();
  const std::string product = HeaderField(program, kProductAt, kProductLength);
  const std::string version = HeaderField(program, kVersionAt, kVersionLength);
  const bool known = product == kProductNumber && version == kVersion;
  std::vector<std::string> off, features;
  for (const Watched& w : all) {
    const u64 digest = known ? DigestInProgram(program, w.address, w.size) : 0;
    SetLiftDigest(w.address, digest);
    const char* why = digest != 0 ? ""
                      : known     ? "Off on this disc: the routine it needs lies outside the disc's program file."
                                  : "Off on this disc: it is not the release the game's routine replacements were made for.";
    // An empty reason is passed on success too, so each key is set whichever way the digest went.
    for (const char* key : w.keys) SetFeatureUnavailable(key, why);
    if (digest != 0) continue;
    off.push_back(w.name);
    features.insert(features.end(), w.features.begin(), w.features.end());
  }
  if (off.empty()) return;
  // Routines that cost only speed add nothing here, so this can be empty while off is not.
  const std::string losing = features.empty() ? "" : "; " + Joined(features) + " stay off with them";
  if (!known) {
    std::fprintf(stderr,
                 "game: the disc is %s %s, not the release the routine replacements were made for (%s %s): "
                 "none of them runs%s\n",
                 product.empty() ? "(no product number)" : product.c_str(), version.c_str(), kProductNumber,
                 kVersion, losing.c_str());
  } else {
    std::fprintf(stderr, "game: %s lie outside the disc's program file: their replacements stay off%s\n",
                 Joined(off).c_str(), losing.c_str());
  }
}

}  // namespace nemrecomp::release
