/*
 * Tests the settings file class in two groups. The fixture tests work on real files and cover
 * loading, saving, failed writes, links, permissions and special files; the others load an Ini
 * from given lines and check lookups and edits in memory. Both rest on one idea: the Ini keeps the
 * file as a list of lines, and a change touches as few of them as it can. Comments, blank lines
 * and unknown keys must therefore survive a load, set and save.
 */
#include "shared/settings/ini.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/special_files.h"

namespace fs = std::filesystem;

namespace {

class IniFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep parallel runs and neighbouring tests out of each
    // other's folder.
    dir_ = fs::temp_directory_path() / ("ini_test_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path Write(const std::string& name, const std::string& bytes) {
    const fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Counts direct entries of the folder, links and subfolders included, which is how the tests
  // notice leftover temporary files.
  size_t FilesIn() const { return size_t(std::distance(fs::directory_iterator(dir_), fs::directory_iterator())); }

  fs::path dir_;
};

recomp::Ini FromLines(std::vector<std::string> lines) {
  // Build through a file so the test reads lines the way the program does.
  const fs::path p = fs::temp_directory_path() / ("ini_lines_" + std::to_string(::getpid()));
  {
    // The block closes the stream, so the lines are flushed to disk before the Ini loads them.
    std::ofstream out(p, std::ios::binary);
    for (auto& l : lines) out << l << '\n';
  }
  recomp::Ini ini(p);
  ini.load();
  fs::remove(p);
  return ini;
}

// The sample mixes what a hand-edited file may hold: loose settings, a repeated section name in
// other case, a line without an equals sign and a value that contains one. Section names are
// trimmed but compared by case, and a line is split at its first equals sign.
TEST_F(IniFile, RewriteChangesOnlyTheChangedLine) {
  const std::string before =
      "; top comment\n"
      "loose = before any header\n"
      "\n"
      "[features]\n"
      "  preset   =  pure  \n"
      "# widescreen = 1\n"
      "unknown_key=keep me\n"
      "\n"
      "[Features]\n"
      "preset=other case section\n"
      "[ spaced ]\n"
      "weird line without equals\n"
      "k = a = b\n";
  const fs::path p = Write("settings.ini", before);
  recomp::Ini ini(p);
  ini.load();
  EXPECT_EQ(ini.get("features", "preset"), "pure");
  EXPECT_EQ(ini.get("Features", "preset"), "other case section");
  EXPECT_EQ(ini.get("spaced", "k"), "a = b");
  EXPECT_EQ(ini.get("", "loose"), "before any header");
  ASSERT_TRUE(ini.set("features", "preset", "custom"));
  ASSERT_TRUE(ini.save());
  std::string expected = before;
  // The replaced text is exactly 20 characters long, its spaces included; the rest of the file has
  // to match byte for byte.
  expected.replace(expected.find("  preset   =  pure  "), 20, "preset=custom");
  EXPECT_EQ(Read(p), expected);
  EXPECT_EQ(FilesIn(), 1u) << "no temporary file is left behind";
}

// The carriage return goes at load, but other trailing blanks stay in the line and are trimmed
// only by get. The last line had no line end and gains one at save.
TEST_F(IniFile, CrlfLoadsWithoutCarriageReturnsAndSavesWithLineFeeds) {
  const fs::path p = Write("crlf.ini", "[a]\r\nx = 1 \r\ny=2");
  recomp::Ini ini(p);
  ini.load();
  EXPECT_EQ(ini.lines(), (std::vector<std::string>{"[a]", "x = 1 ", "y=2"}));
  EXPECT_EQ(ini.get("a", "x"), "1");
  ASSERT_TRUE(ini.save());
  EXPECT_EQ(Read(p), "[a]\nx = 1 \ny=2\n");
}

// Loading a missing file is no error, and the folders on the way to it are created at save, not at
// load.
TEST_F(IniFile, MissingFileLoadsEmptyAndSaveCreatesFolders) {
  const fs::path p = dir_ / "deep" / "er" / "settings.ini";
  recomp::Ini ini(p);
  ini.load();
  EXPECT_TRUE(ini.lines().empty());
  ini.set("features", "preset", "pure");
  ASSERT_TRUE(ini.save());
  EXPECT_EQ(Read(p), "[features]\npreset=pure\n");
}

TEST_F(IniFile, AFolderWhereTheFileShouldBeLoadsEmpty) {
  const fs::path p = dir_ / "settings.ini";
  fs::create_directories(p);
  recomp::Ini ini(p);
  ini.load();
  EXPECT_TRUE(ini.lines().empty());
  EXPECT_FALSE(ini.save());
}

// Opening a FIFO for reading can block until a writer appears, so load() has to return with an
// empty Ini and an error that names the path and the reason.
TEST_F(IniFile, SpecialFilesLoadEmptyWithTheReason) {
  for (const SpecialFile& special : SpecialFiles()) {
    SCOPED_TRACE(special.what);
    // A socket's name must be short; the fixture's folder name can be long.
    const fs::path p = fs::path("/tmp") / ("ini-" + std::to_string(::getpid()) + "-" + special.what);
    ASSERT_TRUE(MakeSpecialFile(special.what, p));
    recomp::Ini ini(p);
    ini.load();
    EXPECT_TRUE(ini.lines().empty());
    EXPECT_FALSE(ini.has("", ""));
    EXPECT_NE(ini.loadError().find(p.string()), std::string::npos) << ini.loadError();
    EXPECT_NE(ini.loadError().find(special.reason), std::string::npos) << ini.loadError();
    std::error_code ec;
    fs::remove_all(p, ec);
  }
  recomp::Ini missing(dir_ / "none.ini");
  missing.load();
  EXPECT_EQ(missing.loadError(), "") << "a missing file is the normal first start";
}

TEST_F(IniFile, FailedSaveLeavesTheOldFileIntact) {
  const std::string old = "[features]\npreset=enhanced\n";
  const fs::path p = Write("settings.ini", old);
  recomp::Ini ini(p);
  ini.load();
  // Makes the new content far longer than the 64 bytes that the child may write.
  for (int i = 0; i < 200; ++i) ini.set("features", "key" + std::to_string(i), "some value to make the file long");

  // A child whose file size limit stops the write partway, as a full disc would.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The limit applies to the child alone, so the parent can go on writing. Ignoring SIGXFSZ makes
  // the write return an error where the signal would otherwise end the process, and _exit leaves
  // without running the test program's exit handlers twice.
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit {64, 64};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::_exit(ini.save() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Tells a child that ended by itself from one killed by a signal; the exit code has a meaning in
  // the first case alone.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1) << "the failed write is reported";
  EXPECT_EQ(Read(p), old);
  EXPECT_EQ(FilesIn(), 1u) << "the partial temporary file is removed";

  // A folder in place of the target cannot be replaced either.
  fs::create_directories(dir_ / "taken");
  // Nothing is loaded here: set() works on an empty Ini, and the failure comes from save().
  recomp::Ini onFolder(dir_ / "taken");
  onFolder.set("a", "b", "c");
  EXPECT_FALSE(onFolder.save());
  EXPECT_TRUE(fs::is_directory(dir_ / "taken"));
}

// A settings path that names (or links to) a FIFO or a socket is no file to write over: the save
// fails and the special file stays. The same rule keeps a link to /dev/zero from replacing the
// device for a program run as root (not tried here, so a fault cannot take the device away).
TEST_F(IniFile, SaveNeverReplacesASpecialFile) {
  for (const char* what : {"fifo", "socket"}) {
    for (const bool throughLink : {false, true}) {
      SCOPED_TRACE(std::string(what) + (throughLink ? " through a link" : ""));
      const fs::path special = fs::path("/tmp") / ("ini-save-" + std::to_string(::getpid()) + "-" + what);
      ASSERT_TRUE(MakeSpecialFile(what, special));
      const fs::path p = throughLink ? dir_ / "settings.ini" : special;
      if (throughLink) fs::create_symlink(special, p);
      recomp::Ini ini(p);
      ini.load();
      ini.set("a", "b", "c");
      EXPECT_FALSE(ini.save());
      // symlink_status does not follow links, so it reports the special file's own type; a save
      // that replaced it would show a regular file.
      const fs::file_type kind = fs::symlink_status(special).type();
      EXPECT_TRUE(kind == fs::file_type::fifo || kind == fs::file_type::socket);
      if (throughLink) {
        EXPECT_TRUE(fs::is_symlink(p));
      }
      // The special file lives in /tmp, so the fixture's folder holds the link or nothing.
      EXPECT_EQ(FilesIn(), throughLink ? 1u : 0u) << "no temporary file is left";
      // Without a link both paths are the same and the second removal finds nothing, which the
      // error code form accepts. The name must be free again, as the next round creates the same
      // one.
      fs::remove(p);
      std::error_code ec;
      fs::remove(special, ec);
    }
  }
}

// A file renamed into place brings its own mode with it, so a save done that way must carry over
// the old one, or private settings could become readable to others.
TEST_F(IniFile, SaveKeepsTheFilesPermissions) {
  const fs::path p = Write("private.ini", "[a]\nx=1\n");
  fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write);
  recomp::Ini ini(p);
  ini.load();
  ini.set("a", "x", "2");
  ASSERT_TRUE(ini.save());
  EXPECT_EQ(fs::status(p).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

// The target of the link gets the new content and the link stays a link; renaming over the link
// would leave the real file with its old text.
TEST_F(IniFile, SaveThroughALinkReplacesTheLinkedFile) {
  const fs::path real = Write("real.ini", "[a]\nx=1\n");
  fs::create_symlink(real, dir_ / "link.ini");
  recomp::Ini ini(dir_ / "link.ini");
  ini.load();
  ini.set("a", "x", "2");
  ASSERT_TRUE(ini.save());
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.ini"));
  EXPECT_EQ(Read(real), "[a]\nx=2\n");
}

struct SetCase {
  const char* name;
  std::vector<std::string> before;
  std::string section, key, value;
  std::vector<std::string> after;
};

// A new key goes into the last block of its section, after the last line that is not blank, so the
// blank lines before the next header stay where they were. With [a], x = 1, a blank line and [b],
// the new y=2 lands at index 2. A new section gets one blank line before it unless the file is
// empty or already ends with one. An existing key is rewritten in place as key=value, and of two
// equal keys the first is changed, the one that get() reads.
TEST(Ini, SetPlacesLinesWhereTheFileExpectsThem) {
  const std::vector<SetCase> cases = {
      {"new section in empty file", {}, "features", "preset", "pure", {"[features]", "preset=pure"}},
      {"new section after a setting", {"[a]", "b=2"}, "extra", "k", "v", {"[a]", "b=2", "", "[extra]", "k=v"}},
      {"new section after a blank line", {"[a]", "b=2", ""}, "extra", "k", "v", {"[a]", "b=2", "", "[extra]", "k=v"}},
      {"above the blank line that ends the block", {"[a]", "x = 1", "", "[b]"}, "a", "y", "2",
       {"[a]", "x = 1", "y=2", "", "[b]"}},
      {"after a comment that ends the block", {"[a]", "x=1", "; c", "", "", "[b]"}, "a", "y", "2",
       {"[a]", "x=1", "; c", "y=2", "", "", "[b]"}},
      {"under a header followed by blank lines", {"[a]", "", "[b]"}, "a", "y", "2", {"[a]", "y=2", "", "[b]"}},
      {"header followed by header", {"[a]", "[b]"}, "a", "k", "v", {"[a]", "k=v", "[b]"}},
      {"spacing is lost on rewrite", {"[a]", "  key  =  old  "}, "a", "key", "new value", {"[a]", "key=new value"}},
      {"first of two equal keys", {"[a]", "k=1", "k=2"}, "a", "k", "3", {"[a]", "k=3", "k=2"}},
      {"last block of a repeated section", {"[a]", "x=1", "[b]", "[a]", "; c", "[c]"}, "a", "y", "2",
       {"[a]", "x=1", "[b]", "[a]", "; c", "y=2", "[c]"}},
      {"under the last of bare headers", {"[a]", "[b]", "[a]"}, "a", "y", "2", {"[a]", "[b]", "[a]", "y=2"}},
      {"before any header", {"x=1", "[a]"}, "", "y", "2", {"x=1", "y=2", "[a]"}},
      {"commented key is not a key", {"[a]", "# k=1"}, "a", "k", "2", {"[a]", "# k=1", "k=2"}},
  };
  for (const SetCase& c : cases) {
    recomp::Ini ini = FromLines(c.before);
    EXPECT_TRUE(ini.set(c.section, c.key, c.value)) << c.name;
    EXPECT_EQ(ini.lines(), c.after) << c.name;
  }
}

TEST(Ini, LookupsFollowEachChange) {
  // Each insertion moves the lines after it: a later rewrite must still find its own line.
  recomp::Ini ini = FromLines({"[a]", "x=1", "[b]", "y=1", "[a]", "w=0"});
  EXPECT_TRUE(ini.set("a", "z", "2"));
  EXPECT_TRUE(ini.set("b", "y", "5"));
  EXPECT_TRUE(ini.set("c", "n", "3"));
  // The blanks stay in the stored line, and get() trims them, so the value reads back as 7.
  EXPECT_TRUE(ini.set("a", "x", " 7 "));
  // This insertion lands at index 4 and pushes the line of n from index 9 to 10. If the lookup
  // still held 9, the next set would overwrite the header [c].
  EXPECT_TRUE(ini.set("b", "q", "4"));
  EXPECT_TRUE(ini.set("c", "n", "8"));
  const std::vector<std::string> expected = {"[a]", "x= 7 ", "[b]", "y=5", "q=4", "[a]", "w=0", "z=2", "", "[c]", "n=8"};
  EXPECT_EQ(ini.lines(), expected);
  const std::vector<std::array<std::string, 3>> reads = {
      {"a", "x", "7"}, {"a", "z", "2"}, {"a", "w", "0"}, {"b", "y", "5"}, {"b", "q", "4"}, {"c", "n", "8"}};
  for (const auto& [section, key, value] : reads) EXPECT_EQ(ini.get(section, key), value) << section << "." << key;
  EXPECT_FALSE(ini.has("b", "z"));
}

// An empty key is a valid one, and so is an empty value: has() is true for it and get() gives an
// empty text, the same as for a missing key. Comment marks count after leading blanks too. A
// header loses just its outer brackets, so [[x]] names the section [x], and settings above the
// first header belong to the section with the empty name.
TEST(Ini, ReadingRules) {
  recomp::Ini ini = FromLines({"top=1", "[ a ]", "name = one = two", "= empty key", ";k=comment", "  #k=comment",
                               "empty=", "spaced = v  \r", "k=first", "k=second", "[A]", "k=upper", "[[x]]", "k=inner"});
  EXPECT_EQ(ini.get("", "top"), "1");
  EXPECT_EQ(ini.get("a", "name"), "one = two");
  EXPECT_EQ(ini.get("a", ""), "empty key");
  EXPECT_EQ(ini.get("a", "k"), "first");
  EXPECT_EQ(ini.get("A", "k"), "upper");
  EXPECT_EQ(ini.get("[x]", "k"), "inner");
  EXPECT_EQ(ini.get("a", "spaced"), "v");
  EXPECT_EQ(ini.get("a", " name"), "") << "callers' names are not trimmed";
  EXPECT_TRUE(ini.has("a", "empty"));
  EXPECT_EQ(ini.get("a", "empty"), "");
  EXPECT_FALSE(ini.has("a", "missing"));
  EXPECT_FALSE(ini.has("a", ";k"));
  EXPECT_FALSE(ini.has("a", "top"));
}

// A line break in the section, key or value would add lines of its own, such as another header.
// Keys that would read back differently are refused as well: a=b would come back as the key a, and
// #k as a comment.
TEST(Ini, SetRefusesWhatWouldInjectLines) {
  recomp::Ini ini = FromLines({"[paths]", "disc=/old"});
  const std::vector<std::string> before = ini.lines();
  EXPECT_FALSE(ini.set("paths", "disc", "/evil\n[features]\npreset=enhanced"));
  EXPECT_FALSE(ini.set("paths", "disc", "/evil\rx"));
  EXPECT_FALSE(ini.set("paths", "a\nb", "v"));
  EXPECT_FALSE(ini.set("pa\nths", "k", "v"));
  EXPECT_FALSE(ini.set("paths", "a=b", "v"));
  // Joined with the equals sign, this pair gives [features=], which would be read as a section
  // header.
  EXPECT_FALSE(ini.set("paths", "[features", "]"));
  EXPECT_FALSE(ini.set("paths", "#k", "v"));
  EXPECT_EQ(ini.lines(), before);
  // In a value these characters do no harm, because the line is split at the first equals sign and
  // comment marks count at its start alone.
  EXPECT_TRUE(ini.set("paths", "disc", "/a=b;#c"));
  EXPECT_EQ(ini.get("paths", "disc"), "/a=b;#c");
}

}  // namespace
