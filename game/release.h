// The release of the game whose routines the replacements were written for, and the digests its
// program file gives them at start-up.
#pragma once

#include <string>

#include "console/game_side/routine_digests.h"

namespace nemrecomp::release {

inline constexpr const char* kProductNumber = "VR-30418";
inline constexpr const char* kVersion = "V1.004";

// A text field of the disc header at its full length, trimmed at its end of NUL bytes and blanks;
// empty when the header is too short to hold it.
std::string HeaderField(const LoadedProgram& program, size_t offset, size_t length);

// Gives every replaced routine and the watched fight set-up their digests from the program file
// when the disc is the known release, and 0 otherwise or when a routine's bytes lie outside the
// file. Prints one line naming what stays off, when anything does. The game definition's
// `programLoaded` hook.
void TakeRoutineDigests(const LoadedProgram& program);

}  // namespace nemrecomp::release
