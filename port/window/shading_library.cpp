// Finding the presets library beside the game, or on the system's library path, once per process.
#include "port/window/shading_library.h"

#include <dlfcn.h>

#include <mutex>
#include <vector>

#include "shared/sdl/compat.h"

namespace port::presets {

namespace {

// Outcome of the one load attempt: library holds function pointers only when usable is true;
// otherwise error says why.
struct Loaded {
  Library library{};
  bool usable = false;
  std::string error;
};

template <typename Function>
bool Find(void* handle, const char* name, Function& slot) {
  slot = reinterpret_cast<Function>(dlsym(handle, name));
  return slot != nullptr;
}

// The library's functions from an opened copy; false when one it needs is missing.
bool FindFunctions(void* handle, Library& l) {
  // The &= does not short-circuit, so a miss does not stop the later lookups, and each slot ends
  // up with its pointer or null.
  bool all = true;
  all &= Find(handle, "libra_instance_abi_version", l.instance_abi_version);
  all &= Find(handle, "libra_preset_create", l.preset_create);
  all &= Find(handle, "libra_preset_free", l.preset_free);
  all &= Find(handle, "libra_gl_filter_chain_create", l.gl_filter_chain_create);
  all &= Find(handle, "libra_gl_filter_chain_frame", l.gl_filter_chain_frame);
  all &= Find(handle, "libra_gl_filter_chain_free", l.gl_filter_chain_free);
  all &= Find(handle, "libra_error_write", l.error_write);
  all &= Find(handle, "libra_error_free_string", l.error_free_string);
  all &= Find(handle, "libra_error_free", l.error_free);
  // This result stays out of all: a copy lacking the function is still accepted, with a null slot
  // that callers have to check.
  Find(handle, "libra_gl_filter_chain_set_param", l.gl_filter_chain_set_param);
  return all;
}

Loaded LoadOnce() {
  Loaded loaded;
  std::vector<std::string> candidates;
  const std::string base = recomp::sdl::BasePath();
  if (!base.empty()) {
    candidates.push_back(base + kFileName);
    candidates.push_back(base + "../lib/" + kFileName);
  }
  // With no slash in the name, dlopen searches the system's library path.
  candidates.push_back(kFileName);
  std::string firstError;
  for (const std::string& candidate : candidates) {
    // RTLD_NOW makes unresolved symbols fail here, where the next candidate can still be tried,
    // rather than at a first call in mid-frame.
    void* handle = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      const char* why = dlerror();
      // Keeps the reason of the first place tried, which later failures would otherwise overwrite.
      if (firstError.empty()) firstError = why ? why : "not found";
      continue;
    }
    // The first copy that opens decides: a later one of another version is never mixed in.
    Library library{};
    // The order of the two tests matters: the version function is called only once its pointer is
    // known to be there.
    if (FindFunctions(handle, library) && library.instance_abi_version() == kAbiVersion) {
      // The handle stays open on this path, because the copied pointers lead into the mapped
      // library.
      loaded.library = library;
      loaded.usable = true;
      return loaded;
    }
    dlclose(handle);
    loaded.error = std::string(kFileName) + " is not the version the game was made for (or has no OpenGL)";
    return loaded;
  }
  loaded.error = std::string("no ") + kFileName + " beside the game (" + firstError + ")";
  return loaded;
}

}  // namespace

const Library* Load(std::string& error) {
  static std::once_flag once;
  static Loaded loaded;
  // Both statics outlive the call, so the returned pointer stays valid between calls and a failure
  // repeats the same error text.
  std::call_once(once, [] { loaded = LoadOnce(); });
  error = loaded.error;
  return loaded.usable ? &loaded.library : nullptr;
}

std::string ErrorText(const Library& library, Error error) {
  if (!error) return {};
  char* text = nullptr;
  std::string message;
  // The text is copied out before the library's string, and then the error itself, are freed.
  if (library.error_write(error, &text) == 0 && text && *text) message = text;
  if (text) library.error_free_string(&text);
  library.error_free(&error);
  return message.empty() ? std::string("librashader failed") : message;
}

}  // namespace port::presets
