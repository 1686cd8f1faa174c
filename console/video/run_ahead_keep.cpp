// What frames run ahead change of the renderer beyond its saved state: the picture, kept stretch
// by stretch on its first write, and the tallies the end-of-run statistics print.
#include <algorithm>
#include <cstring>

#include "console/video/renderer.h"

namespace nemrecomp::video {

std::vector<u64*> Renderer::Tallies() {
  std::vector<u64*> t = {&passes,           &vramWritesWhileDrawing, &fbFramesCompared,
                         &fbFramesDiffer,   &fbBytesDiffer,          &spriteEither,
                         &spriteSame,       &spriteOnlyHere,         &spriteOnlyReference,
                         &spriteClose,      &spriteDifferent,        &gpuUnsupportedCommands,
                         &spritePixelsDiffer, &spriteLinesToReference, &framesEnded,
                         &framesDiffer,     &pixelsDiffer,           &linesComposed,
                         &linesToReference};
  for (u64& c : lineCounters) t.push_back(&c);
  return t;
}

void Renderer::KeepForRunAhead() {
  keptTallies_.clear();
  for (const u64* c : Tallies()) keptTallies_.push_back(*c);
  keptCommands_ = commands;
  keptPreviousCommands_ = previousCommands;
  keptLoaded_ = frame.loaded;
  keptPictureSize_ = picture.size();
  if (keptPicture_.size() < keptPictureSize_) keptPicture_.resize(keptPictureSize_);
  stretchKept_.assign((keptPictureSize_ + kKeptStretch - 1) / kKeptStretch, 0);
  keptStretches_.clear();
  keepingPicture_ = true;
}

void Renderer::PutBackAfterRunAhead() {
  keepingPicture_ = false;
  picture.resize(keptPictureSize_);
  for (const u32 s : keptStretches_) {
    const size_t first = size_t(s) * kKeptStretch;
    const size_t n = std::min(kKeptStretch, keptPictureSize_ - first);
    std::memcpy(picture.data() + first, keptPicture_.data() + first, n * 4);
  }
  keptStretches_.clear();
  std::vector<u64*> tallies = Tallies();
  for (size_t i = 0; i < tallies.size() && i < keptTallies_.size(); ++i) *tallies[i] = keptTallies_[i];
  commands.swap(keptCommands_);
  previousCommands.swap(keptPreviousCommands_);
  frame.loaded = keptLoaded_;
}

u32* Renderer::PictureSpan(size_t first, size_t count) {
  if (keepingPicture_ && count) {
    const size_t end = std::min(first + count, keptPictureSize_);
    for (size_t s = first / kKeptStretch; s * kKeptStretch < end; ++s) {
      if (stretchKept_[s]) continue;
      stretchKept_[s] = 1;
      keptStretches_.push_back(u32(s));
      const size_t at = s * kKeptStretch;
      std::memcpy(keptPicture_.data() + at, picture.data() + at,
                  std::min(kKeptStretch, keptPictureSize_ - at) * 4);
    }
  }
  return picture.data() + first;
}

}  // namespace nemrecomp::video
