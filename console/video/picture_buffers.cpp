// The picture's two buffers, which blocks of the drawn one are behind the handed-over one, and
// run-ahead's keep of the blocks its frames write.
#include "console/video/picture_buffers.h"

#include <algorithm>
#include <cstring>

namespace nemrecomp::video {

void PictureBuffers::Assign(size_t words, u32 fill) {
  drawn_.assign(words, fill);
  handed_.assign(words, fill);
  behind_.clear();
  written_.clear();
  kept_.clear();
  keptBlocks_.clear();
  SizeBits();
  if (keeping_ && keptWords_.size() < words) keptWords_.resize(words);
}

void PictureBuffers::Grow(size_t words, u32 fill) {
  if (words <= drawn_.size()) return;
  // Only the drawn buffer grows: the handed-over one is the reader's until the next hand-over.
  const size_t old = drawn_.size();
  if (old % kBlock) BringUp(old / kBlock);  // its old words, before it takes new ones
  drawn_.resize(words, fill);
  SizeBits();
  if (keeping_ && keptWords_.size() < words) keptWords_.resize(words);
  for (size_t b = old / kBlock; b < Blocks(); ++b) {
    Clear(behind_, b);
    Set(written_, b);
  }
}

void PictureBuffers::SizeBits() {
  const size_t words = (std::max(drawn_.size(), handed_.size()) + kBlock - 1) / kBlock;
  const size_t longs = (words + 63) / 64;
  behind_.resize(longs, 0);
  written_.resize(longs, 0);
  kept_.resize(longs, 0);
}

void PictureBuffers::BringUpBlock(size_t block) {
  Clear(behind_, block);
  const size_t at = block * kBlock;
  if (at >= drawn_.size()) return;
  // A block is behind only where the handed-over buffer has words.
  std::memcpy(drawn_.data() + at, handed_.data() + at,
              std::min(BlockWords(block), handed_.size() - at) * sizeof(u32));
}

void PictureBuffers::KeepBlock(size_t block) {
  if (Bit(kept_, block)) return;
  Set(kept_, block);
  keptBlocks_.push_back(u32(block));
  BringUp(block);
  const size_t at = block * kBlock;
  std::memcpy(keptWords_.data() + at, drawn_.data() + at, BlockWords(block) * sizeof(u32));
}

void PictureBuffers::SetBitsAcross(std::vector<u64>& bits, size_t from, size_t to, bool on) {
  for (size_t i = from >> 6; from < to; ++i) {
    const size_t end = std::min(to, (i + 1) << 6);
    const u64 width = end - from;
    const u64 mask = (width == 64 ? ~u64(0) : ((u64(1) << width) - 1)) << (from & 63);
    bits[i] = on ? (bits[i] | mask) : (bits[i] & ~mask);
    from = end;
  }
}

void PictureBuffers::Touch(size_t first, size_t count, bool whole) {
  if (count == 0) return;
  const size_t end = first + count;
  const size_t firstBlock = first / kBlock, endBlock = (end - 1) / kBlock + 1;
  if (keeping_)
    for (size_t b = firstBlock; b < endBlock; ++b) KeepBlock(b);
  // The blocks wholly covered (the picture's last block is covered when the span reaches its
  // end) need nothing of what they held; the ones at the edges are brought up first.
  size_t coverFrom = endBlock, coverTo = endBlock;
  if (whole) {
    coverFrom = (first + kBlock - 1) / kBlock;
    coverTo = end == drawn_.size() ? endBlock : end / kBlock;
    if (coverTo < coverFrom) coverTo = coverFrom;
  }
  for (size_t b = firstBlock; b < coverFrom; ++b) BringUp(b);
  for (size_t b = std::max(coverTo, firstBlock); b < endBlock; ++b) BringUp(b);
  if (coverFrom < coverTo) SetBits(behind_, coverFrom, coverTo, false);
  SetBits(written_, firstBlock, endBlock, true);
}

const u32* PictureBuffers::Read(size_t first, size_t count) {
  if (count)
    for (size_t b = first / kBlock, last = (first + count - 1) / kBlock; b <= last; ++b) BringUp(b);
  return drawn_.data() + first;
}

const u32* PictureBuffers::HandOver() {
  for (size_t i = 0; i < behind_.size(); ++i)
    for (u64 bits = behind_[i]; bits; bits &= bits - 1) BringUp(i * 64 + size_t(__builtin_ctzll(bits)));
  drawn_.swap(handed_);
  // What the frames since the last hand-over wrote is all the buffer now drawn into lacks.
  behind_.swap(written_);
  std::fill(written_.begin(), written_.end(), 0);
  return handed_.data();
}

void PictureBuffers::MatchSizes() {
  if (drawn_.size() > handed_.size()) drawn_.resize(handed_.size());
  if (drawn_.size() == handed_.size()) return;
  const size_t old = drawn_.size();
  drawn_.resize(handed_.size());
  if (keeping_ && keptWords_.size() < drawn_.size()) keptWords_.resize(drawn_.size());
  for (size_t b = old / kBlock; b < Blocks(); ++b) Set(behind_, b);
}

const std::vector<u32>& PictureBuffers::Current() {
  Read(0, drawn_.size());
  return drawn_;
}

std::vector<u32>& PictureBuffers::Whole() {
  Touch(0, drawn_.size(), false);
  return drawn_;
}

void PictureBuffers::Keep() {
  keeping_ = true;
  std::fill(kept_.begin(), kept_.end(), 0);
  keptBlocks_.clear();
  keptSize_ = drawn_.size();
  if (keptWords_.size() < drawn_.size()) keptWords_.resize(drawn_.size());
}

void PictureBuffers::PutBack() {
  keeping_ = false;
  if (drawn_.size() > keptSize_) drawn_.resize(keptSize_);
  for (const u32 b : keptBlocks_) {
    const size_t at = size_t(b) * kBlock;
    if (at >= drawn_.size()) continue;
    std::memcpy(drawn_.data() + at, keptWords_.data() + at, BlockWords(b) * sizeof(u32));
    Clear(behind_, b);
    Set(written_, b);
  }
  keptBlocks_.clear();
  std::fill(kept_.begin(), kept_.end(), 0);
}

}  // namespace nemrecomp::video
