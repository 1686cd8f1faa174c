/*
 * Finds, decodes and caches the picture a library tile shows, and answers which game or version a
 * folded tile stands for. For each tile the cover, the title screen, a kept picture and the
 * screenshots are tried in turn, and the winner becomes a texture, with a blurred copy where the
 * picture is drawn over one. The choices come from the settings, read through LibraryOrder, while
 * LibraryPictures keeps one cached entry per game id. An entry is looked up on disk again only
 * after a pause or after look_again, and its textures are remade only when the outcome of the
 * search differs. The entry owns its textures, so callers only borrow the pointer they get.
 */
#include "launcher/library/tiles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <utility>

#include "launcher/library/library_pictures.h"
#include "launcher/library/covers.h"
#include "shared/sdl/compat.h"
#include "shared/system/outside_file.h"

namespace launcher {
namespace fs = std::filesystem;

namespace {

// A picture file larger than this is no tile picture; reading it whole would only cost memory.
constexpr std::uintmax_t kLargestPictureFile = 64u << 20;
// A tile looks for its picture again after this long, so new screenshots show up on their own.
constexpr uint64_t kLookAgainMs = 5000;

// The error_code overload keeps the filesystem from throwing: a path that can't be examined simply
// counts as no file.
bool regular(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

// Unlike regular, this is true for a folder as well.
bool present(const fs::path& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

// A missing file gives empty text without a message, as an absent "side-art.txt" is ordinary;
// other failures are printed. The move is spelled out because returning a member by name would
// copy the bytes.
std::string file_text(const fs::path& path, std::uintmax_t most) {
  recomp::OutsideFile file = recomp::ReadOutsideFile(path, {static_cast<size_t>(most)});
  if (!file.ok() && !file.missing()) std::fprintf(stderr, "library: %s\n", file.error.c_str());
  return std::move(file.bytes);
}

uint32_t channel(uint32_t pixel, int shift) { return (pixel >> shift) & 0xffu; }

// The average of four pixels, channel by channel: a halving with linear filtering.
uint32_t average(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  uint32_t out = 0;
  // Each byte is summed on its own so that no channel carries into the next. Adding 2 before
  // dividing rounds to nearest: 1, 2, 2 and 2 sum to 7, and (7 + 2) / 4 gives 2.
  for (int shift = 0; shift < 32; shift += 8) {
    const uint32_t sum = channel(a, shift) + channel(b, shift) + channel(c, shift) + channel(d, shift);
    out |= ((sum + 2) / 4) << shift;
  }
  return out;
}

// Each output pixel averages a two by two block. An odd side loses its last line, as 5 becomes 2
// and only columns 0 to 3 are read. A side of 1 stays 1, where the clamp in at reads the same line
// twice. The input must hold at least one pixel.
Pixels halved(const Pixels& in) {
  Pixels out;
  out.width = std::max(1, in.width / 2);
  out.height = std::max(1, in.height / 2);
  out.rgba.resize(static_cast<size_t>(out.width) * out.height);
  auto at = [&](int x, int y) {
    x = std::min(x, in.width - 1);
    y = std::min(y, in.height - 1);
    return in.rgba[static_cast<size_t>(y) * in.width + x];
  };
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      out.rgba[static_cast<size_t>(y) * out.width + x] =
          average(at(2 * x, 2 * y), at(2 * x + 1, 2 * y), at(2 * x, 2 * y + 1), at(2 * x + 1, 2 * y + 1));
    }
  }
  return out;
}

// Bilinear scaling to any size. The input must not be empty, since clamp needs an upper bound of
// at least 0.
Pixels stretched(const Pixels& in, int width, int height) {
  Pixels out;
  out.width = width;
  out.height = height;
  out.rgba.resize(static_cast<size_t>(width) * height);
  auto at = [&](int x, int y) {
    x = std::clamp(x, 0, in.width - 1);
    y = std::clamp(y, 0, in.height - 1);
    return in.rgba[static_cast<size_t>(y) * in.width + x];
  };
  for (int y = 0; y < height; ++y) {
    // The half pixels line up pixel centres rather than corners. From 15 to 240 columns, column 0
    // maps to 0.5 * 15 / 240 - 0.5, about -0.47. Its floor is -1, not the 0 a plain cast would
    // give, and at clamps both neighbours to column 0, so the edge keeps its colour.
    const float sy = (static_cast<float>(y) + 0.5f) * static_cast<float>(in.height) / static_cast<float>(height) - 0.5f;
    const int y0 = static_cast<int>(std::floor(sy));
    const float fy = sy - static_cast<float>(y0);
    for (int x = 0; x < width; ++x) {
      const float sx = (static_cast<float>(x) + 0.5f) * static_cast<float>(in.width) / static_cast<float>(width) - 0.5f;
      const int x0 = static_cast<int>(std::floor(sx));
      const float fx = sx - static_cast<float>(x0);
      const uint32_t p00 = at(x0, y0), p10 = at(x0 + 1, y0), p01 = at(x0, y0 + 1), p11 = at(x0 + 1, y0 + 1);
      uint32_t pixel = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        const float top = static_cast<float>(channel(p00, shift)) * (1 - fx) + static_cast<float>(channel(p10, shift)) * fx;
        const float bottom = static_cast<float>(channel(p01, shift)) * (1 - fx) + static_cast<float>(channel(p11, shift)) * fx;
        const float v = top * (1 - fy) + bottom * fy;
        // Rounded and held to one byte before the shift, so that a value can't spill into the next
        // channel.
        pixel |= static_cast<uint32_t>(std::clamp(std::lround(v), 0L, 255L)) << shift;
      }
      out.rgba[static_cast<size_t>(y) * width + x] = pixel;
    }
  }
  return out;
}

// Gives null for an empty picture, a missing renderer or a failed creation; otherwise the caller
// owns the texture.
SDL_Texture* texture_of(SDL_Renderer* renderer, const Pixels& picture, SDL_ScaleMode mode) {
  if (!renderer || picture.width <= 0 || picture.height <= 0) return nullptr;
  // ABGR8888 names a packed value with red in its lowest byte, which on a little-endian machine is
  // the red, green, blue, alpha byte order that Pixels keeps.
  SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC,
                                           picture.width, picture.height);
  if (!texture) return nullptr;
  SDL_UpdateTexture(texture, nullptr, picture.rgba.data(), picture.width * 4);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  recomp::sdl::SetTextureScaleMode(texture, mode);
  return texture;
}

