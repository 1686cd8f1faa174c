// Zip archives for the update tests, written by Python's zipfile (tests/support/make_zip.py) so the
// launcher's own reader is held to archives it did not write itself.
#pragma once

#include <string>

#include "tests/support/spawn_and_wait.h"

// `entries` is make_zip.py's JSON list of entries.
inline bool MakeZip(const std::string& out, const std::string& entries) {
  return SpawnAndWait({"python3", KESTRUNE_SOURCE_DIR "/tests/support/make_zip.py", out, entries});
}
