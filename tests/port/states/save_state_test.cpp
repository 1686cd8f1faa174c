// Slot files as the player makes them: a save, load and save again repeats byte for byte, and a
// state that is cut off, foreign or damaged is refused without touching the running game.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "tests/port/test_disc_port.h"
#include "tests/support/file_size_limit.h"

namespace {

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class SaveStateTest : public TestDiscPort {
 protected:
  void SetUp() override { StartPort(); }

  std::vector<uint64_t> NextHashes(int n) {
    std::vector<uint64_t> hashes;
    for (int i = 0; i < n; ++i) {
      port->RunFrame();
      hashes.push_back(port->StateHash());
    }
    return hashes;
  }
};

const char kAnotherVersion[] = "This state is from another version of the game program.";

}  // namespace

TEST_F(SaveStateTest, SaveLoadSaveIsByteIdentical) {
  const std::string path = port->StatePath(3);
  EXPECT_EQ(path, dir + "/saves/state3.bin");
  std::string error;
  ASSERT_TRUE(port->SaveState(path, error)) << error;
  const std::vector<uint8_t> first = ReadAll(path);
  ASSERT_GT(first.size(), 40u);
  EXPECT_TRUE(std::filesystem::exists(path + ".info"));
  EXPECT_TRUE(std::filesystem::exists(path + ".thumb"));

  port->RunFrame();  // move away, so the load has something to undo
  ASSERT_TRUE(port->LoadState(path, error)) << error;
  ASSERT_TRUE(port->SaveState(path, error)) << error;
  EXPECT_EQ(ReadAll(path), first);
  EXPECT_TRUE(error.empty()) << "a success leaves the error text alone";
}

TEST_F(SaveStateTest, RefusedStatesLeaveTheGameUntouched) {
  std::vector<uint8_t> good;
  port->SaveStateData(good);
  ASSERT_GT(good.size(), 5000u);

  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> spoil;
  };
  const Case cases[] = {
      {"39 bytes", [](std::vector<uint8_t>& s) { s.resize(39); }},
      {"only the header", [](std::vector<uint8_t>& s) { s.resize(40); }},
      {"version 8", [](std::vector<uint8_t>& s) { s[4] = 8; }},
      {"wrong magic", [](std::vector<uint8_t>& s) { s[0] = 'X'; }},
      {"another game", [](std::vector<uint8_t>& s) { std::memcpy(s.data() + 8, "othergam", 8); }},
      {"cut off in the machine's section", [](std::vector<uint8_t>& s) { s.resize(40 + 4000); }},
      {"cut off before the end tag", [](std::vector<uint8_t>& s) { s.resize(s.size() - 2); }},
      {"damaged end tag", [](std::vector<uint8_t>& s) { s.back() ^= 0xFF; }},
      {"damaged machine tag", [](std::vector<uint8_t>& s) { s[40] ^= 0xFF; }},
  };

  // The game moves on from the saved moment, so a state read in even partly would show.
  for (int i = 0; i < 3; ++i) port->RunFrame();
  std::vector<uint8_t> snapshot;
  port->KeepGame(snapshot);
  const std::vector<uint64_t> expected = NextHashes(5);
  for (const Case& c : cases) {
    port->PutGameBack(snapshot);
    std::vector<uint8_t> bad = good;
    c.spoil(bad);
    const std::vector<uint8_t> kept = bad;
    std::string error;
    EXPECT_FALSE(port->LoadStateData(bad, error)) << c.what;
    EXPECT_EQ(error, kAnotherVersion) << c.what;
    EXPECT_EQ(bad, kept) << c.what << ": the image is not changed";
    EXPECT_EQ(NextHashes(5), expected) << c.what << ": the game must go on as if nothing had been tried";
  }
}

TEST_F(SaveStateTest, IdentifierIsComparedAsText) {
  std::vector<uint8_t> image;
  port->SaveStateData(image);
  image[8 + 9] = 'x';  // after "kestrune" and its zero byte
  std::string error;
  EXPECT_TRUE(port->LoadStateData(image, error)) << error;
}

TEST_F(SaveStateTest, MissingSlotAndFailedSaves) {
  std::string error;
  EXPECT_FALSE(port->LoadState(port->StatePath(7), error));
  EXPECT_EQ(error, "There is no state in this slot.");

  error.clear();
  EXPECT_FALSE(port->SaveState(dir + "/no-such-folder/state0.bin", error)) << "the folder is not created";
  EXPECT_EQ(error, "The state could not be written.");

  // A save that fails half-way keeps the slot's old state and its side files.
  const std::string path = port->StatePath(1);
  ASSERT_TRUE(port->SaveState(path, error));
  const std::vector<uint8_t> old = ReadAll(path), oldInfo = ReadAll(path + ".info");
  port->RunFrame();
  bool saved;
  {
    FileSizeLimit limit(1000);
    saved = port->SaveState(path, error);
  }
  EXPECT_FALSE(saved);
  EXPECT_EQ(error, "The state could not be written.");
  EXPECT_EQ(ReadAll(path), old);
  EXPECT_EQ(ReadAll(path + ".info"), oldInfo);
}
