// Stand-in for the renderer until the real one lands; delete this file with it.
#include "console/video/renderer.h"

namespace nemrecomp::video {

Renderer::Renderer(const Memory& memory) : memory_(memory) {}
void Renderer::Reset(bool) {}
void Renderer::SetMode(Mode, PictureCallback, Reference*) {}
// The tag alone goes into the state; neither colorRamMode nor displayedFramebuffer passes through
// the archive here.
void Renderer::Serialize(Archive& ar) { ar.Tag(MakeTag("VIDE")); }
void Renderer::WriteVdp1Reg(u32, u16) {}
void Renderer::WriteVdp2Reg(u32 offset, u16 value) {
  // The mask drops bit 0 and the bits above bit 8, so offsets 0x0E, 0x0F and 0x20E all match. A
  // value of 0x3000 gives mode 3.
  if ((offset & 0x1FE) == 0x0E) colorRamMode = (value >> 12) & 3;  // RAMCTL's colour-RAM mode
}
void Renderer::SetField(bool) {}
void Renderer::LatchDisplayMode() {}
void Renderer::SetResolution(u32, u32, bool) {}
void Renderer::BeginFrame() {}
void Renderer::RenderLine(u32) {}
void Renderer::EndFrame() {}
void Renderer::EraseFramebuffer(u64) {}
// The index only flips between 0 and 1, provided it starts as one of them.
void Renderer::SwapFramebuffer() { displayedFramebuffer ^= 1; }
void Renderer::BeginDrawing() {}
void Renderer::DrawCommand(u32) {}
void Renderer::EndDrawing() {}
void Renderer::Report() const {}
void Renderer::CompareSprites(const u16*, u32, u32) {}

}  // namespace nemrecomp::video
