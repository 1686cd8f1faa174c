// Fetching the GL table by name.
#include "console/video/gl_api.h"

#include <SDL.h>

#include <cstring>

namespace nemrecomp::video {
namespace {

// Turns the function list into pairs of name and slot, and walks the pairs for both jobs. Load
// writes a pointer into every slot and then checks the required names against the same pairs,
// while GpuDeviceFunctions keeps only the names. Since both come from one list, a function added
// there is fetched and required with no change here.
struct Entry {
  const char* name;
  void** slot;
};

std::vector<Entry> Entries(GlApi& api) {
  std::vector<Entry> entries;
// The cast gives slots of different function types one type, so a single loop can fill them;
// GetError becomes the name glGetError with the address of api.GetError. The slots point into api,
// so the pairs are of use only while it lives.
#define NEMRECOMP_GL_ENTRY(ret, name, params) entries.push_back({"gl" #name, reinterpret_cast<void**>(&api.name)});
  NEMRECOMP_GL_FUNCTIONS(NEMRECOMP_GL_ENTRY)
#undef NEMRECOMP_GL_ENTRY
  return entries;
}

}  // namespace

std::vector<std::string> Load(GlApi& api, const std::vector<std::string>& required) {
  const std::vector<Entry> entries = Entries(api);
  // The lookup goes through SDL, so a GL context has to be current before Load is called.
  for (const Entry& e : entries) *e.slot = SDL_GL_GetProcAddress(e.name);
  std::vector<std::string> missing;
  for (const std::string& name : required) {
    // Stays false both for a name that is not in the table and for one whose slot came back null.
    bool found = false;
    for (const Entry& e : entries)
      if (name == e.name) found = *e.slot != nullptr;
    if (!found) missing.push_back(name);
  }
  return missing;
}

const std::vector<std::string>& GpuDeviceFunctions() {
  static const std::vector<std::string> names = [] {
    // A throwaway table, needed only because Entries wants slots to point at. Nothing is fetched
    // into it, so this needs no context.
    GlApi api;
    std::vector<std::string> all;
    for (const Entry& e : Entries(api))
      if (std::strcmp(e.name, "glDebugMessageCallback") != 0) all.push_back(e.name);
    return all;
  }();
  return names;
}

}  // namespace nemrecomp::video
