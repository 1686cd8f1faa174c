// Reads arbitrary bytes as the renderer's "VIDE" save-state section, then draws a frame in software
// with VDP1 commands and every layer on: a load either fails or leaves a renderer that draws
// without reaching outside its memories and buffers.
#include <cstdint>
#include <vector>

#include "console/video/renderer.h"
#include "tests/support/fuzz_seeds.h"

namespace {

using namespace nemrecomp;
using namespace nemrecomp::video;

struct Memories {
  std::vector<u8> vdp1 = std::vector<u8>(0x80000, 0x5A), fb0 = std::vector<u8>(0x40000, 0x11),
                  fb1 = std::vector<u8>(0x40000, 0x22), vdp2 = std::vector<u8>(0x80000, 0x37),
                  cram = std::vector<u8>(0x1000, 0x6B);
  Memory View() { return {vdp1.data(), fb0.data(), fb1.data(), vdp2.data(), cram.data()}; }
};

std::vector<u8> Saved(Renderer& r) {
  Archive w = Archive::Writer();
  r.Serialize(w);
  return w.data;
}

}  // namespace

std::vector<std::vector<uint8_t>> FuzzSeeds() {
  Memories m;
  Renderer r(m.View());
  std::vector<std::vector<uint8_t>> seeds = {Saved(r)};
  const std::pair<u32, u16> writes[] = {{0, 0x80C2}, {7, 0x3301}, {16, 0x003F}, {20, 0x3323},
                                        {21, 0x1232}, {29, 0xFFFF}, {77, 0x3F3F}, {88, 3},
                                        {89, 0x0707}, {90, 0x1F1F}, {104, 0xAAAA}, {112, 0x0037}};
  for (auto [index, value] : writes) r.WriteVdp2Reg(index * 2, value);
  r.SetResolution(704, 480, false);
  seeds.push_back(Saved(r));
  return seeds;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Memories m;
  for (int mode : {Renderer::Software, Renderer::Gpu}) {
    Renderer r(m.View());
    r.SetMode(Renderer::Mode(mode), nullptr, nullptr);
    r.frameCallback = [](const Frame&) {};
    Archive rd = Archive::Reader(std::vector<uint8_t>(data, data + size));
    r.Serialize(rd);
    r.BeginDrawing();
    for (u32 at = 0; at < 8 * 32; at += 32) r.DrawCommand(at);
    r.EndDrawing();
    r.BeginFrame();
    for (u32 line = 0; line < 8; ++line) r.RenderLine(line);
    r.EndFrame();
    r.EraseFramebuffer(0);
    r.SwapFramebuffer();
  }
  return 0;
}
