// The updater's walk over the release list, given an arbitrary list and an arbitrary manifest as
// local files (the HTTP client reads them by "file://" address, as for a local copy of the list):
// every "@" in the list stands for the scratch folder's address, so releases can name the manifest.
// The check must end in a settled state with a message, and read files only.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "launcher/update/updater.h"
#include "tests/support/fuzz_scratch.h"
#include "tests/support/fuzz_seeds.h"

namespace fs = std::filesystem;
using launcher::Updater;

namespace {

void Require(bool held, const char* rule) {
  if (held) return;
  std::fprintf(stderr, "fuzz_release_list: broken: %s\n", rule);
  __builtin_trap();
}

size_t FilesIn(const fs::path& folder) {
  std::error_code ec;
  size_t n = 0;
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) ++n;
  return n;
}

}  // namespace

std::vector<std::vector<uint8_t>> FuzzSeeds() {
  const std::string list =
      "[{\"tag_name\":\"v1.2.0\",\"draft\":false,\"prerelease\":false,\"html_url\":\"https://example.org/r\","
      "\"assets\":[{\"name\":\"update-macos.txt\",\"browser_download_url\":\"@manifest.txt\"}]},"
      "{\"tag_name\":\"0.4.0\",\"assets\":[{\"name\":\"update-macos.txt\",\"browser_download_url\":\"@manifest.txt\"}]},"
      "{\"tag_name\":\"9.9.9\",\"draft\":true,\"assets\":[]}]";
  const std::string manifest = "recomp-update 2\nversion 1.2.0\narchive kestrune.zip " + std::string(64, 'a') +
                               " 1000\nfile " + std::string(64, 'b') + " 3 1 x kestrune-launcher\n";
  std::string seed = list + '\0' + manifest;
  return {std::vector<uint8_t>(seed.begin(), seed.end())};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fs::path scratch = FuzzScratch("release-list");
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\0');
  std::string list = input.substr(0, split);
  const std::string manifest = split == std::string::npos ? std::string() : input.substr(split + 1);
  const std::string address = "file://" + scratch.string() + "/";
  for (size_t at = list.find('@'); at != std::string::npos; at = list.find('@', at + address.size()))
    list.replace(at, 1, address);
  const fs::path root = scratch / "launcher";
  std::error_code ec;
  fs::remove_all(root, ec);
  fs::create_directories(root);
  std::ofstream(root / "kestrune-launcher") << "old";
  std::ofstream(scratch / "releases.json", std::ios::binary) << list;
  std::ofstream(scratch / "manifest.txt", std::ios::binary) << manifest;
  ::setenv("RECOMP_UPDATE_RELEASES", (address + "releases.json").c_str(), 1);

  const size_t before = FilesIn(root);
  {
    Updater updater(root, "kestrune-launcher", "0.4.0", "owner/kestrune", nullptr);
    updater.check();
    while (updater.busy()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const Updater::Status status = updater.status();
    using State = Updater::State;
    Require(status.state == State::up_to_date || status.state == State::available ||
                status.state == State::cannot_update || status.state == State::failed,
            "a check ends settled");
    Require(!status.message.empty(), "a check ends with a message");
  }
  Require(FilesIn(root) == before, "a check writes nothing in the launcher's folder");
  return 0;
}
