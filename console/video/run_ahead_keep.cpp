// What frames run ahead change of the renderer beyond its saved state: the picture, kept block by
// block on its first write, and the tallies the end-of-run statistics print.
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
  picture_.Keep();
}

void Renderer::PutBackAfterRunAhead() {
  picture_.PutBack();
  std::vector<u64*> tallies = Tallies();
  for (size_t i = 0; i < tallies.size() && i < keptTallies_.size(); ++i) *tallies[i] = keptTallies_[i];
  commands.swap(keptCommands_);
  previousCommands.swap(keptPreviousCommands_);
  frame.loaded = keptLoaded_;
}

}  // namespace nemrecomp::video
