#include "launcher/update/updater.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "shared/service/child_program.h"
#include "shared/service/environment.h"
#include "shared/service/http_client.h"
#include "launcher/update/client_address.h"
#include "launcher/update/json.h"
#include "launcher/update/manifest.h"
#include "shared/i18n/i18n.h"
#include "shared/text/clean_text.h"

namespace launcher {

namespace fs = std::filesystem;

namespace {

// What the update card has room for: a version beside its title, and a message of a few lines.
constexpr size_t kLongestShownVersion = 32;
constexpr size_t kLongestShownMessage = 1024;

// The check runs on a worker: the variable is read through the environment's lock.
bool LocalReleases() { return variable("RECOMP_UPDATE_RELEASES").has_value(); }

// The client may speak only HTTPS (and read local files while a local releases list is in use),
// also after a redirect; the address follows "--globoff --url" so that neither a pattern nor an
// option can hide in it.
void AppendAddress(std::vector<std::string>& words, const std::string& address) {
  words.insert(words.end(), {"--proto", LocalReleases() ? "=https,file" : "=https", "--proto-redir", "=https",
                             "--globoff", "--url", address});
}

const std::string& TextOf(const Json& value) {
  return value.kind == Json::string ? value.text : Json::kNone().text;
}

}  // namespace

Updater::Updater(fs::path folder_in, std::string launcher_name_in, std::string version_in, std::string repository_in,
                 std::function<void()> changed_in, std::string releases_base_in)
    : folder(std::move(folder_in)),
      launcher_name(std::move(launcher_name_in)),
      version(std::move(version_in)),
      repository(std::move(repository_in)),
      releases_base(std::move(releases_base_in)),
      changed(std::move(changed_in)),
      manifest(std::make_unique<Manifest>()),
      installed_manifest(std::make_unique<Manifest>()) {
  if (folder.filename().empty()) folder = folder.parent_path();
  root = folder;
  if (folder.filename() == "MacOS" && folder.parent_path().filename() == "Contents")
    root = folder.parent_path().parent_path();
  std::error_code ignored;
  const fs::path staging = root / ".update";
  if (fs::symlink_status(staging, ignored).type() == fs::file_type::directory) fs::remove_all(staging, ignored);
}

Updater::~Updater() {
  if (worker.joinable()) worker.join();
}

Updater::Status Updater::status() const {
  const std::lock_guard<std::mutex> lock(mutex);
  return status_;
}

void Updater::check() { run(&Updater::check_work); }

void Updater::set(State state, const char* format, std::vector<Value> values) {
  // A value may be a release's name from the releases list, which anyone who can publish there
  // writes: it is kept cleaned and cut, and so is the message it fills.
  std::vector<std::string> english;
  for (Value& value : values) {
    value.text = recomp::CleanText(value.text, kLongestShownMessage, recomp::Kept::kAllButControls);
    english.push_back(value.text);
  }
  {
    const std::lock_guard<std::mutex> lock(mutex);
    status_.state = state;
    status_.format = format ? format : "";
    status_.message = recomp::CleanText(recomp::FormatText(status_.format, english), kLongestShownMessage,
                                        recomp::Kept::kAllButControls);
    status_.values = std::move(values);
  }
  if (changed) changed();
}

void Updater::set_message(State state, std::string message) {
  {
    const std::lock_guard<std::mutex> lock(mutex);
    status_.state = state;
    // The message may carry a release's name from the releases list, which anyone who can publish
    // there writes.
    status_.message = recomp::CleanText(message, kLongestShownMessage, recomp::Kept::kAllButControls);
    status_.format.clear();
    status_.values.clear();
  }
  if (changed) changed();
}

std::string Updater::shown_message(const Status& status) {
  if (status.format.empty()) return recomp::i18n::tr_string(status.message);
  std::vector<std::string> shown;
  for (const Value& value : status.values) shown.push_back(value.words ? recomp::i18n::tr_string(value.text) : value.text);
  std::string out;
  recomp::i18n::tr_format(out, status.format.c_str(), shown.data(), shown.size());
  return recomp::CleanText(out, kLongestShownMessage, recomp::Kept::kAllButControls);
}

void Updater::run(void (Updater::*work)()) {
  if (busy_.exchange(true)) return;
  if (worker.joinable()) worker.join();
  worker = std::thread([this, work] {
    (this->*work)();
    busy_.store(false);
    if (changed) changed();
  });
}

bool Updater::address_allowed(const std::string& address) {
  return client_address_allowed(address, LocalReleases());
}

std::vector<std::string> Updater::fetch_arguments(const std::string& address) {
  std::vector<std::string> words = {"-fsSL", "--connect-timeout", "15", "--max-time", "60", "-H",
                                    "Accept: application/vnd.github+json", "-A", "recomp-launcher"};
  AppendAddress(words, address);
  return words;
}

std::vector<std::string> Updater::download_arguments(const std::string& address, const fs::path& destination) {
  std::vector<std::string> words = {"-fsSL", "--connect-timeout", "15", "--speed-limit", "1024", "--speed-time", "60",
                                    "--retry", "2", "-A", "recomp-launcher", "-o", destination.string()};
  AppendAddress(words, address);
  return words;
}

int Updater::fetch_text(const std::string& address, std::string& body) {
  body.clear();
  if (!address_allowed(address)) return kAddressRefused;
  return run_program(curl_program(), fetch_arguments(address), &body);
}

std::string Updater::failure_reason(int code) {
  switch (code) {
    case -1:
      return recomp::i18n::TrLater("curl, which downloads the update, could not be started");
    case 6:
    case 7:
      return recomp::i18n::TrLater("no connection to the internet (or to GitHub)");
    case kAddressRefused:
      return recomp::i18n::TrLater("the launcher does not fetch from that address");
    case 22:
      return recomp::i18n::TrLater("the file was not found on the server");
    case 28:
      return recomp::i18n::TrLater("the connection timed out");
    default:
      return "the download failed (curl " + std::to_string(code) + ")";
  }
}

std::string Updater::size_text(uint64_t bytes) {
  char text[48];
  if (bytes > 999999)
    std::snprintf(text, sizeof text, "%.1f MB", double(bytes) / 1000000.0);
  else
    std::snprintf(text, sizeof text, "%" PRIu64 " KB", (bytes + 999) / 1000);
  return text;
}

void Updater::check_work() {
  set(State::checking, recomp::i18n::TrLater("Checking for a new version…"));
  do_check();
}

void Updater::do_check() {
  const std::string asset = "update-" + platform() + ".txt";
  std::string releases_address;
  if (const auto local = variable("RECOMP_UPDATE_RELEASES"); local && !local->empty())
    releases_address = *local;
  else
    releases_address = releases_base + "/repos/" + repository + "/releases?per_page=30";

  std::string body;
  if (const int code = fetch_text(releases_address, body)) {
    set(State::failed, recomp::i18n::TrLater("Couldn't check for a new version: {}."), {{failure_reason(code), true}});
    return;
  }
  Json releases;
  if (!parse_json(body, releases) || releases.kind != Json::array) {
    set(State::failed, recomp::i18n::TrLater("Couldn't check for a new version: GitHub's answer could not be read."));
    return;
  }

  const bool consider_prereleases = version.find('-') != std::string::npos;
  const Json* best = nullptr;
  std::string best_version, best_manifest, running_manifest;
  for (const Json& release : releases.items) {
    if (const Json& draft = release["draft"]; draft.kind == Json::boolean && draft.flag) continue;
    std::string manifest_address;
    for (const Json& item : release["assets"].items)
      if (const Json& name = item["name"]; name.kind == Json::string && name.text == asset)
        manifest_address = TextOf(item["browser_download_url"]);
    if (manifest_address.empty()) continue;
    std::string tag = TextOf(release["tag_name"]);
    if (!tag.empty() && (tag.front() == 'v' || tag.front() == 'V')) tag.erase(0, 1);
    if (compare_versions(tag, version) == 0) running_manifest = manifest_address;
    const Json& prerelease = release["prerelease"];
    const bool is_prerelease = prerelease.kind == Json::boolean && prerelease.flag;
    if ((consider_prereleases || !is_prerelease) && (!best || compare_versions(tag, best_version) == 1)) {
      best = &release;
      best_version = tag;
      best_manifest = manifest_address;
    }
  }
  if (!best || compare_versions(best_version, version) != 1) {
    set(State::up_to_date, recomp::i18n::TrLater("This is the newest version."));
    return;
  }
  {
    const std::lock_guard<std::mutex> lock(mutex);
    status_.version = recomp::CleanText(best_version, kLongestShownVersion, recomp::Kept::kAllButControls);
    status_.page = TextOf((*best)["html_url"]);
  }

  if (const int code = fetch_text(best_manifest, body)) {
    set(State::failed, recomp::i18n::TrLater("Version {} is out, but its list of files couldn't be downloaded: {}."),
        {{best_version}, {failure_reason(code), true}});
    return;
  }
  if (!parse_manifest(body, *manifest) || manifest->archive.empty() ||
      compare_versions(manifest->version, best_version) != 0) {
    set(State::failed, recomp::i18n::TrLater("Version {} is out, but its list of files could not be read."),
        {{best_version}});
    return;
  }
  archive_url = best_manifest.substr(0, best_manifest.rfind('/') + 1) + manifest->archive;

  *installed_manifest = Manifest();
  if (!running_manifest.empty() && fetch_text(running_manifest, body) == 0) parse_manifest(body, *installed_manifest);

  std::error_code error;
  const fs::path program = fs::weakly_canonical(folder / launcher_name, error);
  const fs::path resolved_root = error ? fs::path() : fs::weakly_canonical(root, error);
  const std::string relative = error ? std::string() : program.lexically_relative(resolved_root).generic_string();
  bool listed = false;
  for (const Manifest::File& file : manifest->files) listed = listed || (!relative.empty() && file.path == relative);
  if (!listed) {
    set(State::cannot_update,
        recomp::i18n::TrLater("This copy ({}) is not one from a release's download, so it can't update itself: "
                              "download the new version from the releases page."),
        {{version}});
    return;
  }

  changes.clear();
  for (size_t i = 0; i < manifest->files.size(); ++i) {
    const Manifest::File& file = manifest->files[i];
    const fs::path path = root / file.path;
    std::error_code ignored;
    const bool same = fs::is_regular_file(path, ignored) && fs::file_size(path, ignored) == file.size &&
                      sha256_of_file(path) == file.sha256;
    if (!same) changes.push_back(i);
  }
  const std::string size = size_text(manifest->archive_size);
  if (changes.size() == 1)
    set(State::available, recomp::i18n::TrLater("You have {}. The download is {}; 1 file changes."), {{version}, {size}});
  else
    set(State::available, recomp::i18n::TrLater("You have {}. The download is {}; {} files change."),
        {{version}, {size}, {std::to_string(changes.size())}});
}

}  // namespace launcher
