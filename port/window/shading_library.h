// The presets library's C interface as the presenter calls it, and the one load of the library per
// process: it is never linked, so the game runs on machines that do not have it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace port::presets {

// Opaque handles of the library.
struct ErrorRecord;
struct PresetRecord;
struct ChainRecord;
using Error = ErrorRecord*;
using Preset = PresetRecord*;
using Chain = ChainRecord*;

// How the library finds the GL functions: SDL's GL function lookup.
using GlLoader = const void* (*)(const char* name);

// The library's interface versions this program is written against.
inline constexpr size_t kAbiVersion = 2;
inline constexpr size_t kOptionsVersion = 5;

struct Image {
  uint32_t handle;  // texture name
  uint32_t format;  // internal format
  uint32_t width;
  uint32_t height;
};

struct Viewport {
  float x;
  float y;
  uint32_t width;
  uint32_t height;
};

struct ChainOptions {
  size_t version;
  uint16_t glslVersion;
  bool useDsa;
  bool forceNoMipmaps;
  bool disableCache;
};

// The frame options record of options version 5. Bytes not named here are left zero.
struct FrameOptions {
  uint64_t version;
  bool clearHistory;
  int32_t frameDirection;
  uint32_t rotation;
  uint32_t totalSubframes;
  uint32_t currentSubframe;
  float aspectRatio;
  float framesPerSecond;
  uint32_t frameTime;
  uint8_t zero40[4];
  float brightnessNits;
  uint8_t zero48[40];
};
static_assert(sizeof(FrameOptions) == 88);
static_assert(offsetof(FrameOptions, clearHistory) == 8);
static_assert(offsetof(FrameOptions, frameDirection) == 12);
static_assert(offsetof(FrameOptions, rotation) == 16);
static_assert(offsetof(FrameOptions, totalSubframes) == 20);
static_assert(offsetof(FrameOptions, currentSubframe) == 24);
static_assert(offsetof(FrameOptions, aspectRatio) == 28);
static_assert(offsetof(FrameOptions, framesPerSecond) == 32);
static_assert(offsetof(FrameOptions, frameTime) == 36);
static_assert(offsetof(FrameOptions, brightnessNits) == 44);

// The library's exported functions, by the names it exports them under.
struct Library {
  size_t (*instance_abi_version)();
  Error (*preset_create)(const char* path, Preset* out);
  Error (*preset_free)(Preset* preset);
  Error (*gl_filter_chain_create)(Preset* preset, GlLoader loader, const ChainOptions* options, Chain* out);
  Error (*gl_filter_chain_frame)(Chain* chain, size_t frame, Image input, Image output, const Viewport* viewport,
                                 const float* mvp, const FrameOptions* options);
  Error (*gl_filter_chain_free)(Chain* chain);
  int32_t (*error_write)(Error error, char** out);
  int32_t (*error_free_string)(char** text);
  int32_t (*error_free)(Error* error);
  // Optional: a library without it draws presets with their own aspect parameters.
  Error (*gl_filter_chain_set_param)(Chain* chain, const char* name, float value);
};

// The library's file name on this system.
inline constexpr const char* kFileName = "librashader.so";

// Loads the library on the first call in the process (later calls, from any thread, wait for that
// one) and gives its functions, or null with why in error. The verdict is never taken again.
const Library* Load(std::string& error);

// The text of a library error, which is freed; empty for none (success).
std::string ErrorText(const Library& library, Error error);

}  // namespace port::presets