// The PNG file's pixels; empty when it is no picture the decoder takes.
Pixels read_png(const fs::path& path) {
  Pixels out;
  const std::string bytes = file_text(path, kLargestPictureFile);
  if (bytes.empty()) return out;
  SDL_Surface* surface = recomp::sdl::LoadPng(bytes.data(), bytes.size());
  if (!surface) return out;
  out.width = surface->w;
  out.height = surface->h;
  out.rgba.resize(static_cast<size_t>(out.width) * out.height);
  // Rows are copied one at a time because a surface's pitch may be larger than its width times
  // four.
  for (int y = 0; y < out.height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) +
                                                        static_cast<size_t>(y) * static_cast<size_t>(surface->pitch));
    std::copy(row, row + out.width, out.rgba.begin() + static_cast<long>(y) * out.width);
  }
  SDL_FreeSurface(surface);
  return out;
}

}  // namespace

// The members' initializers have already set both textures to null, so the assignment has nothing
// to destroy here.
TilePicture::TilePicture(TilePicture&& other) noexcept { *this = std::move(other); }

TilePicture& TilePicture::operator=(TilePicture&& other) noexcept {
  if (this == &other) return *this;
  // The entry's own textures go first, or overwriting the pointers would leak them. The exchanges
  // then leave the source with null, so its destructor can't destroy what now belongs here.
  drop_textures();
  texture = std::exchange(other.texture, nullptr);
  blurred = std::exchange(other.blurred, nullptr);
  width = other.width;
  height = other.height;
  path = std::move(other.path);
  written = other.written;
  title = other.title;
  blur = other.blur;
  cover = other.cover;
  wide = other.wide;
  looked = other.looked;
  return *this;
}

TilePicture::~TilePicture() { drop_textures(); }

// The pointers return to null, so calling this again, as the destructor does after a reload, does
// nothing.
void TilePicture::drop_textures() {
  if (texture) SDL_DestroyTexture(texture);
  if (blurred) SDL_DestroyTexture(blurred);
  texture = blurred = nullptr;
}

// Lines are split at white space, so only a name without spaces can match. A matching line with an
// unusable number is passed over and the search goes on.
double side_art_factor(const std::string& text, const std::string& name) {
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string file, number;
    if (!(words >> file >> number) || file != name) continue;
    char* end = nullptr;
    const double factor = std::strtod(number.c_str(), &end);
    // The whole word must be a number: "1.2x" leaves end at the "x" and is refused, as are
    // infinities and NaN.
    if (end == number.c_str() || *end != '\0' || !std::isfinite(factor)) continue;
    if (factor > 0.2 && factor < 5) return factor;
  }
  return 1.0;
}

// A size that doesn't agree with the pixel count gives an empty picture, from which texture_of
// makes no texture. As an example, 1920 by 1080 is halved seven times, by way of 240 by 135 and 30
// by 16, to 15 by 8.
Pixels blurred_copy(const Pixels& picture) {
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.rgba.size() != static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height)) {
    return {};
  }
  Pixels small = picture;
  while (small.width >= 17 || small.height >= 17) small = halved(small);
  return stretched(small, 240, 140);
}

