// The GPU path held to the software renderer on the same writes at scale 1: pixel for pixel on the
// shown picture (layer rows, priorities, shadow, colour offsets, unscaled sprites, plain polygons,
// erase, clipping), and dot for dot on the VDP1 framebuffer for scaled and distorted sprites,
// lines, Gouraud, mesh and high-speed shrink, but for the few dots named at LooseScenes.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tests/console/video/gpu_env.h"
#include "tests/console/video/twin_renderer.h"

namespace videotest {
namespace {

using nemrecomp::video::Gpu;

u16 Rgb(u32 r, u32 g, u32 b) { return u16(0x8000 | (r & 31) | (g & 31) << 5 | (b & 31) << 10); }

// Draws the given commands (16 words each, the last followed by an end command) in one pass into
// the undisplayed framebuffer and shows it.
void DrawAndShow(Rig& rig, const std::vector<std::vector<u16>>& commands) {
  u32 at = 0;
  for (const auto& words : commands) {
    u32 i = 0;
    for (u16 w : words) Rig::Put16(rig.vdp1, at + 2 * i++, w);
    for (; i < 16; ++i) Rig::Put16(rig.vdp1, at + 2 * i, 0);
    at += 32;
  }
  Rig::Put16(rig.vdp1, at, 0x8000);
  rig.r.BeginDrawing();
  for (u32 i = 0; i < commands.size(); ++i) rig.r.DrawCommand(32 * i);
  rig.r.EndDrawing();
  rig.r.SwapFramebuffer();
}

std::vector<u16> Polygon(s32 x0, s32 y0, s32 x1, s32 y1, u16 color, u16 mode = 0) {
  return {4, 0, mode, color, 0, 0, u16(x0), u16(y0), u16(x1), u16(y0), u16(x1), u16(y1), u16(x0), u16(y1)};
}

// A back screen of one colour a line, display on at 320 x 224, no layers; border mode 1 shows
// the back screen where the display is off.
void BackOnly(Rig& rig, u16 border = 0) {
  rig.Reg(0, u16(0x8000 | border));
  rig.Reg(86, 0x8000);  // one back colour per line from address 0
  rig.Reg(87, 0);
  for (u32 y = 0; y < 256; ++y) Rig::Put16(rig.vdp2, 2 * y, Rgb(y & 31, (y >> 2) & 31, 31 - (y & 31)));
  rig.r.LatchDisplayMode();
}

// A frame whose display is switched off for lines [off, on).
void FrameWithDisplayOff(Rig& rig, u32 off, u32 on, u16 offMode) {
  rig.r.BeginFrame();
  for (u32 line = 0; line < rig.r.displayHeight; ++line) {
    if (line == off) rig.Reg(0, offMode);
    if (line == on) rig.Reg(0, 0x8000 | (offMode & 0x0100));
    rig.r.RenderLine(line);
  }
  rig.r.EndFrame();
}

// 16 x 8 textures at 0x40000 + 0x400 x mode for colour modes 0-5: every texel coloured, one
// transparent; with endCodes, one texel also holds the mode's end code.
void Textures(Rig& rig, bool endCodes) {
  for (u32 m = 0; m < 6; ++m) {
    const u32 base = 0x40000 + 0x400 * m;
    for (u32 y = 0; y < 8; ++y) {
      for (u32 x = 0; x < 16; ++x) {
        const bool clear = x == 3 && y == 2, end = endCodes && x == 9 && y == 5;
        if (m <= 1) {
          const u32 v = clear ? 0 : end ? 15 : (x + 2 * y) % 14 + 1;
          u8& b = rig.vdp1[base + (y * 16 + x) / 2];
          b = (x & 1) ? u8((b & 0xF0) | v) : u8((b & 0x0F) | v << 4);
        } else if (m <= 4) {
          rig.vdp1[base + y * 16 + x] = clear ? 0 : end ? 0xFF : u8(1 + (x * 3 + y * 5) % 0x3E);
        } else {
          Rig::Put16(rig.vdp1, base + 2 * (y * 16 + x), clear ? 0 : end ? 0x7FFF : Rgb(x * 2, y * 4, x + y));
        }
      }
    }
  }
  for (u32 i = 0; i < 16; ++i) Rig::Put16(rig.vdp1, 0x7F000 + 2 * i, i % 3 ? Rgb(31 - i, i * 2, 8) : u16(0x0120 + i));
}

// Every colour mode, flip and transparency switch as unscaled normal sprites in a grid.
std::vector<std::vector<u16>> NormalSprites(u16 extraMode) {
  std::vector<std::vector<u16>> c;
  const u16 colors[6] = {0x0120, u16(0x7F000 / 8), 0x0100, 0x0100, 0x0000, 0};
  for (u32 m = 0; m < 6; ++m)
    for (u32 flip = 0; flip < 4; ++flip)
      for (u32 spd = 0; spd < 2; ++spd) {
        const s32 x = s32(8 + (flip * 2 + spd) * 38), y = s32(8 + m * 34);
        const u16 mode = u16(m << 3 | spd << 6 | extraMode);
        c.push_back({u16(flip << 4), 0, mode, colors[m], u16((0x40000 + 0x400 * m) / 8), u16(2 << 8 | 8), u16(x),
                     u16(y)});
      }
  return c;
}

struct Scene {
  const char* name;
  std::function<void(TwinRenderer&)> run;  // ends with the frame to compare
  double share = 0;  // loose scenes: the most sprite dots that may differ
};

std::vector<Scene> ExactScenes() {
  auto both = [](std::function<void(Rig&)> step) { return [step](TwinRenderer& t) { t.Both(step); }; };
  auto layersThen = [](std::function<void(Rig&)> more) {
    return [more](TwinRenderer& t) {
      t.Both([&](Rig& rig) {
        BuildLayers(rig, 20);
        more(rig);
        RunFrame(rig);
      });
    };
  };
  auto shadowScene = [](u16 type) {
    return [type](TwinRenderer& t) {
      t.Both([type](Rig& rig) {
        BuildLayers(rig, 0);
        rig.Reg(112, type);
        rig.Reg(113, 0x003F);  // every layer and the back screen take shadow
        // Per type, the colour bits all 1 but the lowest are the normal shadow.
        static const u16 kColorBits[8] = {11, 11, 11, 11, 10, 11, 10, 9};
        const u16 normalShadow = u16((1u << kColorBits[type]) - 2);
        DrawAndShow(rig, {Polygon(10, 10, 120, 100, 0x8000 | 0x0011),  // bit 15 on: the shadow bit
                          Polygon(100, 60, 220, 160, normalShadow), Polygon(200, 20, 300, 90, 0x0012),
                          Polygon(40, 150, 140, 210, 0x8000)});
        RunFrame(rig);
      });
    };
  };
  std::vector<Scene> s = {
      {"back screen, a colour a line", both([](Rig& rig) {
         BackOnly(rig);
         RunFrame(rig);
       })},
      {"display-off rows, border mode 0", both([](Rig& rig) {
         BackOnly(rig);
         FrameWithDisplayOff(rig, 60, 120, 0x0000);
       })},
      {"display-off rows, border mode 1", both([](Rig& rig) {
         BackOnly(rig, 0x0100);
         FrameWithDisplayOff(rig, 60, 120, 0x0100);
       })},
      {"display off from the start, border mode 1", both([](Rig& rig) {
         BackOnly(rig, 0x0100);
         rig.Reg(0, 0x0100);
         rig.r.LatchDisplayMode();
         RunFrame(rig);
       })},
      {"cell layers and RBG0 at different priorities", layersThen([](Rig&) {})},
      {"cell layers at equal priorities", layersThen([](Rig& rig) {
         rig.Reg(124, 0x0303), rig.Reg(125, 0x0303), rig.Reg(126, 3);
       })},
      {"colour offsets A and B with both clamps", layersThen([](Rig& rig) {
         rig.Reg(136, 0x007F);  // every layer, the back screen and sprites
         rig.Reg(137, 0x0015);  // NBG0, NBG2 and RBG0 take B
         rig.Reg(138, 0x0FF), rig.Reg(139, 0x100), rig.Reg(140, 0x010);
         rig.Reg(141, 0x1F0), rig.Reg(142, 0x0FF), rig.Reg(143, 0x100);
       })},
      {"lines that ask for colour calculation", layersThen([](Rig& rig) {
         rig.Reg(118, 0x007F);
         rig.Reg(128, 0x1010), rig.Reg(129, 0x0808), rig.Reg(130, 0x0404);
       })},
      {"colour RAM mode 1", layersThen([](Rig& rig) { rig.Reg(7, 0x12E0); })},
      {"colour RAM mode 2", layersThen([](Rig& rig) {
         rig.Reg(7, 0x22E0);
         for (u32 i = 0; i < 0x1000; ++i) rig.cram[i] = u8(i * 37 + (i >> 4));
       })},
      {"a 256-colour bitmap NBG0 tied with sprites", both([](Rig& rig) {
         rig.Reg(0, 0x8000);
         rig.Reg(8, 0x4444), rig.Reg(9, 0x4444);  // bank A0 reads NBG0's dots
         rig.Reg(16, 0x0001);
         rig.Reg(20, 0x0012);  // bitmap, 256 colours, 512 x 256 from 0
         rig.Reg(60, 1), rig.Reg(62, 1);  // one dot a step
         rig.Reg(124, 0x0004);
         rig.Reg(120, 0x0404), rig.Reg(121, 0x0404);
         for (u32 y = 0; y < 256; ++y)
           for (u32 x = 0; x < 512; ++x) rig.vdp2[y * 512 + x] = u8((x / 3 + y / 5) % 40 == 0 ? 0 : (x ^ y) & 0xFF);
         for (u32 i = 0; i < 512; ++i) Rig::Put16(rig.cram, 2 * i, Rgb(i * 5, i * 3, 31 - i));
         rig.r.LatchDisplayMode();
         DrawAndShow(rig, {Polygon(30, 30, 200, 120, 0x0033), Polygon(150, 80, 310, 200, Rgb(31, 31, 0))});
         RunFrame(rig);
       })},
      {"the sprite window cuts sprites and NBG0", both([](Rig& rig) {
         BuildLayers(rig, 10);
         rig.Reg(112, 0x0012);  // type 2, sprite window from the dots with bit 15 set
         rig.Reg(106, 0x2000);  // the sprite layer inside the sprite window is hidden
         rig.Reg(104, 0x0020);  // and so is NBG0
         DrawAndShow(rig, {Polygon(20, 20, 200, 150, 0x0015), Polygon(100, 60, 260, 200, 0x8000 | 0x0016),
                           Polygon(240, 10, 310, 60, 0x0017)});
         RunFrame(rig);
       })},
      {"normal sprites in colour modes 0-5, flipped, transparent or not", both([](Rig& rig) {
         BuildLayers(rig, 0);
         rig.Reg(112, 0x0020);  // type 0 with RGB dots mixed in
         Textures(rig, false);
         DrawAndShow(rig, NormalSprites(0));
         RunFrame(rig);
       })},
      {"normal sprites over end codes with end codes off", both([](Rig& rig) {
         BuildLayers(rig, 0);
         rig.Reg(112, 0x0020);
         Textures(rig, true);
         DrawAndShow(rig, NormalSprites(0x80));
         RunFrame(rig);
       })},
      {"axis-aligned polygons", both([](Rig& rig) {
         BuildLayers(rig, 0);
         rig.Reg(112, 0x0020);
         DrawAndShow(rig, {Polygon(-20, -10, 60, 40, Rgb(31, 0, 0)), Polygon(50, 30, 51, 200, Rgb(0, 31, 0)),
                           Polygon(100, 100, 330, 240, 0x0040), Polygon(200, 50, 180, 20, Rgb(0, 0, 31)),
                           Polygon(10, 210, 300, 210, Rgb(31, 31, 31))});
         RunFrame(rig);
       })},
      {"erase of a region after the swap", both([](Rig& rig) {
         BuildLayers(rig, 0);
         rig.Reg(112, 0x0020);
         DrawAndShow(rig, {Polygon(0, 0, 319, 223, Rgb(10, 20, 30))});
         rig.r.WriteVdp1Reg(0x06, Rgb(31, 0, 31));
         rig.r.WriteVdp1Reg(0x08, u16((40 / 8) << 9 | 30));
         rig.r.WriteVdp1Reg(0x0A, u16((200 / 8) << 9 | 150));
         DrawAndShow(rig, {Polygon(5, 5, 100, 60, Rgb(0, 31, 0))});
         rig.r.EraseFramebuffer(0);
         RunFrame(rig);
       })},
      {"system and user clipping, inside and outside", both([](Rig& rig) {
         BuildLayers(rig, 0);
         rig.Reg(112, 0x0020);
         Textures(rig, false);
         std::vector<std::vector<u16>> c = {
             {9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 250, 180},     // system clip to (250, 180)
             {8, 0, 0, 0, 0, 0, 40, 30, 0, 0, 180, 120},   // user clip (40, 30)-(180, 120)
             {10, 0, 0, 0, 0, 0, 5, 3},                    // local coordinates (5, 3)
             Polygon(0, 0, 300, 220, Rgb(20, 20, 20)),     // the system clip alone
             Polygon(20, 20, 200, 140, Rgb(31, 0, 0), 0x400),  // inside the user clip
             Polygon(60, 50, 260, 200, Rgb(0, 31, 0), 0x600),  // outside it
         };
         for (const auto& sprite : NormalSprites(0x400)) c.push_back(sprite);
         DrawAndShow(rig, c);
         RunFrame(rig);
       })},
      {"a 704-dot display with doubled sprites", both([](Rig& rig) {
         BuildLayers(rig, 0);
         rig.Reg(0, 0x8002);
         rig.Reg(112, 0x0020);
         rig.r.SetResolution(704, 224, false);
         rig.r.LatchDisplayMode();
         Textures(rig, false);
         DrawAndShow(rig, NormalSprites(0));
         RunFrame(rig);
       })},
  };
  for (u16 type = 2; type <= 7; ++type) {
    static std::vector<std::string> names;
    names.push_back("shadow under sprite type " + std::to_string(type));
    s.push_back({names.back().c_str(), shadowScene(type)});
  }
  return s;
}

class GpuAgreement : public gputest::GpuTest {};

TEST_F(GpuAgreement, ExactScenesMatchPixelForPixel) {
  GPUTEST_OPEN();
  for (const Scene& scene : ExactScenes()) {
    TwinRenderer twin(gpu);
    scene.run(twin);
    EXPECT_EQ(twin.gpuFrames, 1u) << scene.name;
    size_t total = 0;
    const size_t differ = twin.Differ(scene.name, &total);
    EXPECT_EQ(differ, 0u) << scene.name << ": " << differ << " of " << total << " pixels differ";
  }
}

// VDP1 primitives both sides walk line by line and dot by dot: the GPU finds the line that last
// wrote each pixel among those the quad's bilinear map puts near it, and steps its dots, texels,
// rows and Gouraud ramps by the same error terms, so they agree dot for dot. What still parts:
// dots the software writes past the 256th line of the framebuffer, which wrap to its first lines
// while the GPU's sprite picture ends at the display's lines. In the first scene the reset system
// clip reaches line 256 and sprites below the display wrap 60 dots (0.23%) onto line 0; it is
// held at 0.5%, the others at no dot.
std::vector<Scene> LooseScenes() {
  auto sprites = [](std::function<std::vector<std::vector<u16>>()> commands) {
    return [commands](TwinRenderer& t) {
      t.Both([&](Rig& rig) {
        BuildLayers(rig, 0);
        rig.Reg(112, 0x0020);
        Textures(rig, false);
        for (u32 i = 0; i < 4; ++i) Rig::Put16(rig.vdp1, 0x7E000 + 2 * i, Rgb(4 + 8 * i, 28 - 6 * i, 16));
        DrawAndShow(rig, commands());
        RunFrame(rig);
      });
    };
  };
  // Every other line of the frame's 448 drawn into a framebuffer of 224: sprites, or lines and
  // polylines (a line's dots are the frame's lines).
  auto doubleInterlaced = [](u16 oddLines, bool lines = false) {
    return [oddLines, lines](TwinRenderer& t) {
      t.Both([oddLines, lines](Rig& rig) {
        BuildLayers(rig, 0);
        rig.Reg(0, 0x80C0);
        rig.r.WriteVdp1Reg(0x02, u16(8 | oddLines << 2));
        rig.r.SetResolution(320, 448, false);
        rig.r.LatchDisplayMode();
        if (lines) {
          // Half of a line's dots fall in the other field: twice the lines of the plain scene,
          // over the frame's 448 lines.
          std::vector<std::vector<u16>> c;
          for (u32 i = 0; i < 40; ++i) {
            const u16 x = u16(5 + (i % 20) * 15), y = u16(10 + (i * 37) % 360);
            c.push_back({6, 0, 0, Rgb(31, i % 20, 0), 0, 0, x, y, u16(x + 100 - (i % 20) * 3), u16(y + 40 + i)});
            c.push_back({5, 0, 0, Rgb(0, 31, i % 20), 0, 0, x, u16(y + 30), u16(x + 30), u16(y + 35), u16(x + 20),
                         u16(y + 60), u16(x - 5), u16(y + 50)});
          }
          DrawAndShow(rig, c);
        } else {
          BuildSprites(rig, 60, 3);
          DrawSprites(rig, 60);
          rig.r.SwapFramebuffer();
        }
        RunFrame(rig);
      });
    };
  };
  return {
      {"distorted and normal sprites", [](TwinRenderer& t) {
         t.Both([](Rig& rig) {
           BuildLayers(rig, 0);
           BuildSprites(rig, 60);
           DrawSprites(rig, 60);
           rig.r.SwapFramebuffer();
           RunFrame(rig);
         });
       },
       0.005},
      {"distorted and normal sprites into the even field of double interlace", doubleInterlaced(0), 0.0},
      {"distorted and normal sprites into the odd field of double interlace", doubleInterlaced(1), 0.0},
      {"lines and polylines into the even field of double interlace", doubleInterlaced(0, true), 0.0},
      {"lines and polylines into the odd field of double interlace", doubleInterlaced(1, true), 0.0},
      {"distorted sprites with sides along the axes", sprites([] {
         std::vector<std::vector<u16>> c;
         for (u32 k = 0; k < 6; ++k) {
           const s32 x = s32(10 + 50 * k), y = 20, w = s32(16 + 8 * k), h = s32(8 + 4 * k);
           c.push_back({2, 0, u16(4 << 3), 0, u16((0x40000 + 0x400 * 4) / 8), u16(2 << 8 | 8), u16(x), u16(y),
                        u16(x + w - 1), u16(y), u16(x + w - 1), u16(y + h - 1), u16(x), u16(y + h - 1)});
         }
         return c;
       }),
       0.0},
      {"scaled sprites", sprites([] {
         std::vector<std::vector<u16>> c;
         for (u32 m = 0; m < 6; ++m)
           for (u32 k = 0; k < 4; ++k) {
             const u16 x = u16(6 + k * 78), y = u16(4 + m * 36), w = u16(12 + k * 20), h = u16(5 + k * 9);
             const u16 colors[6] = {0x0120, u16(0x7F000 / 8), 0x0100, 0x0100, 0x0000, 0};
             c.push_back({1, 0, u16(m << 3), colors[m], u16((0x40000 + 0x400 * m) / 8), u16(2 << 8 | 8), x, y, 0, 0,
                          u16(x + w), u16(y + h)});
           }
         return c;
       }),
       0.0},
      {"lines and polylines", sprites([] {
         std::vector<std::vector<u16>> c;
         for (u32 i = 0; i < 20; ++i) {
           const u16 x = u16(5 + i * 15), y = u16(10 + (i * 37) % 150);
           c.push_back({6, 0, 0, Rgb(31, i, 0), 0, 0, x, y, u16(x + 40 - i * 3), u16(y + 20 + i * 2)});
           c.push_back({5, 0, 0, Rgb(0, 31, i), 0, 0, x, u16(y + 30), u16(x + 30), u16(y + 35), u16(x + 20),
                        u16(y + 60), u16(x - 5), u16(y + 50)});
         }
         return c;
       }),
       0.0},
      {"Gouraud, mesh and high-speed shrink", sprites([] {
         std::vector<std::vector<u16>> c;
         const u16 table = u16(0x7E000 / 8);
         c.push_back({4, 0, 0x4, Rgb(16, 16, 16), 0, 0, 10, 10, 150, 20, 140, 100, 20, 90, 0, table});
         c.push_back({4, 0, 0x100, Rgb(31, 0, 0), 0, 0, 160, 10, 300, 10, 300, 100, 160, 100});
         c.push_back({2, 0, u16(5 << 3 | 0x4), 0, u16((0x40000 + 0x400 * 5) / 8), u16(2 << 8 | 8), 20, 120, 120,
                      110, 130, 200, 10, 210, 0, table});
         c.push_back({1, 0, u16(4 << 3 | 0x1000), 0, u16((0x40000 + 0x400 * 4) / 8), u16(2 << 8 | 8), 180, 130, 0, 0,
                      188, 134});
         c.push_back({2, 0, u16(2 << 3 | 0x100), 0x0100, u16((0x40000 + 0x400 * 2) / 8), u16(2 << 8 | 8), 200, 150,
                      310, 160, 300, 220, 210, 215});
         return c;
       }),
       0.0},
  };
}

TEST_F(GpuAgreement, LooseVdp1ScenesStayCloseOnSpriteDots) {
  GPUTEST_OPEN();
  for (const Scene& scene : LooseScenes()) {
    TwinRenderer twin(gpu);
    scene.run(twin);
    twin.CompareSprites();
    const double share = twin.SpriteShare();
    const Renderer& r = twin.software.r;
    std::printf("%s: of %llu sprite dots %llu same, %llu close, %llu different, %llu only on the GPU, %llu only in "
                "software: %.2f%% apart (at most %.1f%%)\n",
                scene.name, (unsigned long long)r.spriteEither, (unsigned long long)r.spriteSame,
                (unsigned long long)r.spriteClose, (unsigned long long)r.spriteDifferent,
                (unsigned long long)r.spriteOnlyHere, (unsigned long long)r.spriteOnlyReference, 100 * share,
                100 * scene.share);
    EXPECT_GT(r.spriteEither, 2000u) << scene.name;
    EXPECT_LE(share, scene.share) << scene.name;
    if (share > scene.share) twin.Differ(scene.name);
  }
}

}  // namespace
}  // namespace videotest
