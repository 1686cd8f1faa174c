// The install: archives unpacked by the launcher's zip reader, files verified and swapped into a
// launcher folder with their undo, files no longer shipped, the start of the new version, and the
// progress of a slow download.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <set>
#include <thread>

#include "launcher/update/updater.h"
#include "launcher/update/updater_install.h"
#include "launcher/update/zip_reader.h"
#include "tests/launcher/update/release_fixture.h"
#include "tests/support/https_file_server.h"
#include "tests/support/zip_fixture.h"

using namespace update_test;
using State = Updater::State;

namespace {

// The Unix mode of an archive entry, for make_zip.py.
std::string Entry(const std::string& name, const std::string& data, int mode = 0100644) {
  // Puts the entry under the archive's top folder, kestrune/, which the install leaves off. Name
  // and data go into the JSON unescaped, so they must hold no quotes or backslashes. The mode is
  // written in decimal: octal 0100644, a regular file, becomes 33188.
  return "{\"name\": \"kestrune/" + name + "\", \"data\": \"" + data + "\", \"mode\": " + std::to_string(mode) + "}";
}

// Keeps the permission bits and drops the file type. A path that cannot be read gives 0, so a
// missing file fails a comparison with 0755.
unsigned Permissions(const fs::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? unsigned(info.st_mode & 07777) : 0u;
}

// A launcher at version 0.4.0 in "app" and a release 1.0.0 in "releases" whose archive holds
// `new_files` under "kestrune"; the releases list also lists 0.4.0 with `old_files`.
struct UpdateSetup {
  // Built first: root and releases take their path from it, and base in turn from releases.
  // publish() reads base when it runs, so a test that serves over HTTPS changes it before that.
  Scratch scratch;
  fs::path root = scratch.path() / "app";
  fs::path releases = scratch.path() / "releases";
  std::string base = "file://" + releases.string();  // where the release files are fetched from

  void install_old(const std::vector<ListedFile>& files) const {
    for (const ListedFile& f : files) WriteFile(root / f.path, f.bytes);
  }

  // Writes the archive (from `zip_spec`), both manifests and the releases list; `size_change` is
  // added to the archive size the manifest states.
  bool publish(const std::vector<ListedFile>& new_files, const std::string& zip_spec,
               const std::vector<ListedFile>& old_files, int64_t size_change = 0) const {
    fs::create_directories(releases);
    // The archive is made first because the manifest states its digest and size. Its rename waits
    // until the manifest is written, since that brings the folder 1.0.0 into being. The two end up
    // side by side, and the manifest names the archive by file name alone.
    if (!MakeZip((releases / "kestrune.zip").string(), zip_spec)) return false;
    const std::string archive = ReadFile(releases / "kestrune.zip");
    WriteFile(releases / "1.0.0" / "update-linux.txt",
              ManifestText("1.0.0", new_files, "kestrune.zip", Digest(archive), archive.size() + size_change));
    fs::rename(releases / "kestrune.zip", releases / "1.0.0" / "kestrune.zip");
    // From this list the install learns what 0.4.0 shipped: a file listed here, absent from 1.0.0
    // and still holding the same bytes is deleted.
    WriteFile(releases / "0.4.0" / "update-linux.txt", ManifestText("0.4.0", old_files));
    WriteFile(releases / "releases.json", ReleasesJson({{"1.0.0", base + "/1.0.0/update-linux.txt"},
                                                        {"0.4.0", base + "/0.4.0/update-linux.txt"}}));
    return true;
  }
};

// Checks, installs when the check offers it, and returns the end state.
Updater::Status CheckAndInstall(Updater& updater, Watcher& watcher) {
  const Updater::Status offered = CheckOnce(updater, watcher);
  // EXPECT and not ASSERT, because ASSERT needs a function returning void. If nothing was offered,
  // install() does nothing and the check's own status is returned.
  EXPECT_EQ(offered.state, State::available) << offered.message;
  updater.install();
  EXPECT_TRUE(watcher.wait_until_idle());
  return updater.status();
}

// Every file below `folder` with its bytes.
std::map<std::string, std::string> Contents(const fs::path& folder) {
  // Links are recorded as "-> target" instead of being read, so swapping a link for a file with
  // the same bytes shows as a difference. The iterator does not enter linked folders, and empty
  // folders leave no trace in the map.
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file() || entry.is_symlink())
      files[entry.path().lexically_relative(folder).generic_string()] =
          entry.is_symlink() ? "-> " + fs::read_symlink(entry.path()).string() : ReadFile(entry.path());
  return files;
}

