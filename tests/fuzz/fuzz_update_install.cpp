// The updater's install step on a scratch folder: an archive of arbitrary bytes unpacked over a
// folder where links (to a folder outside, to /dev/zero) may already stand, the link check on every
// name it holds, then the swap of the unpacked files into a launcher folder and its roll-back. Nothing
// may be written outside the folder unpacked into, and a roll-back must leave the folder as it was.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "launcher/update/updater_install.h"
#include "launcher/update/zip_reader.h"
#include "tests/support/fuzz_scratch.h"
#include "tests/support/fuzz_seeds.h"
#include "tests/support/zip_bytes.h"

namespace fs = std::filesystem;

namespace {

void Require(bool held, const char* rule) {
  if (held) return;
  std::fprintf(stderr, "fuzz_update_install: broken: %s\n", rule);
  __builtin_trap();
}

// Every entry below root, links as links, with a regular file's bytes.
std::map<std::string, std::string> Tree(const fs::path& root) {
  std::map<std::string, std::string> tree;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(root, fs::directory_options::none, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().lexically_relative(root).generic_string();
    const fs::file_status status = it->symlink_status(ec);
    if (fs::is_symlink(status)) {
      tree[name] = "link to " + fs::read_symlink(it->path(), ec).string();
    } else if (fs::is_regular_file(status)) {
      std::ifstream in(it->path(), std::ios::binary);
      tree[name] = std::string(std::istreambuf_iterator<char>(in), {});
    } else {
      tree[name] = "folder";
    }
  }
  return tree;
}

}  // namespace

std::vector<std::vector<uint8_t>> FuzzSeeds() {
  const std::vector<ZipBytesFile> plain = {{"kestrune-launcher", "new program"}, {"shaders/", ""},
                                           {"shaders/a.slangp", "shader = a.slang"}};
  const std::vector<ZipBytesFile> through = {{"out/escaped.txt", "written through a link"},
                                             {"zero/x", "into a device"}, {"kestrune-launcher", "v2"}};
  std::vector<std::vector<uint8_t>> seeds;
  for (uint8_t links : {0, 1, 2, 3}) {
    for (const auto* files : {&plain, &through}) {
      std::vector<uint8_t> seed = {links};
      const std::vector<uint8_t> zip = ZipBytes(*files, links & 1);
      seed.insert(seed.end(), zip.begin(), zip.end());
      seeds.push_back(seed);
    }
  }
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const fs::path scratch = FuzzScratch("update-install");
  std::error_code ec;
  fs::remove_all(scratch / "work", ec);
  const fs::path work = scratch / "work", into = work / "staging" / "new", outside = work / "outside";
  const fs::path launcher = work / "launcher", old = work / "staging" / "old";
  fs::create_directories(into);
  fs::create_directories(outside);
  fs::create_directories(old);
  fs::create_directories(launcher / "shaders");
  std::ofstream(launcher / "kestrune-launcher") << "old program";
  std::ofstream(launcher / "shaders" / "a.slangp") << "old shader";
  // Links the archive's names may try to write through.
  if (data[0] & 1) fs::create_directory_symlink(outside, into / "out", ec);
  if (data[0] & 2) fs::create_symlink("/dev/zero", into / "zero", ec);
  if (data[0] & 4) fs::create_directory_symlink(outside, into / "shaders", ec);
  {
    std::ofstream archive(work / "update.zip", std::ios::binary);
    archive.write(reinterpret_cast<const char*>(data + 1), std::streamsize(size - 1));
  }
  const std::map<std::string, std::string> launcherBefore = Tree(launcher);

  const int unpacked = launcher::unzip_into(work / "update.zip", into);
  Require(fs::is_empty(outside, ec), "nothing is written through a link out of the folder");
  Require(fs::is_character_file("/dev/zero", ec), "the device stays a device");
  if (unpacked != 0) return 0;

  // The swap as an install makes it: each unpacked file moves the launcher's own aside, then takes
  // its place; then everything is rolled back.
  launcher::InstallJournal journal;
  journal.old_folder = old;
  for (const auto& [name, content] : Tree(into)) {
    if (content == "folder" || content.rfind("link to ", 0) == 0) continue;
    const fs::path relative(name);
    Require(launcher::no_link_on_the_way(into, relative), "every unpacked file lies below no link");
    if (!launcher::no_link_on_the_way(launcher, relative)) continue;
    const fs::path target = launcher / relative;
    if (fs::exists(fs::symlink_status(target, ec))) {
      if (!fs::is_regular_file(fs::symlink_status(target, ec))) continue;
      const fs::path aside = old / std::to_string(journal.next_old++);
      fs::rename(target, aside, ec);
      if (ec) continue;
      journal.moved.emplace_back(target, aside);
    }
    fs::create_directories(target.parent_path(), ec);
    fs::copy_file(into / relative, target, ec);
    if (!ec) journal.placed.push_back(target);
  }
  Require(launcher::roll_back(journal), "a roll-back succeeds");
  // Folders the swap made may stay behind, empty; every file is as it was.
  std::map<std::string, std::string> after = Tree(launcher);
  std::erase_if(after, [&](const auto& entry) { return entry.second == "folder" && !launcherBefore.count(entry.first); });
  Require(after == launcherBefore, "a roll-back leaves the launcher's files as they were");
  return 0;
}