void newer_picture(const fs::path& candidate, fs::path& best, fs::file_time_type& best_time) {
  std::error_code ec;
  if (!fs::is_regular_file(candidate, ec)) return;
  // The file can vanish between the two calls; it is then skipped and best stays as it was.
  const fs::file_time_type written = fs::last_write_time(candidate, ec);
  if (ec) return;
  // Files with equal times keep the earlier candidate, so the order of calls decides a tie.
  if (best.empty() || best_time < written) {
    best = candidate;
    best_time = written;
  }
}

// Versions are folded unless the setting is exactly "1"; a missing setting folds them.
bool LibraryOrder::fold_versions() const { return settings_.ini.get("games", "versions_as_tiles") != "1"; }

// The result follows the library's own order, which matters because tile_choice falls back to its
// first entry.
std::vector<size_t> LibraryOrder::mods_in_library(size_t game) const {
  std::vector<size_t> out;
  if (game >= settings_.slots.size()) return out;
  const std::string& id = settings_.slots[game]->id;
  for (size_t g : order) {
    // The id's test first: it rules out nearly every game before the search for its base.
    if (g < settings_.slots.size() && settings_.slots[g]->base_id == id && mod_base(g) == static_cast<long>(game) && shown(g)) {
      out.push_back(g);
    }
  }
  return out;
}

size_t LibraryOrder::tile_choice(size_t game) const {
  if (game >= settings_.slots.size()) return game;
  return tile_choice(game, mods_in_library(game));
}

// The version picked by a search comes first, then the stored one, then the game itself if shown,
// then its first shown mod. A choice naming a version that is no longer listed is passed over.
// With nothing shown the game's own index comes back. The mods must be valid slot indexes, as
// mods_in_library gives them.
size_t LibraryOrder::tile_choice(size_t game, const std::vector<size_t>& mods) const {
  if (game >= settings_.slots.size()) return game;
  const bool game_shown = shown(game);
  auto version_match = [&](const std::string& id) -> long {
    // The base game can be chosen by id only while it is shown itself; otherwise only its mods can
    // match.
    if (id == settings_.slots[game]->id && game_shown) return static_cast<long>(game);
    for (size_t m : mods) {
      if (settings_.slots[m]->id == id) return static_cast<long>(m);
    }
    return -1;
  };
  const auto searched = search_choices.find(settings_.slots[game]->id);
  if (searched != search_choices.end()) {
    const long found = version_match(searched->second);
    if (found != -1) return static_cast<size_t>(found);
  }
  const std::string stored = settings_.ini.get("games", "version." + settings_.slots[game]->id);
  if (!stored.empty()) {
    const long found = version_match(stored);
    if (found != -1) return static_cast<size_t>(found);
  }
  if (game_shown || mods.empty()) return game;
  return mods.front();
}

// A stored setting wins even when it is empty; the library's default counts only when no setting
// exists.
std::string LibraryOrder::pictures_choice() const {
  if (settings_.ini.has("games", "pictures")) return settings_.ini.get("games", "pictures");
  return settings_.library() ? settings_.library()->default_pictures : std::string();
}

bool LibraryOrder::title_pictures() const { return settings_.library() && !settings_.library()->title_screen.empty() && pictures_choice() == "title"; }

// Settings count covers from 1 and the code from 0: "3" gives 2. Missing text, words, "1" and
// numbers from 1048576 up all give 0, the first cover.
int LibraryOrder::cover_choice(const std::string& id) const {
  const std::string value = settings_.ini.get("covers", id);
  const long number = std::strtol(value.c_str(), nullptr, 10);
  return number > 1 && number < 1 << 20 ? static_cast<int>(number - 1) : 0;
}

// Gives the highest downloaded cover's position plus one, not the number of files: with covers 0
// and 2 on disk the result is 3. A cover of the player's own leaves nothing to choose.
int LibraryPictures::covers_to_choose(const Slot& slot) const {
  if (!library_ || listing_.pictures_choice() != "cover" || slot.covers.empty()) return 0;
  const fs::path covers = covers_folder(data_home_);
  if (own_cover(covers, slot.id)) return 0;
  int count = 0;
  const std::vector<std::string> names = cover_names(slot.covers);
  for (size_t n = 0; n < names.size(); ++n) {
    if (regular(downloaded_cover(covers, slot.id, static_cast<int>(n)))) count = static_cast<int>(n) + 1;
  }
  return count;
}

// Zero means never looked, so the next tile_picture call searches the disk at once; the textures
// stay until that search finds a difference.
void LibraryPictures::look_again() {
  for (auto& [id, picture] : tile_pictures) picture.looked = 0;
}

