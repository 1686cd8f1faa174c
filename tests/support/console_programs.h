// Console test programs assembled at build time from tests/programs, looked up by "sh2/name" or
// "m68k/name".
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace testprog {

struct Program {
  const char* name;
  uint32_t origin;  // load address the program was linked at
  const unsigned char* bytes;
  size_t size;
};

const Program* Find(std::string_view name);
const Program* All();  // ends with a record whose name is null

}  // namespace testprog