const ListedFile kOldLauncher{"kestrune-launcher", "launcher 0.4.0", true};

}  // namespace

TEST(updater_install, installs_verified_files_with_their_permissions) {
  UpdateSetup setup;
  // These files meet different fates: launcher and data are replaced, added goes into a folder
  // that does not exist yet, gone is deleted, and kept stays because its bytes on disk are not
  // those of the 0.4.0 list.
  const ListedFile launcher{"kestrune-launcher", "launcher 1.0.0", true};
  const ListedFile data{"data/a.txt", "new data"};
  const ListedFile added{"data/sub/new.txt", "added"};
  const ListedFile gone{"gone.txt", "shipped by 0.4.0 only"};
  const ListedFile kept{"kept.txt", "shipped by 0.4.0 only"};
  setup.install_old({kOldLauncher, {"data/a.txt", "old data"}, gone, {"kept.txt", "changed by the player"}});
  // The archive's own modes are the opposite of what the manifest says.
  ASSERT_TRUE(setup.publish({launcher, data, added},
                            "[" + Entry(launcher.path, launcher.bytes, 0100644) + "," + Entry(data.path, data.bytes, 0100777) +
                                "," + Entry(added.path, added.bytes) + "]",
                            {kOldLauncher, {"data/a.txt", "old data"}, gone, kept}));
  const Variable releases("RECOMP_UPDATE_RELEASES", (setup.base + "/releases.json").c_str());

  Watcher watcher;
  Updater updater(setup.root, "kestrune-launcher", "0.4.0", "owner/kestrune", watcher.callback());
  watcher.watch(updater);
  const Updater::Status done = CheckAndInstall(updater, watcher);
  EXPECT_EQ(done.state, State::relaunching) << done.message;
  EXPECT_EQ(done.message, "Starting the new version…");
  EXPECT_EQ(done.progress, 1.0);

  // Compared as a whole map, so a stray file left by the install fails as much as a missing one.
  EXPECT_EQ(Contents(setup.root), (std::map<std::string, std::string>{{"kestrune-launcher", launcher.bytes},
                                                                       {"data/a.txt", data.bytes},
                                                                       {"data/sub/new.txt", added.bytes},
                                                                       {"kept.txt", "changed by the player"}}));
  // The modes follow the flag in the manifest, true giving 0755 and false 0644, although the
  // archive offers 0644 for the launcher and 0777 for data/a.txt.
  EXPECT_EQ(Permissions(setup.root / "kestrune-launcher"), 0755u);
  EXPECT_EQ(Permissions(setup.root / "data/a.txt"), 0644u);
  EXPECT_EQ(Permissions(setup.root / "data/sub/new.txt"), 0644u);
  EXPECT_FALSE(fs::exists(setup.root / ".update"));

  std::vector<std::string> steps;
  for (const Watcher::Seen& seen : watcher.seen())
    if (steps.empty() || steps.back() != seen.status.message) steps.push_back(seen.status.message);
  for (const char* step : {"Unpacking…", "Putting the new files in place…"})
    EXPECT_NE(std::find(steps.begin(), steps.end(), step), steps.end()) << step;

  // An install from any state but available does nothing.
  updater.install();
  EXPECT_FALSE(updater.busy());
  EXPECT_EQ(updater.status().state, State::relaunching);
}

