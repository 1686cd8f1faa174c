// The install half of the updater: download with progress, verification, unpacking, the swap of
// the changed files with its undo, and the start of the new version.
#include "launcher/update/updater_install.h"

#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <set>

#include "shared/service/child_program.h"
#include "shared/service/http_client.h"
#include "launcher/update/manifest.h"
#include "launcher/update/updater.h"
#include "launcher/update/zip_reader.h"
#include "shared/i18n/i18n.h"

extern char** environ;

namespace launcher {

namespace fs = std::filesystem;

namespace {

bool IsRegularFile(const fs::path& path) {
  std::error_code ignored;
  return fs::symlink_status(path, ignored).type() == fs::file_type::regular;
}

// Moves whatever stands at `path` into the old folder; true also when nothing stands there.
bool MoveAside(const fs::path& path, InstallJournal& journal) {
  std::error_code error;
  if (!fs::exists(fs::symlink_status(path, error))) return true;
  const fs::path old = journal.old_folder / std::to_string(journal.next_old++);
  fs::rename(path, old, error);
  if (error) return false;
  journal.moved.emplace_back(path, old);
  return true;
}

}  // namespace

bool no_link_on_the_way(const fs::path& base, const fs::path& relative) {
  fs::path at = base;
  for (const fs::path& piece : relative) {
    at /= piece;
    std::error_code error;
    const fs::file_status status = fs::symlink_status(at, error);
    if (status.type() == fs::file_type::symlink) return false;
    if (!fs::exists(status)) return true;
  }
  return true;
}

bool roll_back(const InstallJournal& journal) {
  bool all = true;
  for (const fs::path& placed : journal.placed) {
    std::error_code error;
    fs::remove(placed, error);
    all = all && !error;
  }
  for (auto pair = journal.moved.rbegin(); pair != journal.moved.rend(); ++pair) {
    std::error_code error;
    fs::rename(pair->second, pair->first, error);
    all = all && !error;
  }
  return all;
}

std::string install_failure_message(const std::string& reason, bool restored) {
  const std::string translated = recomp::i18n::Tr(reason.c_str());
  if (restored) return recomp::i18n::TrFormat("Couldn't update: {} Nothing was changed.", {translated});
  return recomp::i18n::TrFormat(
      "Couldn't update: {} Some of the launcher's files could not be put back: download the new version from the "
      "releases page.",
      {translated});
}

int unpack_archive(const fs::path& archive, const fs::path& into) {
#if defined(__APPLE__)
  if (::access("/usr/bin/ditto", X_OK) == 0)
    return run_program("/usr/bin/ditto", {"-x", "-k", archive.string(), into.string()}, nullptr);
#endif
  return unzip_into(archive, into);
}

void Updater::install() {
  const State state = status().state;
  if (state == State::available || state == State::ready) run(&Updater::install_work);
}

void Updater::install_work() {
  {
    const std::lock_guard<std::mutex> lock(mutex);
    status_.progress = 0;
  }
  set(State::installing, recomp::i18n::TrLater("Downloading…"));
  do_install();
}

int Updater::download(const std::string& address, const fs::path& destination, uint64_t total) {
  std::mutex stop_mutex;
  std::condition_variable stop_signal;
  bool running = true;
  std::thread progress([&] {
    std::unique_lock<std::mutex> stop_lock(stop_mutex);
    while (running) {
      std::error_code error;
      uint64_t downloaded = fs::file_size(destination, error);
      if (error) downloaded = 0;
      std::string message = recomp::i18n::TrFormat("Downloading {} of {}…", {size_text(downloaded), size_text(total)});
      {
        const std::lock_guard<std::mutex> lock(mutex);
        status_.progress = total ? std::min(1.0, double(downloaded) / double(total)) : 0.0;
        status_.state = State::installing;
        status_.message = std::move(message);
        status_.format.clear();
        status_.values.clear();
      }
      if (changed) changed();
      // Woken early only to stop, so two reports are never closer than the interval.
      stop_signal.wait_for(stop_lock, std::chrono::milliseconds(250), [&] { return !running; });
    }
  });

  const int code =
      address_allowed(address) ? run_program(curl_program(), download_arguments(address, destination), nullptr) : kAddressRefused;
  {
    const std::lock_guard<std::mutex> lock(stop_mutex);
    running = false;
  }
  stop_signal.notify_all();
  progress.join();
  return code;
}

void Updater::install_failed(const std::string& reason, bool restored) {
  std::error_code ignored;
  fs::remove_all(root / ".update", ignored);
  set_message(State::failed, install_failure_message(reason, restored));
}

void Updater::do_install() {
  const fs::path staging = root / ".update";
  std::error_code ignored;
  fs::remove_all(staging, ignored);
  InstallJournal journal;
  journal.old_folder = staging / "old";
  std::error_code error;
  fs::create_directories(journal.old_folder, error);
  if (error || fs::symlink_status(journal.old_folder, ignored).type() != fs::file_type::directory) {
    set(State::failed,
        recomp::i18n::TrLater("Couldn't update: the launcher can't write to its folder ({}). Move it to a folder of "
                              "your own, or download the new version from the releases page."),
        {{root.string()}});
    return;
  }

  const fs::path archive = staging / manifest->archive;
  if (const int code = download(archive_url, archive, manifest->archive_size)) {
    install_failed(failure_reason(code) + ".");
    return;
  }
  if (!IsRegularFile(archive) || fs::file_size(archive, ignored) != manifest->archive_size ||
      sha256_of_file(archive) != manifest->archive_sha256) {
    install_failed("the download was not what the release says it is.");
    return;
  }

  set(State::installing, recomp::i18n::TrLater("Unpacking…"));
  const fs::path unpacked = staging / "new";
  fs::create_directory(unpacked, ignored);
  if (const int code = unpack_archive(archive, unpacked)) {
    install_failed("the download could not be unpacked (" + std::to_string(code) + ").");
    return;
  }
  fs::remove(archive, ignored);

  // Only plain files reached through plain folders are taken: a link in the archive is never
  // installed, nor followed to read or move something outside the staging folder.
  const fs::path top = unpacked / manifest->top;
  for (const size_t index : changes) {
    const Manifest::File& file = manifest->files[index];
    const fs::path fresh = top / file.path;
    const bool fits = no_link_on_the_way(unpacked, fs::path(manifest->top) / file.path) && IsRegularFile(fresh) &&
                      fs::file_size(fresh, ignored) == file.size && sha256_of_file(fresh) == file.sha256;
    if (!fits) {
      install_failed(file.path + " was not what the release says it is.");
      return;
    }
  }

  set(State::installing, recomp::i18n::TrLater("Putting the new files in place…"));
  for (const size_t index : changes) {
    const Manifest::File& file = manifest->files[index];
    const fs::path destination = root / file.path;
    // A link where a file or its folders stand would make the swap write somewhere else.
    if (!no_link_on_the_way(root, file.path)) {
      install_failed(file.path + " couldn't be moved aside.", roll_back(journal));
      return;
    }
    fs::create_directories(destination.parent_path(), ignored);
    if (!MoveAside(destination, journal)) {
      install_failed(file.path + " couldn't be moved aside.", roll_back(journal));
      return;
    }
    fs::rename(top / file.path, destination, error);
    if (error) {
      install_failed(file.path + " couldn't be put in place.", roll_back(journal));
      return;
    }
    journal.placed.push_back(destination);
    fs::permissions(destination, file.executable ? fs::perms(0755) : fs::perms(0644), fs::perm_options::replace,
                    ignored);
  }

  // Files the new version no longer ships go, unless the player changed them.
  std::set<std::string> shipped;
  for (const Manifest::File& file : manifest->files) shipped.insert(file.path);
  for (const Manifest::File& file : installed_manifest->files) {
    if (shipped.count(file.path)) continue;
    const fs::path path = root / file.path;
    if (no_link_on_the_way(root, file.path) && IsRegularFile(path) && sha256_of_file(path) == file.sha256)
      MoveAside(path, journal);
  }

  fs::remove_all(staging, ignored);
  {
    const std::lock_guard<std::mutex> lock(mutex);
    status_.progress = 1;
  }
  set(State::relaunching, recomp::i18n::TrLater("Starting the new version…"));
}

bool Updater::relaunch(const std::vector<std::string>& arguments) const {
  const std::string program = (folder / launcher_name).string();
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 2);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  return ::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) == 0;
}

}  // namespace launcher