// The texture belongs to the cache and may be destroyed by a later call for the same game, so
// callers should not keep it.
SDL_Texture* LibraryPictures::tile_picture(size_t game, int& width, int& height) {
  width = height = 0;
  const auto& slots = settings_.slots;
  if (game >= slots.size()) return nullptr;
  const Slot& slot = *slots[game];
  TilePicture& entry = tile_pictures[slot.id];
  const uint64_t now = ticks_ ? ticks_() : 0;
  if (entry.looked != 0 && now - entry.looked <= kLookAgainMs) {
    width = entry.width;
    height = entry.height;
    return entry.texture;
  }
  // A clock reading of 0 is stored as 1, since 0 would mean the tile was never looked at.
  entry.looked = now == 0 ? 1 : now;

  fs::path best;
  fs::file_time_type best_time{};
  bool cover = false, title = false;
  double factor = 1.0;
  const std::string choice = listing_.pictures_choice();
  const Library* library = library_;
  if (library && choice == "cover") {
    const fs::path covers = covers_folder(data_home_);
    newer_picture(find_cover(covers, slot.id, listing_.cover_choice(slot.id)), best, best_time);
    const long base = listing_.mod_base(game);
    // A mod without a cover borrows its base game's, using the cover chosen for the base.
    if (best.empty() && base != -1) {
      const std::string& base_id = slots[static_cast<size_t>(base)]->id;
      newer_picture(find_cover(covers, base_id, listing_.cover_choice(base_id)), best, best_time);
    }
    cover = !best.empty();
  }
  // In cover mode the title screen stands in for a missing cover. The copy under "saves" is
  // preferred whatever its age, because the second place is tried only when the first gives
  // nothing.
  if (best.empty() && library && !library->title_screen.empty() && (choice == "title" || (choice == "cover" && !cover))) {
    newer_picture(slot.folder / "saves" / library->title_screen, best, best_time);
    if (best.empty()) newer_picture(slot.folder / library->title_screen, best, best_time);
    if (!best.empty()) {
      title = true;
      factor = side_art_factor(file_text(best.parent_path() / "side-art.txt", 1u << 20), best.filename().string());
    }
  }
  if (best.empty()) {
    const fs::path kept = slot.folder / "saves" / "picture.png";
    // Presence decides here, not age: a picture under "saves" hides the one in the game's folder
    // even when that is newer.
    if (present(kept)) {
      newer_picture(kept, best, best_time);
    } else if (present(slot.folder / "picture.png")) {
      newer_picture(slot.folder / "picture.png", best, best_time);
    }
  }
  if (best.empty()) {
    // Both folders share one best, so the newest screenshot of the two wins. A folder that can't
    // be opened sets ec, which ends its loop before the first step.
    for (const fs::path& folder : {slot.folder / "saves" / "screenshots", slot.folder / "screenshots"}) {
      std::error_code ec;
      for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() == ".png") newer_picture(it->path(), best, best_time);
      }
    }
  }
  // Anything standing in for a missing cover gets a blurred copy too, not only title screens.
  const bool blur = title || (library && choice == "cover" && !cover);

  // Blur and cover are compared as well as the file, because the same file needs other textures
  // when the picture setting changes.
  if (best != entry.path || best_time != entry.written || blur != entry.blur || cover != entry.cover) {
    entry.drop_textures();
    entry.path = best;
    entry.written = best_time;
    entry.title = title;
    entry.cover = cover;
    entry.blur = blur;
    entry.wide = false;
    SDL_Renderer* renderer = window_ ? SDL_GetRenderer(window_) : nullptr;
    const Pixels picture = best.empty() || !renderer ? Pixels{} : read_png(best);
    if (picture.width > 0) {
      // Covers are smoothed when scaled; game pictures use nearest sampling, which keeps their
      // pixels sharp.
      entry.texture = texture_of(renderer, picture, cover ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
      if (entry.texture) {
        // Only the layout width is stretched, not the pixels: 256 pixels at a factor of 1.5 are
        // laid out 384 wide.
        entry.width = std::max(1, static_cast<int>(std::lround(factor * picture.width)));
        entry.height = picture.height;
        // Wide means a width over 0.8 of the height, tested in whole numbers: 600 by 900 compares
        // 6000 with 7200 and is not wide, while 800 by 1000 is equal and is not either.
        entry.wide = cover && 10 * static_cast<int64_t>(picture.width) > 8 * static_cast<int64_t>(picture.height);
        if (blur || entry.wide) entry.blurred = texture_of(renderer, blurred_copy(picture), SDL_ScaleModeLinear);
      }
    }
  }
  width = entry.width;
  height = entry.height;
  return entry.texture;
}

}  // namespace launcher
