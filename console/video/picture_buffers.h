// The software picture in two buffers: one drawn into, one handed over. A hand-over swaps them
// rather than copying, so the buffer drawn into next holds the picture from two hand-overs ago;
// the blocks the last frame wrote are marked as behind and are brought from the handed-over
// picture only where the next frame does not write them whole (the other field's rows in
// double-density interlace, rows a frame leaves alone, run-ahead's kept picture).
#pragma once

#include <algorithm>
#include <vector>

#include "console/types.h"

namespace nemrecomp::video {

class PictureBuffers {
 public:
  // Both buffers `words` long and filled; nothing is behind.
  void Assign(size_t words, u32 fill);
  // Grows the picture to at least `words`, the new words `fill`.
  void Grow(size_t words, u32 fill);
  size_t Size() const { return drawn_.size(); }

  // The words [first, first + count) for writing. `whole`: the caller writes every one of them
  // before it reads any, so blocks it covers need not be brought up to date first.
  u32* Span(size_t first, size_t count, bool whole) {
    // A composed row: whole blocks, nothing kept, so only marks change.
    if (whole && !keeping_ && count && (first | count) % kBlock == 0) {
      SetBits(behind_, first / kBlock, (first + count) / kBlock, false);
      SetBits(written_, first / kBlock, (first + count) / kBlock, true);
    } else {
      Touch(first, count, whole);
    }
    return drawn_.data() + first;
  }
  // The words [first, first + count) for reading, up to date.
  const u32* Read(size_t first, size_t count);

  // The finished picture goes to the handed-over buffer; it stays there unchanged until the next
  // hand-over (or Assign), however the picture is drawn, kept or put back meanwhile.
  const u32* HandOver();
  const u32* HandedOver() const { return handed_.data(); }
  // After a hand-over the buffer drawn into may be of another length than the picture: makes it
  // the picture's, any new words behind. Apart from HandOver because the buffer was the reader's
  // until the reader was told of the new one.
  void MatchSizes();

  // The whole picture, up to date: to read, or to read and write as one likes.
  const std::vector<u32>& Current();
  std::vector<u32>& Whole();

  // Run-ahead: keeps each block's words at its first write, and puts them all back.
  void Keep();
  void PutBack();

 private:
  static constexpr size_t kBlock = 32;  // words; every display width is a multiple of it
  static bool Bit(const std::vector<u64>& bits, size_t block) { return (bits[block >> 6] >> (block & 63)) & 1; }
  static void Set(std::vector<u64>& bits, size_t block) { bits[block >> 6] |= u64(1) << (block & 63); }
  static void Clear(std::vector<u64>& bits, size_t block) { bits[block >> 6] &= ~(u64(1) << (block & 63)); }
  size_t Blocks() const { return (drawn_.size() + kBlock - 1) / kBlock; }
  size_t BlockWords(size_t block) const { return std::min(kBlock, drawn_.size() - block * kBlock); }
  // Bits [from, to) on or off; a row's blocks mostly lie in one word.
  static void SetBits(std::vector<u64>& bits, size_t from, size_t to, bool on) {
    if (from >> 6 != (to - 1) >> 6) return SetBitsAcross(bits, from, to, on);
    const u64 mask = (~u64(0) >> (64 - (to - from))) << (from & 63);
    u64& word = bits[from >> 6];
    word = on ? (word | mask) : (word & ~mask);
  }
  static void SetBitsAcross(std::vector<u64>& bits, size_t from, size_t to, bool on);
  void SizeBits();
  // Brings a block from the handed-over picture when it is behind.
  void BringUp(size_t block) {
    if (Bit(behind_, block)) BringUpBlock(block);
  }
  void BringUpBlock(size_t block);
  void KeepBlock(size_t block);
  // Blocks a write touches: kept for run-ahead, brought up unless wholly covered, marked written.
  void Touch(size_t first, size_t count, bool whole);

  std::vector<u32> drawn_, handed_;
  // behind_: the drawn buffer's block is stale, the picture's is the handed-over one's.
  // written_: the drawn buffer's block may differ from the handed-over one's.
  std::vector<u64> behind_, written_;
  bool keeping_ = false;
  size_t keptSize_ = 0;
  std::vector<u64> kept_;
  std::vector<u32> keptBlocks_;
  std::vector<u32> keptWords_;
};

}  // namespace nemrecomp::video
