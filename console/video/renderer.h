// Both video display processors and the software renderer: VDP1 draws into its framebuffers, VDP2
// composes the layers and the sprites into the picture.
// STAND-IN until the real renderer lands: the interface is final, the behaviour is not.
#pragma once

#include <functional>
#include <vector>

#include "console/archive.h"
#include "console/types.h"

namespace nemrecomp::video {

// The five video memories, owned by the machine; the renderer only points at them.
struct Memory {
  u8* vdp1Ram = nullptr;       // 512 KB
  u8* framebuffer0 = nullptr;  // 256 KB
  u8* framebuffer1 = nullptr;  // 256 KB
  u8* vdp2Ram = nullptr;       // 512 KB
  u8* colorRam = nullptr;      // 4 KB
};

struct Frame;
class Reference;

class Renderer {
 public:
  enum Mode : u32 { Off = 0, Software = 1, Compare = 2, Gpu = 3 };
  using PictureCallback = std::function<void(const u32* pixels, u32 width, u32 height)>;

  explicit Renderer(const Memory& memory);

  void Reset(bool refill);
  void SetMode(Mode mode, PictureCallback picture, Reference* reference);
  void Serialize(Archive& ar);

  void WriteVdp1Reg(u32 offset, u16 value);
  void WriteVdp2Reg(u32 offset, u16 value);
  void SetField(bool odd);
  void LatchDisplayMode();
  void SetResolution(u32 width, u32 height, bool exclusive);
  void BeginFrame();
  void RenderLine(u32 line);
  void EndFrame();

  void EraseFramebuffer(u64 budget);
  void SwapFramebuffer();
  void BeginDrawing();
  void DrawCommand(u32 tableAddress);
  void EndDrawing();

  void Report() const;
  void CompareSprites(const u16* pixels, u32 width, u32 height);

  // The colour-RAM mode (0-3) of the decoded VDP2 state; the bus folds colour-RAM addresses by it.
  u32 ColorRamMode() const { return colorRamMode; }

  // 0 or 1: the framebuffer on show; CPU accesses reach the other one, which VDP1 draws into.
  u32 displayedFramebuffer = 1;

 private:
  Memory memory_;
  u32 colorRamMode = 0;
};

}  // namespace nemrecomp::video
