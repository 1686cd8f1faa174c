// SHA-256, fed in pieces of any size, for the digests that decide which files an update changes and
// whether what it downloaded is what the release promises.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace launcher {

class Sha256 {
 public:
  using Digest = std::array<uint8_t, 32>;

  // `best` uses the processor's SHA instructions where it has them; both engines give the same digests.
  enum class Engine { best, portable };

  explicit Sha256(Engine engine = Engine::best);
  void update(const void* data, size_t size);
  // The digest of everything fed so far; the hasher is spent afterwards.
  Digest finish();

  static std::string hex(const Digest& digest);  // 64 lowercase digits, first byte first

 private:
  void compress(const uint8_t* blocks, size_t count);

  bool use_instructions_;
  std::array<uint32_t, 8> state_;
  std::array<uint8_t, 64> pending_{};
  size_t pending_size_ = 0;
  uint64_t total_bytes_ = 0;
};

}  // namespace launcher
