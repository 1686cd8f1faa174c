/*
 * Decides whether a chosen file is the disc the game needs, and looks for the Japanese disc near
 * it. check_disc goes from cheap tests to dear ones: the file opens, its extension is known, a cue
 * sheet's track exists, then the header is read and passed to judge_header. A refusal ends the
 * check at once; a usable disc goes on to judge_neighbour, which rewords the message by what
 * find_extra_disc reports. Messages are kept in English with their format and values, and
 * shown_check_message translates them when they are displayed.
 */
#include "launcher/library/disc_check.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

#include "shared/disc/disc_image.h"
#include "shared/text/clean_text.h"
#include "shared/i18n/i18n.h"

namespace launcher {
namespace fs = std::filesystem;

namespace {

// Exactly 16 characters, the closing blank included, because read_header compares 16 raw bytes
// without trimming.
constexpr char kHardware[] = "KAVO KAVONEMBRA ";
// Written without padding, since header_field trims the field before the comparison: "VR-30418" is
// 8 characters in a 10-byte field.
constexpr char kUsaProduct[] = "VR-30418";
constexpr char kUsaVersion[] = "V1.004";
constexpr char kJapanProduct[] = "TD-5207";

// The header of a Nembra disc image, or nothing when the image does not open, the sector is not
// there or it is another console's disc.
std::optional<std::array<uint8_t, kHeaderBytes>> read_header(const std::string& path) {
  port::DiscImage image;
  if (!image.Open(path)) return std::nullopt;
  // Room for the 2048 bytes of user data in one sector, of which the first 256 are kept as the
  // header.
  std::array<uint8_t, 2048> sector{};
  if (!image.ReadUserData(kHeaderSector, sector.data())) return std::nullopt;
  if (std::memcmp(sector.data(), kHardware, 16) != 0) return std::nullopt;
  std::array<uint8_t, kHeaderBytes> header{};
  std::memcpy(header.data(), sector.data(), kHeaderBytes);
  return header;
}

// The error_code overload makes a missing or unreachable path answer false instead of throwing.
bool is_regular(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

// Expects the form lower_extension returns: lower case, with the dot. A .bin track is not listed,
// so a disc in that form is found through its cue sheet.
bool is_disc_extension(const std::string& ext) { return ext == ".cue" || ext == ".iso" || ext == ".chd"; }

}  // namespace

std::string lower_extension(const std::string& path) {
  const std::string name = fs::path(path).filename().string();
  const size_t dot = name.rfind('.');
  // A dot at position 0 begins a hidden file's name, so ".cue" has no extension, while
  // "Game.v2.CHD" gives ".chd".
  if (dot == std::string::npos || dot == 0) return {};
  std::string ext = name.substr(dot);
  for (char& c : ext) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  return ext;
}

// The caller keeps offset + length within the 256 header bytes; nothing is checked here. Trimming
// stops at the last byte that is neither NUL nor blank, so leading blanks and inner NULs stay:
// "TD-5207" followed by three blanks becomes "TD-5207".
std::string header_field(const std::array<uint8_t, kHeaderBytes>& header, size_t offset, size_t length) {
  std::string text(reinterpret_cast<const char*>(header.data()) + offset, length);
  while (!text.empty() && (text.back() == '\0' || text.back() == ' ')) text.pop_back();
  return text;
}

namespace {

// A header field as a message shows it: the disc is whoever made it, and may hold any bytes there.
std::string shown_field(const std::array<uint8_t, kHeaderBytes>& header, size_t offset, size_t length) {
  return recomp::CleanText(header_field(header, offset, length), 3 * length, recomp::Kept::kAllButControls);
}

// The values come by copy because judge_neighbour passes check.values itself: the copy exists
// before the member is replaced. The English message is filled from the stored format and values,
// so the three always agree.
void set_message(FileCheck& check, const char* format, std::vector<std::string> values) {
  check.format = format;
  check.values = std::move(values);
  check.message = recomp::FormatText(check.format, check.values);
}

}  // namespace

std::string shown_check_message(const FileCheck& check) {
  // Refusals set directly in check_disc have no format; their whole message is the text to look
  // up.
  if (check.format.empty()) return recomp::i18n::tr_string(check.message);
  std::string out;
  return recomp::i18n::tr_format(out, check.format.c_str(), check.values.data(), check.values.size());
}

namespace {

// What the check says of a usable disc, with whether Kestrune (Japan) lies beside it: whole
// sentences, so that each language words them its own way.
void judge_neighbour(FileCheck& check, bool beside) {
  if (check.state == 0) {
    set_message(check,
                beside ? recomp::i18n::TrLater("Kestrune (USA), verified. Kestrune (Japan) found beside it.")
                       : recomp::i18n::TrLater("Kestrune (USA), verified. (Kestrune (Japan) isn't beside it: what "
                                               "the game takes from that disc is left out.)"),
                {});
    return;
  }
  // The new format has one {} like the one it replaces, so the version that judge_header stored is
  // carried over unchanged.
  set_message(check,
              beside ? recomp::i18n::TrLater("Kestrune, but another release ({}) than the known one: parts of it "
                                             "will run slower. Kestrune (Japan) found beside it.")
                     : recomp::i18n::TrLater("Kestrune, but another release ({}) than the known one: parts of it "
                                             "will run slower. (Kestrune (Japan) isn't beside it: what the game "
                                             "takes from that disc is left out.)"),
              check.values);
}

}  // namespace

// Fields are taken at fixed places: product at 32 (10 bytes), version at 42 (6 bytes), and the
// name shown for a foreign disc at 96 (112 bytes). A FileCheck starts with state 2, so a branch
// that leaves the state alone refuses the disc.
FileCheck judge_header(const std::array<uint8_t, kHeaderBytes>& header) {
  FileCheck check;
  const std::string product = header_field(header, 32, 10);
  if (product == kUsaProduct) {
    const std::string version = header_field(header, 42, 6);
    if (version == kUsaVersion) {
      check.state = 0;
      set_message(check, recomp::i18n::TrLater("Kestrune (USA), verified."), {});
    } else {
      check.state = 1;
      set_message(check,
                  recomp::i18n::TrLater("Kestrune, but another release ({}) than the known one: parts of it will "
                                        "run slower."),
                  {shown_field(header, 42, 6)});
    }
  } else if (product == kJapanProduct) {
    // The state stays 2: the Japanese disc is refused as the main disc, although find_extra_disc
    // looks for this same product code.
    set_message(check,
                recomp::i18n::TrLater("This is Kestrune (Japan). Choose Kestrune (USA) here, and keep this one in "
                                      "the same folder (or a folder in it): the game takes what it needs from it."),
                {});
  } else {
    set_message(check, recomp::i18n::TrLater("This disc is a different game ({}), not Kestrune."),
                {shown_field(header, 96, 112)});
  }
  return check;
}

std::string cue_track_name(std::string_view text) {
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    if (line.find("FILE") != std::string_view::npos) {
      const size_t first = line.find('"');
      const size_t last = line.rfind('"');
      // One lone quote gives last == first and the line is passed over. For FILE "Track 01.bin"
      // BINARY the quotes are at 5 and 18, so 12 characters from position 6 are returned.
      if (first != std::string_view::npos && last > first) return std::string(line.substr(first + 1, last - first - 1));
    }
    // Must leave before the next step: npos + 1 wraps to 0, which would remove nothing and repeat
    // the last line forever.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return {};
}

FileCheck check_disc(const std::string& path) {
  FileCheck check;
  {
    // The inner block closes this stream before the disc reader opens the file. The is_regular
    // test is needed as well, because on some systems a folder can be opened as a stream.
    std::ifstream probe(path, std::ios::binary);
    if (!is_regular(path) || !probe) {
      check.message = recomp::i18n::TrLater("The file can't be opened.");
      return check;
    }
  }
  const std::string ext = lower_extension(path);
  if (ext == ".cue") {
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses round the first iterator keep this from being parsed as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string track = cue_track_name(text);
    // The track name is taken relative to the sheet's own folder, not the working directory. The
    // first name found stands for the whole set; later FILE lines are not looked at.
    if (track.empty() || !is_regular(fs::path(path).parent_path() / track)) {
      check.message = recomp::i18n::TrLater("The .cue file's tracks (.bin files) aren't next to it.");
      return check;
    }
  } else if (ext == ".ccd" || ext == ".mds") {
    check.message = recomp::i18n::TrLater(
        "This kind of disc image can't be read yet. Use a .chd, a .cue file with its .bin files, or an .iso.");
    return check;
  } else if (ext != ".iso" && ext != ".chd") {
    check.message = recomp::i18n::TrLater("This isn't a disc image. Choose the .chd or .cue file (or an .iso).");
    return check;
  }
  const auto header = read_header(path);
  if (!header) {
    check.message = recomp::i18n::TrLater("This isn't a Kavo Nembra disc.");
    return check;
  }
  check = judge_header(*header);
  // A refused disc returns before the neighbour search, which may have to open many images.
  if (check.state == 2) return check;
  judge_neighbour(check, !find_extra_disc(path).empty());
  return check;
}

std::string find_extra_disc(const std::string& disc) {
  if (disc.empty()) return {};
  // A bare name such as "game.chd" has an empty parent path, which can't be listed, so "." stands
  // in for it.
  const fs::path top = fs::path(disc).parent_path().empty() ? fs::path(".") : fs::path(disc).parent_path();
  // The disc's own folder comes first, so an image there wins over one in a subfolder.
  std::vector<fs::path> folders{top};
  std::error_code ec;
  for (fs::directory_iterator it(top, ec), end; !ec && it != end; it.increment(ec)) {
    // A separate error code per entry: sharing ec would let one entry of unknown type end the
    // listing.
    std::error_code type_ec;
    if (it->is_directory(type_ec)) folders.push_back(it->path());
  }
  for (const fs::path& folder : folders) {
    std::vector<fs::path> images;
    std::error_code list_ec;
    for (fs::directory_iterator it(folder, list_ec), end; !list_ec && it != end; it.increment(list_ec)) {
      std::error_code type_ec;
      if (it->is_regular_file(type_ec) && is_disc_extension(lower_extension(it->path().string()))) {
        images.push_back(it->path());
      }
    }
    // Directory order is unspecified; sorting makes the choice within a folder the same from run
    // to run.
    std::sort(images.begin(), images.end());
    for (const fs::path& image : images) {
      const auto header = read_header(image.string());
      // The product code alone decides, so the Japanese disc's version doesn't matter. The given
      // disc is not left out of the candidates, but when check_disc calls, its product is already
      // known to be the USA one.
      if (header && header_field(*header, 32, 10) == kJapanProduct) return image.string();
    }
  }
  return {};
}

}  // namespace launcher
