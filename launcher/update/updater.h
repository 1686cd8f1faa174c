// The launcher's self-updater: it finds the newest release, says what an update would change, and
// on request downloads, verifies and installs it and starts the new version. All slow work runs on
// one worker thread; the interface reads a copy of the status.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace launcher {

class Updater {
 public:
  struct Manifest;

  enum class State : int {
    idle = 0,
    checking = 1,
    up_to_date = 2,
    available = 3,
    cannot_update = 4,
    installing = 5,
    relaunching = 6,
    failed = 7,
    ready = 8,  // installable like `available`; the updater itself never enters it
  };

  // A value put into a status text: a version or a size is shown as it is, words are translated.
  struct Value {
    std::string text;
    bool words = false;
  };

  struct Status {
    State state = State::idle;
    std::string version;   // the newest version found, kept once found
    std::string message;   // what to tell the player, in English with its values filled in
    std::string format;    // the message's English text with "{}" for each value
    std::vector<Value> values;
    std::string page;      // the newest release's web page
    std::string download;  // an address to fetch the new version by hand; left empty
    double progress = 0;   // 0 to 1 during an install
  };

  // `folder` is the running launcher's folder; `changed` (may be empty) is called after status
  // changes, from the updater's own threads. `releases_base` is where the releases interface lives.
  // A staging folder left behind by an interrupted install is removed here.
  Updater(std::filesystem::path folder, std::string launcher_name, std::string version, std::string repository,
          std::function<void()> changed, std::string releases_base = "https://api.github.com");
  // Waits for a running check or install to end.
  ~Updater();
  Updater(const Updater&) = delete;
  Updater& operator=(const Updater&) = delete;

  Status status() const;
  // The status's message in the current language, translated when shown so that it follows a
  // change of language at once.
  static std::string shown_message(const Status& status);
  bool busy() const { return busy_.load(); }
  // Both do nothing while a check or an install runs; `install` only acts on `available` or `ready`.
  void check();
  void install();
  // Starts the launcher program in `folder` with the given arguments, without waiting for it.
  bool relaunch(const std::vector<std::string>& arguments = {}) const;

  const std::filesystem::path& root_folder() const { return root; }

  // -1, 0 or 1 as `a` orders before, equal to or after `b`; every pair of texts has an order, with a
  // leading "v", missing parts and pre-release suffixes read the way release tags use them.
  static int compare_versions(std::string_view a, std::string_view b);

  // The SHA-256 of the file's bytes as 64 lowercase hexadecimal digits, streamed in 64 KiB blocks;
  // empty when the file cannot be opened or read, so it never matches a published digest.
  static std::string sha256_of_file(const std::filesystem::path& path);

  // Empties `manifest`, reads `text` into it and says whether it is an acceptable manifest; on false
  // the record keeps what the lines before the first bad one set.
  static bool parse_manifest(std::string_view text, Manifest& manifest);

  // The platform word of update assets and of the messages feed: the system this build runs on.
#if defined(__APPLE__)
  static std::string platform() { return "macos"; }
#else
  static std::string platform() { return "linux"; }
#endif

  // Whether an address may reach the HTTP client: the client's rule, with "file://" while
  // RECOMP_UPDATE_RELEASES exists.
  static bool address_allowed(const std::string& address);
  // The HTTP client's words for a text fetch and for a download; the address comes last.
  static std::vector<std::string> fetch_arguments(const std::string& address);
  static std::vector<std::string> download_arguments(const std::string& address,
                                                     const std::filesystem::path& destination);
  // The code fetch_text and the download give an address the client may not reach: no exit status
  // of the client, so the player reads that the address was refused rather than a server's answer.
  static constexpr int kAddressRefused = -2;
  // Fetches a text through the HTTP client; its exit status (kAddressRefused for a refused address,
  // -1 when it could not be run).
  static int fetch_text(const std::string& address, std::string& body);
  // The HTTP client's exit status in the player's words (English).
  static std::string failure_reason(int code);
  // "1.0 MB" above 999,999 bytes, else whole kilobytes rounded up ("1 KB").
  static std::string size_text(uint64_t bytes);

 private:
  // format is English with "{}" for each value (TrLater marks it for the translation check).
  void set(State state, const char* format, std::vector<Value> values = {});
  // A message already in the player's language.
  void set_message(State state, std::string message);
  void run(void (Updater::*work)());

  void check_work();
  void do_check();
  void install_work();
  void do_install();
  int download(const std::string& address, const std::filesystem::path& destination, uint64_t total);
  void install_failed(const std::string& reason, bool restored = true);

  std::filesystem::path folder;
  std::filesystem::path root;
  std::string launcher_name;
  std::string version;
  std::string repository;
  std::string releases_base;
  std::function<void()> changed;
  mutable std::mutex mutex;  // guards status_ only
  Status status_;
  std::thread worker;
  std::atomic<bool> busy_{false};
  // Written and read by the worker thread only.
  std::unique_ptr<Manifest> manifest;
  std::unique_ptr<Manifest> installed_manifest;
  std::string archive_url;
  std::vector<size_t> changes;  // indices into manifest->files that differ on disc
};

}  // namespace launcher
