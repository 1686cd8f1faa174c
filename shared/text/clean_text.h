// Texts that come from elsewhere (a peer, the online service, a settings file) made fit to show:
// cut to a length without splitting a UTF-8 character, and rid of what must never reach a screen or
// a log.
#pragma once

#include <cstddef>
#include <string>

namespace recomp {

// The text in at most `bytes` bytes, cut before a UTF-8 character that would not fit whole.
std::string CutToCharacters(const std::string& text, size_t bytes);

// Which bytes a cleaned text keeps.
enum class Kept {
  // 32..126, then spaces trimmed at both ends: a peer's chat line, name or stop reason, which the
  // game program draws in a font of ASCII alone.
  kPrintableAscii,
  // Every whole UTF-8 character but the control characters (U+0000..U+001F, U+007F..U+009F); a
  // byte that begins no well-formed character becomes U+FFFD. For every text from outside that the
  // launcher shows or the game program logs: the service's messages, names, titles and versions,
  // a peer's name, the release feed's texts, a disc's names.
  kAllButControls,
};

// The kept bytes of `text`, at most `limit` of them and never cut inside a UTF-8 character.
std::string CleanText(const std::string& text, size_t limit, Kept kept = Kept::kPrintableAscii);

}  // namespace recomp