// Failures that end before a file of the launcher is touched, and failures of the swap that undo
// what was done: the launcher's folder is as it was, and no staging folder is left.
TEST(updater_install, failures_leave_the_launcher_as_it_was) {
  const ListedFile launcher{"kestrune-launcher", "launcher 1.0.0", true};
  const ListedFile first{"a.txt", "new a"};
  const ListedFile second{"blocked/b.txt", "new b"};
  const ListedFile third{"c.txt", "new c"};
  const std::string three = "[" + Entry(first.path, first.bytes) + "," + Entry(second.path, second.bytes) + "," +
                            Entry(third.path, third.bytes) + "]";
  // listed goes into the manifest and zip into the archive. A case fails because these two
  // disagree, because the archive holds something refused, or because of what stands in the
  // launcher's folder.
  struct Case {
    const char* what;
    std::vector<ListedFile> listed;
    std::string zip;
    int64_t size_change;
    std::string message;
  };
  // The message shows how far the install got. In the second case a.txt comes ahead of
  // blocked/b.txt, so the undo has to bring "old a" back. The third has the same obstacle but
  // stops earlier, when the unpacked files are verified. In the fourth, 0120777 is the mode of a
  // symbolic link and the 7 in the message is the zip reader's code. In the last two the link is
  // in the launcher's own folder and must not be followed.
  const Case cases[] = {
      {"a byte short", {kOldLauncher, first}, "[" + Entry(first.path, first.bytes) + "]", 1,
       "Couldn't update: the download was not what the release says it is. Nothing was changed."},
      {"file 2 of 3 cannot be placed", {kOldLauncher, first, second, third}, three, 0,
       "Couldn't update: blocked/b.txt couldn't be put in place. Nothing was changed."},
      {"a file missing from the archive", {kOldLauncher, first, second}, "[" + Entry(first.path, first.bytes) + "]", 0,
       "Couldn't update: blocked/b.txt was not what the release says it is. Nothing was changed."},
      {"a link in the archive", {kOldLauncher, first},
       "[" + Entry(first.path, first.bytes) + "," + Entry("x", "/etc/passwd", 0120777) + "]", 0,
       "Couldn't update: the download could not be unpacked (7). Nothing was changed."},
      {"a link where a file goes", {kOldLauncher, first, {"linked.txt", "new linked"}},
       "[" + Entry(first.path, first.bytes) + "," + Entry("linked.txt", "new linked") + "]", 0,
       "Couldn't update: linked.txt couldn't be moved aside. Nothing was changed."},
      {"a linked folder on the way", {kOldLauncher, first, {"folder/f.txt", "new f"}},
       "[" + Entry(first.path, first.bytes) + "," + Entry("folder/f.txt", "new f") + "]", 0,
       "Couldn't update: folder/f.txt couldn't be moved aside. Nothing was changed."},
  };
  for (const Case& c : cases) {
    UpdateSetup setup;
    // A file stands where the folder of "blocked/b.txt" would go, which fails as root too.
    setup.install_old({kOldLauncher, {"a.txt", "old a"}, {"blocked", "a file, not a folder"}});
    // The links made below lead here, outside the launcher's folder. Writing through one would
    // change target.txt or add f.txt, which the comparison with outside_before would show.
    WriteFile(setup.scratch.path() / "outside" / "target.txt", "outside");
    fs::create_symlink(setup.scratch.path() / "outside" / "target.txt", setup.root / "linked.txt");
    fs::create_directory_symlink(setup.scratch.path() / "outside", setup.root / "folder");
    const auto before = Contents(setup.root);
    const auto outside_before = Contents(setup.scratch.path() / "outside");
    ASSERT_TRUE(setup.publish(c.listed, c.zip, {kOldLauncher}, c.size_change)) << c.what;
    const Variable releases("RECOMP_UPDATE_RELEASES", (setup.base + "/releases.json").c_str());

    Watcher watcher;
    Updater updater(setup.root, "kestrune-launcher", "0.4.0", "owner/kestrune", watcher.callback());
    watcher.watch(updater);
    const Updater::Status status = CheckAndInstall(updater, watcher);
    EXPECT_EQ(status.state, State::failed) << c.what;
    EXPECT_EQ(status.message, c.message) << c.what;
    EXPECT_EQ(Contents(setup.root), before) << c.what;
    EXPECT_EQ(Contents(setup.scratch.path() / "outside"), outside_before) << c.what;
    EXPECT_FALSE(fs::exists(setup.root / ".update")) << c.what;
  }
}

