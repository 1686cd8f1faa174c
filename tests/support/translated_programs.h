// The console test programs' translations, made at build time by the SH-2 translator, looked up by
// the program's name ("sh2/name").
#pragma once

#include <string_view>

#include "console/runtime/block_tables.h"

namespace testprog {

struct TranslatedProgram {
  const char* name;
  const nemrecomp::BlockTable* (*tables)(nemrecomp::u64* count);
};

const TranslatedProgram* FindTranslated(std::string_view name);

}  // namespace testprog
