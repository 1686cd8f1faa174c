/*
 * Exercises the way key and gamepad bindings travel between a table in memory and the text of a
 * settings file. Most tests write a file in a folder of their own, read it over the default table,
 * and compare the table, the number of skipped values and the warnings on stderr. Others go the
 * opposite way, through Ini's load, write_bind_table and save, and then read the result back. The
 * last test needs no file and turns stored words into inputs and back.
 */
#include "shared/input/bindings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "shared/input/binding_table.h"
#include "shared/input/input_names.h"

namespace fs = std::filesystem;

namespace {

// The process id and the test's name both go into the folder name, so tests running side by side
// do not touch each other's files.
class BindingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tmp = std::getenv("TEST_TMPDIR");
    dir_ = fs::path(tmp ? tmp : fs::temp_directory_path().string()) /
           ("bindings_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A folder left by an earlier run that had the same process id would otherwise bring its old
    // settings.ini along.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path_ = (dir_ / "settings.ini").string();
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The temporary stream closes at the end of the statement, so the bytes are in the file before
  // any read. Binary mode keeps "\r\n" and "\n" as given.
  void Write(const std::string& bytes) const { std::ofstream(path_, std::ios::binary) << bytes; }
  std::string Read() const {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The defaults with the file read over them.
  recomp::BindTable ReadOverDefaults(int* skipped = nullptr) const {
    // The table must hold the defaults before the file is read, because an input the file lacks,
    // or whose value is skipped, keeps what the table already had.
    recomp::BindTable table = recomp::bind_table_from(port::BindingTable());
    const int n = recomp::read_bind_table(path_, table, port::BindingTable());
    if (skipped) *skipped = n;
    return table;
  }
  static int Input(const char* name) { return port::BindingIndex(port::BindingTable(), name); }

  fs::path dir_;
  std::string path_;
};

// Values are matched to names by position, and names past the end of the list become "none". The
// 13 keys of keyboard1 thus leave nine lines of "none", and an empty list gives 22. The order of
// kNames must follow the binding table, as the written file is compared whole.
std::string Section(const std::string& name, const std::vector<std::string>& values) {
  static const char* const kNames[] = {"up", "down", "left", "right", "start", "a", "b", "c",
                                       "x", "y", "z", "l", "r", "state_save", "state_load",
                                       "state_slot_prev", "state_slot_next", "quit", "bc", "ab",
                                       "ac", "abc"};
  std::string text = "[" + name + "]\n";
  for (size_t i = 0; i < std::size(kNames); ++i)
    text += std::string(kNames[i]) + "=" + (i < values.size() ? values[i] : "none") + "\n";
  return text;
}

TEST_F(BindingsFile, DefaultLayoutWrittenIntoAFreshFileIsTheHandWrittenOne) {
  const std::vector<std::string> pads = {"dpup", "dpdown", "dpleft", "dpright", "start", "x", "a", "b",
                                         "leftshoulder", "y", "rightshoulder", "lefttrigger", "righttrigger"};
  const std::string expected =
      Section("keyboard1", {"Up", "Down", "Left", "Right", "Return", "Z", "X", "C", "A", "S", "D", "Q", "E"}) +
      "\n" + Section("gamepad1", pads) + "\n" + Section("keyboard2", {}) + "\n" + Section("gamepad2", pads);

  recomp::Ini settings(path_);
  settings.load();
  recomp::write_bind_table(settings, port::BindingTable(), recomp::bind_table_from(port::BindingTable()));
  ASSERT_TRUE(settings.save());
  // The comparison covers the order of sections and lines, the spacing and the blank line between
  // sections, not just the values.
  EXPECT_EQ(Read(), expected);
  EXPECT_EQ(ReadOverDefaults(), recomp::bind_table_from(port::BindingTable()));
}

TEST_F(BindingsFile, TheListHoldsTheGamesInputsAndCombinations) {
  const recomp::Bindings& list = port::BindingTable();
  ASSERT_EQ(list.count, 22);
  EXPECT_EQ(list.players, 2);
  const struct {
    const char* name;
    const char* label;
    uint16_t bits;
  } kCombos[] = {{"bc", "Punch + kick", 0x300}, {"ab", "Guard + punch", 0x500},
                 {"ac", "Guard + kick", 0x600}, {"abc", "Guard + punch + kick", 0x700}};
  // The four combinations follow the 18 single inputs, hence index 18 + i. Their bits are unions
  // of the single buttons: 0x300 and 0x500 share 0x100 for b, and abc joins all three as 0x700.
  for (int i = 0; i < 4; ++i) {
    EXPECT_STREQ(list.buttons[18 + i].name, kCombos[i].name);
    EXPECT_STREQ(list.buttons[18 + i].label, kCombos[i].label);
    EXPECT_EQ(list.buttons[18 + i].pad_bits, kCombos[i].bits);
  }
  EXPECT_EQ(list.buttons[Input("start")].pad_bits, 0x0800);
  EXPECT_STREQ(list.buttons[Input("quit")].label, "Quit to launcher");

  const recomp::BindTable table = recomp::bind_table_from(list);
  EXPECT_EQ(table.pads[1][Input("l")], (recomp::PadInput{-1, recomp::kPadLeftTrigger}));
  EXPECT_EQ(table.keys[1][Input("up")], 0);
  // The table has rows for four players while the list has two, so the rows beyond must stay
  // empty.
  for (int p = 2; p < 4; ++p)
    for (int i = 0; i < recomp::kMaxInputs; ++i) {
      EXPECT_EQ(table.keys[p][i], 0);
      EXPECT_EQ(table.pads[p][i], recomp::PadInput{});
    }
}

TEST_F(BindingsFile, RewritingKeepsCommentsAndUnrelatedLinesByteForByte) {
  const std::string before =
      "; written by hand\n"
      "[features]\n"
      "preset = enhanced\n"
      "\n"
      "[keyboard1]\n"
      "  up   =  Up   \n"
      "# the old key of a\n"
      "a=Q\n"
      "unknown_input = Keypad 5\n"
      "[controllers]\n"
      "030000005e040000 = 2\r\n";
  Write(before);
  recomp::BindTable table = ReadOverDefaults();
  // The lines with extra spaces and the comment above must not keep the reader from the value of
  // a.
  EXPECT_EQ(table.keys[0][Input("a")], recomp::kScancodeQ);

  recomp::Ini settings(path_);
  settings.load();
  recomp::write_bind_table(settings, port::BindingTable(), table);
  ASSERT_TRUE(settings.save());
  const std::string after = Read();
  // Every line of the old file is still there, in order, untouched; the new ones come after.
  size_t at = 0;
  std::istringstream old_lines(before);
  for (std::string line; std::getline(old_lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();  // the reader drops a line's CR
    // The search starts where the last match ended, so a line that survived but moved ahead of an
    // earlier one is not found.
    const size_t found = after.find(line + "\n", at);
    ASSERT_NE(found, std::string::npos) << line;
    at = found + line.size() + 1;
  }
  EXPECT_EQ(ReadOverDefaults(), table);
}

TEST_F(BindingsFile, StoredValuesOverTheDefaults) {
  // The pad flag chooses which expected value is compared, key or input_after. A value that cannot
  // be read counts as skipped and leaves the default, so "Not a key" keeps Z and "south" keeps
  // dpup. "none" clears the binding without a warning, and so does "leftx", while an empty value
  // is skipped.
  const struct {
    const char* section;
    const char* input;
    const char* value;
    int player;
    bool pad;
    int32_t key;
    recomp::PadInput input_after;
    int skipped;
  } kCases[] = {
      {"keyboard1", "a", "none", 0, false, 0, {}, 0},
      {"keyboard1", "a", "Not a key", 0, false, recomp::kScancodeZ, {}, 1},
      {"keyboard1", "a", "left shift", 0, false, 225, {}, 0},
      {"keyboard1", "a", "Keypad = (AS400)", 0, false, 134, {}, 0},
      {"keyboard2", "up", "Up", 1, false, recomp::kScancodeUp, {}, 0},
      {"gamepad2", "l", "lefttrigger", 1, true, 0, {-1, recomp::kPadLeftTrigger}, 0},
      {"gamepad2", "l", "leftx", 1, true, 0, {}, 0},
      {"gamepad2", "l", "none", 1, true, 0, {}, 0},
      {"gamepad1", "up", "paddle2", 0, true, 0, {17, -1}, 0},
      {"gamepad1", "up", "south", 0, true, 0, {recomp::kPadDpadUp, -1}, 1},
      {"gamepad1", "b", "", 0, true, 0, {recomp::kPadSouth, -1}, 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.section) + " " + c.input + "=" + c.value);
    Write(std::string("[") + c.section + "]\n" + c.input + " = " + c.value + "\n");
    int skipped = -1;
    ::testing::internal::CaptureStderr();
    const recomp::BindTable table = ReadOverDefaults(&skipped);
    const std::string warnings = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(skipped, c.skipped);
    EXPECT_EQ(warnings.empty(), c.skipped == 0) << warnings;
    if (!warnings.empty()) {
      // With a start of 0, rfind can match only at the beginning, so this tests for the prefix.
      EXPECT_EQ(warnings.rfind("bindings: ", 0), 0u);
    }
    const int i = Input(c.input);
    if (c.pad) {
      EXPECT_EQ(table.pads[c.player][i], c.input_after);
    } else {
      EXPECT_EQ(table.keys[c.player][i], c.key);
    }
  }
}

TEST_F(BindingsFile, SkippedLinesNeverShiftTheOthers) {
  Write("[keyboard1]\n"
        "up=" + std::string(400, 'W') + "\n"
        "down=W\n"
        "[Keyboard1]\n"
        "left=W\n"
        "[keyboard3]\n"
        "right=W\n"
        "[gamepad1]\n"
        "a=y\n"
        "b=bogus\n"
        "c=y\n"
        "a=b\n");
  int skipped = 0;
  ::testing::internal::CaptureStderr();
  const recomp::BindTable table = ReadOverDefaults(&skipped);
  const std::string warnings = ::testing::internal::GetCapturedStderr();
  // The overlong value of up and the unknown word for b are the two skipped. The sections
  // [Keyboard1] and [keyboard3] are passed over without being counted, as is the second a.
  EXPECT_EQ(skipped, 2);
  EXPECT_EQ(std::count(warnings.begin(), warnings.end(), '\n'), 2) << warnings;

  recomp::BindTable expected = recomp::bind_table_from(port::BindingTable());
  expected.keys[0][Input("down")] = 26;  // W
  // The first setting of a key counts: it is the one a rewrite replaces.
  expected.pads[0][Input("a")] = {recomp::kPadNorth, -1};
  expected.pads[0][Input("c")] = {recomp::kPadNorth, -1};
  EXPECT_EQ(table, expected);
}

TEST_F(BindingsFile, AMissingFileLeavesTheTable) {
  recomp::BindTable table = recomp::bind_table_from(port::BindingTable());
  // Set to something other than the default, the entry would reveal a read that resets the table
  // when the file is absent.
  table.keys[0][0] = 99;
  const recomp::BindTable before = table;
  EXPECT_EQ(recomp::read_bind_table((dir_ / "absent.ini").string(), table, port::BindingTable()), 0);
  EXPECT_EQ(table, before);
}

TEST(BindingWords, EveryStoredWordReadsBackAsItsInput) {
  for (int32_t b = 0; b < recomp::kPadButtonCount; ++b)
    EXPECT_EQ(recomp::PadButtonFromName(recomp::PadWord({b, -1})), b);
  EXPECT_EQ(recomp::PadWord({-1, recomp::kPadRightTrigger}), "righttrigger");
  // A button number outside the known range turns into "none", so a bad table entry is written as
  // unbound.
  EXPECT_EQ(recomp::PadWord({99, -1}), "none");
  EXPECT_EQ(recomp::KeyWord(0), "none");
  EXPECT_EQ(recomp::KeyWord(100), "none");  // a scancode without a name
  for (int32_t k = 1; k < recomp::kScancodeCount; ++k) {
    const std::string word = recomp::KeyWord(k);
    // Scancodes without a name are all written as "none" and cannot be read back as themselves.
    if (word == "none") continue;
    const int32_t back = recomp::ScancodeFromName(word);
    // Two scancodes share the name "Return"; the name reads as the first.
    EXPECT_TRUE(back == k || recomp::ScancodeName(back) == word) << k;
  }
}

}  // namespace
