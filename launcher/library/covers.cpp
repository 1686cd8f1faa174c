/*
 * Finds, names and downloads the cover pictures of a library's games. Lookups prefer the player's
 * own file to downloaded ones and never touch the network. A download goes through the curl
 * program into a ".part" file, which takes its final name only after the status and the PNG
 * signature have been checked. run_cover_jobs runs such downloads in order and reports through
 * atomic counters and a status text guarded by a mutex.
 */
#include "launcher/library/covers.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "launcher/app/app.h"
#include "shared/service/child_program.h"
#include "shared/service/http_client.h"
#include "shared/service/percent_encoding.h"

namespace fs = std::filesystem;

namespace launcher {
namespace {

constexpr const char* kPngSignature = "\x89PNG\r\n\x1a\n";
// A cover is a picture of a few hundred kilobytes; a source that sends more is not sending one.
constexpr const char* kMostBytes = "16777216";

// The error_code form makes a missing or unreachable path simply false instead of throwing.
bool regular_file(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

bool full_address(const std::string& name) {
  return name.starts_with("https://") || name.starts_with("http://") || name.starts_with("file://");
}

// The scheme a download and its redirects keep to, in the client's "=scheme" form.
std::string own_scheme(const std::string& address) {
  const size_t colon = address.find("://");
  return colon == std::string::npos ? std::string("=https") : "=" + address.substr(0, colon);
}

// Looks at the first eight bytes only; a shorter or unreadable file is not a PNG.
bool is_png(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  char head[8] = {};
  if (!in.read(head, sizeof head)) return false;
  return std::memcmp(head, kPngSignature, sizeof head) == 0;
}

}  // namespace

fs::path covers_folder(const fs::path& data_folder) { return data_folder / "covers"; }

// Zero and negative indexes both mean the first picture; index 1 gives "ID-2.png".
fs::path downloaded_cover(const fs::path& covers, const std::string& id, int index) {
  const std::string name = index <= 0 ? id + ".png" : id + "-" + std::to_string(index + 1) + ".png";
  return covers / "downloaded" / name;
}

bool own_cover(const fs::path& covers, const std::string& id) { return regular_file(covers / (id + ".png")); }

// A chosen picture that isn't on disk falls back to the first one before giving up.
fs::path find_cover(const fs::path& covers, const std::string& id, int chosen) {
  if (own_cover(covers, id)) return covers / (id + ".png");
  const fs::path picked = downloaded_cover(covers, id, chosen);
  if (regular_file(picked)) return picked;
  const fs::path first = downloaded_cover(covers, id, 0);
  return regular_file(first) ? first : fs::path();
}

std::vector<fs::path> game_covers(const fs::path& covers, const std::string& id, int start, int count) {
  if (own_cover(covers, id)) return {covers / (id + ".png")};
  std::vector<fs::path> out;
  // A start outside the range counts as 0. With start 2 and count 4 the order is 2, 3, 0, 1; with
  // count 0 the loop never runs, so there is no division by zero.
  const int from = start >= 1 && start <= count - 1 ? start : 0;
  for (int k = 0; k < count; ++k) {
    const fs::path path = downloaded_cover(covers, id, (from + k) % count);
    if (regular_file(path)) out.push_back(path);
  }
  return out;
}

std::vector<std::string> cover_names(const std::string& text) {
  std::vector<std::string> names;
  size_t at = 0;
  // The equals sign covers text that ends in "||", where at lands on the size and the last piece
  // is empty.
  while (at <= text.size()) {
    const size_t bars = text.find("||", at);
    const size_t end = bars == std::string::npos ? text.size() : bars;
    const size_t first = text.find_first_not_of(" \t", at);
    // For a blank piece the search runs on to the next bars or beyond, so a hit at or after end
    // means there is no name: "A || || B" gives A and B.
    if (first != std::string::npos && first < end) {
      const size_t last = text.find_last_not_of(" \t", end - 1);
      names.push_back(text.substr(first, last - first + 1));
    }
    if (bars == std::string::npos) break;
    at = bars + 2;
  }
  return names;
}

std::string cover_url(const std::string& source, const std::string& name) {
  if (full_address(name)) {
    // There is always a slash to find, because full_address has seen the scheme's own.
    const size_t slash = name.rfind('/');
    const std::string head = name.substr(0, slash + 1);
    std::string file = name.substr(slash + 1);
    // Drops the ending so that it isn't doubled when added again: "A.png" stays "A.png".
    if (file.size() > 4 && file.compare(file.size() - 4, 4, ".png") == 0) file.resize(file.size() - 4);
    return head + percent_encoded(file) + ".png";
  }
  std::string out = source;
  if (!out.empty() && out.back() != '/') out += '/';
  return out + percent_encoded(name) + ".png";
}

std::vector<std::string> cover_download_arguments(const std::string& address, const fs::path& part) {
  const std::string scheme = own_scheme(address);
  // The body goes to the part file, so the status code written by -w is all that a successful run
  // prints. --globoff stops curl from reading brackets and braces in an address as patterns.
  return {"-sS", "-L", "--max-time", "60", "--proto", scheme, "--proto-redir", scheme, "--max-filesize", kMostBytes,
          "-o", part.string(), "-w", "%{http_code}", "--globoff", "--url", address};
}

int download_cover(const std::string& address, const fs::path& target, std::string& message) {
  std::error_code ec;
  fs::create_directories(target.parent_path(), ec);
  fs::path part = target;
  part += ".part";
  std::string output;
  const int status = run_program(curl_program(), cover_download_arguments(address, part), &output);
  int code = std::atoi(output.c_str());
  // curl reports 0 for a file address, which has no HTTP status, so a successful copy is counted
  // as 200.
  if (status == 0 && code == 0 && address.starts_with("file://")) code = 200;
  if (status != 0 || code != 200 || !is_png(part)) {
    fs::remove(part, ec);
    if (status != 0) {
      message = "no answer";
      return cover_failed;
    }
    if (code == 404) {
      message = "not there";
      return cover_missing;
    }
    if (code != 200) {
      message = "the answer was " + std::to_string(code);
      return cover_failed;
    }
    // Counted as missing, not failed, so one wrong picture doesn't end the whole run.
    message = "not a PNG";
    return cover_missing;
  }
  // The target appears under its final name only once it is complete and checked.
  fs::rename(part, target, ec);
  if (ec) {
    // The message is built first because the remove below overwrites ec.
    message = "it could not be kept: " + ec.message();
    fs::remove(part, ec);
    return cover_failed;
  }
  return cover_kept;
}

void run_cover_jobs(App& app, const std::vector<CoverJob>& jobs) {
  std::string failure;
  for (const CoverJob& job : jobs) {
    // Checked between pictures, so a download already under way finishes or times out first.
    if (app.stopping() || app.covers_stop.load()) break;
    std::string message;
    const int result = download_cover(job.address, job.target, message);
    // A failure ends the run, and its picture isn't added to covers_done; a missing picture is
    // counted and the run goes on.
    if (result == cover_failed) {
      failure = message;
      break;
    }
    (result == cover_kept ? app.covers_downloaded : app.covers_missing).fetch_add(1);
    app.covers_done.fetch_add(1);
  }
  {
    std::lock_guard<std::mutex> lock(app.files.result_mutex);
    // Empty after a normal end or a requested stop, which also clears an earlier run's failure.
    app.covers_status = failure;
  }
  // Comes last, so whoever sees the run as over finds its status already written.
  app.covers_running.store(false);
}

std::string covers_list(const App& app) {
  std::string text = "Each game's cover file. Shown with Filter & Sort > Pictures > Cover.\n\n";
  for (size_t index : app.listing.order) {
    // Passes over an entry of the order that no longer has a slot.
    if (index >= app.settings.slots.size()) continue;
    const App::Slot& slot = *app.settings.slots[index];
    if (slot.id.empty() || !slot.base_id.empty()) continue;
    text += slot.id + ".png  " + slot.title + "\n";
  }
  return text;
}

}  // namespace launcher
