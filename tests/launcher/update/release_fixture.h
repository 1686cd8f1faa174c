// A launcher folder and a release to update it from, for the updater's tests: files, manifests and
// the releases list written into a scratch folder of the test's own, the environment set for the
// test and put back afterwards, and a watcher that follows the updater's status changes.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "launcher/update/sha256.h"
#include "launcher/update/updater.h"

namespace update_test {

namespace fs = std::filesystem;
using launcher::Updater;

inline std::string Digest(const std::string& bytes) {
  launcher::Sha256 hash;
  hash.update(bytes.data(), bytes.size());
  return launcher::Sha256::hex(hash.finish());
}

inline void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

inline std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A fresh folder named after the running test, removed when the test ends.
class Scratch {
 public:
  Scratch() {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    path_ = fs::path(testing::TempDir()) /
            ("update-" + std::string(info->test_suite_name()) + "-" + info->name() + "-" + std::to_string(::getpid()));
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~Scratch() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Sets (or removes) one environment variable for a test and puts the old value back afterwards.
class Variable {
 public:
  Variable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~Variable() {
    if (old_)
      ::setenv(name_.c_str(), old_->c_str(), 1);
    else
      ::unsetenv(name_.c_str());
  }

 private:
  std::string name_;
  std::optional<std::string> old_;
};

struct ListedFile {
  std::string path;
  std::string bytes;
  bool executable = false;
};

// A format 2 manifest's text; archive fields are left out when `archive` is empty.
inline std::string ManifestText(const std::string& version, const std::vector<ListedFile>& files,
                                const std::string& archive = "", const std::string& archive_digest = "",
                                uint64_t archive_size = 0, const std::string& top = "kestrune") {
  std::string text = "recomp-update 2\nversion " + version + "\n";
  if (!archive.empty())
    text += "archive " + archive_digest + " " + std::to_string(archive_size) + " " + archive + "\ntop " + top + "\n";
  for (const ListedFile& f : files)
    text += "file " + Digest(f.bytes) + " " + std::to_string(f.bytes.size()) + (f.executable ? " x " : " - ") +
            f.path + "\n";
  return text;
}

struct Release {
  std::string tag;
  std::string manifest_address;  // empty: the release has no update asset
  bool draft = false;
  bool prerelease = false;
  std::string asset_name = "update-linux.txt";
};

inline std::string ReleasesJson(const std::vector<Release>& releases) {
  std::string json = "[";
  for (const Release& r : releases) {
    if (json.size() > 1) json += ",";
    json += "{\"tag_name\":\"" + r.tag + "\",\"draft\":" + (r.draft ? "true" : "false") +
            ",\"prerelease\":" + (r.prerelease ? "true" : "false") + ",\"html_url\":\"https://example.org/r/" + r.tag +
            "\",\"assets\":[{\"name\":\"notes.txt\",\"browser_download_url\":\"https://example.org/notes.txt\"}";
    if (!r.manifest_address.empty())
      json += ",{\"name\":\"" + r.asset_name + "\",\"browser_download_url\":\"" + r.manifest_address + "\"}";
    json += "]}";
  }
  return json + "]";
}

// Collects every status the updater reports, with the time it was reported, and waits for its work.
class Watcher {
 public:
  struct Seen {
    std::chrono::steady_clock::time_point at;
    Updater::Status status;
  };

  std::function<void()> callback() {
    return [this] {
      Seen seen{std::chrono::steady_clock::now(), updater_ ? updater_->status() : Updater::Status()};
      const std::lock_guard<std::mutex> lock(mutex_);
      seen_.push_back(std::move(seen));
      signal_.notify_all();
    };
  }
  // Called before the updater starts any work.
  void watch(const Updater& updater) { updater_ = &updater; }

  // True once the updater's work has ended (within a minute).
  bool wait_until_idle() {
    std::unique_lock<std::mutex> lock(mutex_);
    return signal_.wait_for(lock, std::chrono::seconds(60), [&] { return !updater_->busy(); });
  }
  std::vector<Seen> seen() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return seen_;
  }

 private:
  const Updater* updater_ = nullptr;
  std::mutex mutex_;
  std::condition_variable signal_;
  std::vector<Seen> seen_;
};

// Runs one check (and, when asked, the install after it) and returns the final status.
inline Updater::Status CheckOnce(Updater& updater, Watcher& watcher) {
  updater.check();
  EXPECT_TRUE(watcher.wait_until_idle());
  return updater.status();
}

}  // namespace update_test
