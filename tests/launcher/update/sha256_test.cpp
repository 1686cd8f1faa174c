/*
 * Checks the SHA-256 code against known digests, then the updater's file digest against that same
 * code. Each vector goes through both engines in pieces of several sizes, since neither the engine
 * nor the cutting may change the result. The file test covers an empty file, one longer than the
 * reading block, and paths that cannot be read.
 */
#include "launcher/update/sha256.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "launcher/update/updater.h"

using launcher::Sha256;
using launcher::Updater;

namespace {

std::string DigestOf(const std::string& bytes, size_t piece, Sha256::Engine engine = Sha256::Engine::best) {
  Sha256 h(engine);
  // The last piece is cut to what remains. Empty input never calls update, so finish alone must
  // give the digest. A piece of 0 would loop forever.
  for (size_t at = 0; at < bytes.size(); at += piece) h.update(bytes.data() + at, std::min(piece, bytes.size() - at));
  return Sha256::hex(h.finish());
}

std::filesystem::path WriteFile(const std::string& name, const std::string& bytes) {
  const std::filesystem::path path = std::filesystem::path(testing::TempDir()) / name;
  std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
  return path;
}

}  // namespace

TEST(sha256, PublishedVectorsInAnyPieces) {
  // The 56-byte text is one byte too long for its padding to fit: 56 + 1 + 8 = 65, so a second
  // 64-byte block is needed.
  const std::pair<std::string, const char*> vectors[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrst"
       "nopqrstu",
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  // Pieces of 63 and 65 keep shifting against the 64-byte block, which tests the bytes carried
  // over between updates.
  for (const auto engine : {Sha256::Engine::best, Sha256::Engine::portable})
    for (const auto& [bytes, digest] : vectors)
      for (const size_t piece : {size_t(1), size_t(63), size_t(64), size_t(65), size_t(4096)})
        EXPECT_EQ(DigestOf(bytes, piece, engine), digest)
            << bytes.size() << " bytes in pieces of " << piece << (engine == Sha256::Engine::best ? "" : ", portable");
}

TEST(sha256, FilesAreDigestedWholeAndUnreadableOnesGiveNothing) {
  EXPECT_EQ(Updater::sha256_of_file(WriteFile("sha-empty.bin", "")),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  // Longer than two reading blocks, with a tail that does not fill a block.
  std::string big(2 * 65536 + 77, '\0');
  // The shifted term differs by 128 between the first two reading blocks, so swapping them or
  // reading one twice would change the digest.
  for (size_t i = 0; i < big.size(); ++i) big[i] = char(i * 131 + (i >> 9));
  EXPECT_EQ(Updater::sha256_of_file(WriteFile("sha-big.bin", big)), DigestOf(big, big.size()));

  // The empty string means no digest, unlike the digest of an empty file above.
  EXPECT_EQ(Updater::sha256_of_file(std::filesystem::path(testing::TempDir()) / "sha-no-such-file"), "");
  // A folder opens on some systems but cannot be read: that is no digest of an empty file.
  EXPECT_EQ(Updater::sha256_of_file(testing::TempDir()), "");
}
