// Cover pictures of a library's games: where the player's own and the downloaded ones lie, which
// one a tile shows, the cover source's addresses, the download of one picture through the HTTP
// client program, the worker that runs a list of downloads, and the covers folder's games.txt.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace launcher {

class GameSettings;
class LibraryOrder;
class LibraryPictures;

// "covers" in the data folder.
std::filesystem::path covers_folder(const std::filesystem::path& data_folder);
// The picture of a game's cover name by index (from 0): "downloaded/ID.png" for the first,
// "downloaded/ID-N.png" (N = index + 1) for the others.
std::filesystem::path downloaded_cover(const std::filesystem::path& covers, const std::string& id, int index);
// Whether the player's own "ID.png" is a regular file in the covers folder.
bool own_cover(const std::filesystem::path& covers, const std::string& id);
// The own cover, else the chosen downloaded one, else the first downloaded one; empty when none.
std::filesystem::path find_cover(const std::filesystem::path& covers, const std::string& id, int chosen);
// Every cover file of a game: the own cover alone, else the downloaded ones that exist, starting
// at start and wrapping round.
std::vector<std::filesystem::path> game_covers(const std::filesystem::path& covers, const std::string& id, int start,
                                               int count);

// The names a game's cover text gives, split at "||", trimmed of spaces and tabs, empty ones dropped.
std::vector<std::string> cover_names(const std::string& text);
// The address of a name's picture: a full address keeps its folder and gets its file part encoded;
// a plain name is encoded below the source.
std::string cover_url(const std::string& source, const std::string& name);

// What one download does with one picture.
enum CoverResult { cover_kept = 0, cover_missing = 1, cover_failed = 2 };
// Fetches address into target through a ".part" file that never stays behind; message says why
// on a missing or failed picture (untranslated).
int download_cover(const std::string& address, const std::filesystem::path& target, std::string& message);
// The HTTP client's arguments for one picture: redirects stay on the address's own scheme and the
// body may not pass 16 MiB.
std::vector<std::string> cover_download_arguments(const std::string& address, const std::filesystem::path& part);

// One picture to fetch.
struct CoverJob {
  std::filesystem::path target;
  std::string address;
};

// The worker's body: runs the jobs in order until they end, a stop is asked or the App closes,
// counting into the pictures' cover counters; leaves why it stopped in their covers status.
void run_cover_jobs(LibraryPictures& pictures, const std::vector<CoverJob>& jobs);

// The text of the covers folder's games.txt: the games with an id of their own, in the launcher's order.
std::string covers_list(const LibraryOrder& listing, const GameSettings& settings);

}  // namespace launcher