// With nothing to change the archive is still fetched, checked and unpacked and the install ends
// in relaunching; a download address refused at install time fails like a missing file.
TEST(updater_install, nothing_to_change_and_a_refused_download) {
  for (const bool refused : {false, true}) {
    UpdateSetup setup;
    setup.install_old({kOldLauncher});
    ASSERT_TRUE(setup.publish({kOldLauncher}, "[" + Entry(kOldLauncher.path, kOldLauncher.bytes) + "]", {kOldLauncher}));
    const auto before = Contents(setup.root);
    // Optional so that the variable can be dropped between the check and the install while the
    // updater lives on.
    std::optional<Variable> releases;
    releases.emplace("RECOMP_UPDATE_RELEASES", (setup.base + "/releases.json").c_str());
    Watcher watcher;
    Updater updater(setup.root, "kestrune-launcher", "0.4.0", "owner/kestrune", watcher.callback());
    watcher.watch(updater);
    // The listed file is already on disk with the same bytes, hence 0 files. An archive of 1 to
    // 1000 bytes reads as 1 KB.
    ASSERT_EQ(CheckOnce(updater, watcher).message, "You have 0.4.0. The download is 1 KB; 0 files change.");
    // Without the variable the "file://" archive may no longer be fetched.
    if (refused) releases.reset();
    // In the refused round the address passed while the variable was set. It is tested again when
    // the download begins, so an earlier yes does not carry over.
    updater.install();
    ASSERT_TRUE(watcher.wait_until_idle());
    const Updater::Status status = updater.status();
    if (refused) {
      EXPECT_EQ(status.state, State::failed);
      EXPECT_EQ(status.message, "Couldn't update: the launcher does not fetch from that address. Nothing was changed.");
    } else {
      EXPECT_EQ(status.state, State::relaunching) << status.message;
      bool unpacked = false;
      // With no file changing, this message is the evidence that the archive was not skipped.
      for (const Watcher::Seen& seen : watcher.seen()) unpacked = unpacked || seen.status.message == "Unpacking…";
      EXPECT_TRUE(unpacked);
    }
    EXPECT_EQ(Contents(setup.root), before);
    EXPECT_FALSE(fs::exists(setup.root / ".update"));
  }
}

// When a step of the undo fails the player is told the files were not all put back.
TEST(updater_install, roll_back_that_fails_says_so) {
  Scratch scratch;
  launcher::InstallJournal journal;
  journal.old_folder = scratch.path() / "old";
  WriteFile(scratch.path() / "placed.txt", "new");
  WriteFile(journal.old_folder / "0", "first original");
  // A pair holds a file's own place and where its original was moved to. old/0 exists and goes
  // back; old/1 was not written, so that step fails and the result must be false. The files in
  // placed are new ones, which the undo deletes.
  journal.moved = {{scratch.path() / "first.txt", journal.old_folder / "0"},
                   {scratch.path() / "second.txt", journal.old_folder / "1"}};  // "1" is gone
  journal.placed = {scratch.path() / "placed.txt"};
  EXPECT_FALSE(launcher::roll_back(journal));
  // The steps after the failed one still ran.
  EXPECT_EQ(ReadFile(scratch.path() / "first.txt"), "first original");
  EXPECT_FALSE(fs::exists(scratch.path() / "placed.txt"));

  // The flag says whether the undo worked: "Nothing was changed" may be told to the player only if
  // it did.
  EXPECT_EQ(launcher::install_failure_message("a.txt couldn't be put in place.", false),
            "Couldn't update: a.txt couldn't be put in place. Some of the launcher's files could not be put back: "
            "download the new version from the releases page.");
  EXPECT_EQ(launcher::install_failure_message("a.txt couldn't be put in place.", true),
            "Couldn't update: a.txt couldn't be put in place. Nothing was changed.");
  launcher::InstallJournal empty;
  EXPECT_TRUE(launcher::roll_back(empty));
}

