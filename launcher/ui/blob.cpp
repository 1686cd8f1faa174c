/*
 * Gives out views of data linked into the program image, each bounded by a start and an end
 * symbol. The views own nothing and hold for the whole run, so callers must not free them.
 */
#include "launcher/ui/blob.h"

extern "C" {
// The end symbols serve only for their addresses; nothing is read through them.
extern const uint8_t kestrune_embedded_font_regular[], kestrune_embedded_font_regular_end[];
extern const uint8_t kestrune_embedded_font_semibold[], kestrune_embedded_font_semibold_end[];
extern const uint8_t kestrune_embedded_flags[], kestrune_embedded_flags_end[];
extern const uint8_t kestrune_embedded_icon[], kestrune_embedded_icon_end[];
}

namespace {

// end is one past the last byte, so the difference is the size.
Blob between(const uint8_t* start, const uint8_t* end) {
  return Blob{start, static_cast<size_t>(end - start)};
}

}  // namespace

Blob blob(std::string_view name) {
  if (name == "font_regular") return between(kestrune_embedded_font_regular, kestrune_embedded_font_regular_end);
  if (name == "font_semibold") return between(kestrune_embedded_font_semibold, kestrune_embedded_font_semibold_end);
  if (name == "flags") return between(kestrune_embedded_flags, kestrune_embedded_flags_end);
  return Blob{};
}

std::string source_revision() { return ""; }

namespace launcher {

std::span<const uint8_t> icon_png() {
  return {kestrune_embedded_icon, static_cast<size_t>(kestrune_embedded_icon_end - kestrune_embedded_icon)};
}

}  // namespace launcher