TEST(updater_install, zip_reader_refuses_unsafe_archives) {
  struct Case {
    const char* what;
    std::string entries;
    int code;
  };
  // The first case puts a good entry ahead of the bad one, and not even that may be written, so
  // names have to be tested for the whole archive before the first file. Mode 41471 is octal
  // 0120777, a symbolic link, and 16877 is 040755, a folder. size_lie moves the stated size away
  // from the 12 bytes really there, to 11 or 13. A second entry of the same name is an error and
  // does not replace the first.
  const Case cases[] = {
      {"a parent folder", R"([{"name": "top/ok.txt", "data": "fine"}, {"name": "../x", "data": "escaped"}])",
       launcher::zip_error::kUnsafeName},
      {"a parent folder inside", R"([{"name": "top/../../x", "data": "escaped"}])", launcher::zip_error::kUnsafeName},
      {"an absolute name", R"([{"name": "/x", "data": "escaped"}])", launcher::zip_error::kUnsafeName},
      {"a backslash", R"([{"name": "top\\..\\x", "data": "escaped"}])", launcher::zip_error::kUnsafeName},
      {"a drive letter", R"([{"name": "C:x", "data": "escaped"}])", launcher::zip_error::kUnsafeName},
      {"a link", R"([{"name": "top/link", "data": "/etc", "mode": 41471}])", launcher::zip_error::kLinkOrDevice},
      {"a size lie, smaller", R"([{"name": "top/a.txt", "data": "twelve bytes", "size_lie": -1}])",
       launcher::zip_error::kSizeLie},
      {"a size lie, larger", R"([{"name": "top/a.txt", "data": "twelve bytes", "size_lie": 1}])",
       launcher::zip_error::kSizeLie},
      {"a stored size lie", R"([{"name": "top/a.txt", "data": "twelve bytes", "stored": true, "size_lie": -1}])",
       launcher::zip_error::kSizeLie},
      {"the same name twice", R"([{"name": "top/a.txt", "data": "one"}, {"name": "top/a.txt", "data": "two"}])",
       launcher::zip_error::kCannotWrite},
      {"a good archive", R"([{"name": "top/", "mode": 16877}, {"name": "top/a.txt", "data": "twelve bytes"},
           {"name": "top/s/b.bin", "random": 200000, "stored": true}, {"name": "top/s/c.bin", "random": 300000}])",
       0},
  };
  for (const Case& c : cases) {
    Scratch scratch;
    // Two levels down, so that a name climbing out lands where it can be seen: ../x and
    // top/../../x would both become inside/x, which the loop over the names rejects.
    const fs::path archive = scratch.path() / "a.zip", into = scratch.path() / "inside" / "new";
    fs::create_directories(into);
    ASSERT_TRUE(MakeZip(archive.string(), c.entries)) << c.what;
    EXPECT_EQ(launcher::unzip_into(archive, into), c.code) << c.what;
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(scratch.path()))
      names.insert(entry.path().lexically_relative(scratch.path()).generic_string());
    for (const std::string& name : names)
      EXPECT_TRUE(name == "a.zip" || name == "inside" || name.rfind("inside/new", 0) == 0) << c.what << ": " << name;
    // The size and duplicate cases are not asked to leave the folder empty, since they can come up
    // after bytes were written; for them it is enough that nothing lies outside inside/new.
    if (c.code == 0) {
      EXPECT_EQ(ReadFile(into / "top/a.txt"), "twelve bytes");
      EXPECT_EQ(fs::file_size(into / "top/s/b.bin"), 200000u);
      EXPECT_EQ(fs::file_size(into / "top/s/c.bin"), 300000u);
    } else if (c.code == launcher::zip_error::kUnsafeName || c.code == launcher::zip_error::kLinkOrDevice) {
      EXPECT_TRUE(fs::is_empty(into)) << c.what << ": refused before anything is written";
    }
  }
  Scratch scratch;
  // Starts with PK but has no directory of entries, which gives another code than a file that is
  // not there.
  WriteFile(scratch.path() / "not.zip", "PK but not a zip archive at all, nothing like one");
  EXPECT_EQ(launcher::unzip_into(scratch.path() / "not.zip", scratch.path()), launcher::zip_error::kNoDirectory);
  EXPECT_EQ(launcher::unzip_into(scratch.path() / "missing.zip", scratch.path()), launcher::zip_error::kUnreadable);
}

TEST(updater_install, relaunch_starts_the_program_without_waiting) {
  Scratch scratch;
  const fs::path marker = scratch.path() / "marker.txt";
  // The script writes to a .part file and renames it at the end, so the marker appears with its
  // text complete and the loop below cannot read half of it. printf repeats its format for each
  // argument, so "two words" arriving as one argument shows as one field.
  WriteFile(scratch.path() / "kestrune-launcher",
            "#!/bin/sh\nprintf '%s|' \"$0\" \"$@\" > \"$1.part\" && mv \"$1.part\" \"$1\"\n");
  fs::permissions(scratch.path() / "kestrune-launcher", fs::perms(0755));
  const Updater updater(scratch.path() / "", "kestrune-launcher", "0.4.0", "owner/kestrune", nullptr);
  ASSERT_TRUE(updater.relaunch({marker.string(), "two words"}));
  // relaunch() returns without waiting for the program, so the marker is waited for here: 1000
  // rounds of 10 ms, about 10 seconds of sleep at most.
  for (int i = 0; i < 1000 && !fs::exists(marker); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(ReadFile(marker),
            (scratch.path() / "kestrune-launcher").string() + "|" + marker.string() + "|two words|");

  // The folder does not exist, so there is no program to start, and the caller must learn that
  // from the result.
  const Updater missing(scratch.path() / "nowhere", "kestrune-launcher", "0.4.0", "owner/kestrune", nullptr);
  EXPECT_FALSE(missing.relaunch());
}

// Over a slow loopback download the progress message changes at most every 250 ms, progress never
// passes 1, and a check asked for meanwhile does not start.
TEST(updater_install, slow_download_reports_progress) {
  UpdateSetup setup;
  const ListedFile launcher{"kestrune-launcher", "launcher 1.0.0", true};
  setup.install_old({kOldLauncher});
  HttpsFileServer server(setup.releases, {400000, {}});
  ASSERT_TRUE(server.running());
  // Set once the server runs and before publish(), which writes base into the releases list.
  setup.base = server.address("");
  // The 600000 random bytes make the download last. They are stored uncompressed and left out of
  // the manifest; an archive entry that the manifest does not list does not stop the install.
  ASSERT_TRUE(setup.publish({launcher},
                            "[" + Entry(launcher.path, launcher.bytes) +
                                R"(, {"name": "kestrune/big.bin", "random": 600000, "stored": true}])",
                            {kOldLauncher}));
  const Variable trust("CURL_CA_BUNDLE", server.certificate().c_str());
  const Variable releases("RECOMP_UPDATE_RELEASES", server.address("/releases.json").c_str());

  Watcher watcher;
  Updater updater(setup.root, "kestrune-launcher", "0.4.0", "owner/kestrune", watcher.callback());
  watcher.watch(updater);
  ASSERT_EQ(CheckOnce(updater, watcher).state, State::available);
  updater.install();
  // Asked for while the install is busy. A check that ran after it would replace the state, and
  // relaunching below would not hold.
  updater.check();
  ASSERT_TRUE(watcher.wait_until_idle());
  const Updater::Status done = updater.status();
  EXPECT_EQ(done.state, State::relaunching) << done.message;
  EXPECT_EQ(ReadFile(setup.root / "kestrune-launcher"), launcher.bytes);

  std::vector<Watcher::Seen> progress;
  // Keeps the first report of a message and drops its repeats, so the times compared below are
  // those at which the text changed.
  for (const Watcher::Seen& seen : watcher.seen()) {
    EXPECT_LE(seen.status.progress, 1.0);
    EXPECT_GE(seen.status.progress, 0.0);
    const std::string& message = seen.status.message;
    if (message.rfind("Downloading ", 0) == 0 && message != "Downloading…" &&
        (progress.empty() || progress.back().status.message != message))
      progress.push_back(seen);
  }
  // Asserted, not expected: back() below needs an entry, and with fewer than two the loop would
  // compare nothing.
  ASSERT_GE(progress.size(), 3u) << "the download took long enough to report along the way";
  // Starts at 1 to compare each entry with the one before it. 249 is one millisecond under the 250
  // ms rule, as a margin for how the times are taken.
  for (size_t i = 1; i < progress.size(); ++i)
    EXPECT_GE(progress[i].at - progress[i - 1].at, std::chrono::milliseconds(249)) << progress[i].status.message;
  EXPECT_NE(progress.back().status.message.find(" of "), std::string::npos);
}
