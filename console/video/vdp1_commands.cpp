// The VDP1 command list: drawing passes, erase and swap, and the quads of the GPU path.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "console/video/renderer.h"
#include "console/video/video_memory.h"

namespace nemrecomp::video {

namespace {

// Sign-extends the low 13 bits and ignores the top three: 0x0FFF stays 4095, 0x1000 becomes -4096
// and 0x1FFF becomes -1.
s32 Signed13(u16 v) { return s32((u32(v) & 0x1FFF) ^ 0x1000) - 0x1000; }
s32 Signed16(u16 v) { return s16(v); }

// One side of a scaled sprite from its zoom point: the low and high edge.
void ZoomSpan(u32 point, s32 a, s32 b, s32 c, s32& low, s32& high) {
  // With point 0, c is the opposite edge; otherwise b is a size. Centring splits an odd size
  // unevenly so that none is lost: a = 100 and b = 5 give 98 and 103.
  switch (point) {
    case 0: low = a; high = c; break;
    case 1: low = a; high = a + b; break;
    case 2: low = a - (b >> 1); high = a + ((b + 1) >> 1); break;
    default: low = a - b; high = a; break;
  }
}

}  // namespace

// Must run before a pass's first DrawCommand: the list still holds commands from an earlier pass,
// left there by the swap in EndDrawing.
void Renderer::BeginDrawing() {
  commands.clear();
  drawing = true;
  if (gpu) Vdp1BeginDraw();
}

// Reads one 32-byte table entry, records it, then hands it to the GPU path or the software
// rasteriser. Each word's address wraps separately, so an entry starting near the end of VDP1
// memory continues at its beginning. Without that memory, all words read as zero.
void Renderer::DrawCommand(u32 tableAddress) {
  Command c;
  c.address = tableAddress;
  u16 words[16];
  for (u32 i = 0; i < 16; ++i)
    words[i] = memory.vdp1Ram ? Read16(memory.vdp1Ram, (tableAddress + 2 * i) & 0x7FFFE) : 0;
  c.control = words[0];
  c.link = words[1];
  c.drawMode = words[2];
  c.color = words[3];
  c.source = words[4];
  c.size = words[5];
  c.xa = words[6];
  c.ya = words[7];
  c.xb = words[8];
  c.yb = words[9];
  c.xc = words[10];
  c.yc = words[11];
  c.xd = words[12];
  c.yd = words[13];
  c.gouraud = words[14];
  c.unused = words[15];
  // Recorded before the drawing choice, so the statistics and the dump also see commands that draw
  // nothing.
  commands.push_back(c);
  if (gpu) {
    Vdp1Command(c);
  } else if (drawingOn) {
    RasterCommand(c);
  }
}

// Prints the optional diagnostics, closes the pass, then either queues it for the GPU or compares
// the software framebuffer with the machine's. The diagnostics come first because they need this
// pass's list and its number before both change.
void Renderer::EndDrawing() {
  static const bool info = std::getenv("NEMRECOMP_VDP1_INFO") != nullptr;
  // Read once per process. An unset variable gives -1, which disables the dump; text that doesn't
  // start with a number parses as 0 and selects the first pass.
  static const long long dumpPass = [] {
    const char* v = std::getenv("NEMRECOMP_VDP1_DUMP");
    return v ? std::strtoll(v, nullptr, 10) : -1LL;
  }();
  static u64 infoCounter = 0;
  if (info && ++infoCounter % 500 == 0) {
    u64 texels = 0, maxW = 0, maxH = 0;
    int minX = 9999, maxX = -9999, minY = 9999, maxY = -9999;
    for (const Command& c : commands) {
      const u32 t = c.control & 0xF;
      if (t <= 3) {
        // The width field counts units of eight texels: a size word of 0x0210 means 16 by 16.
        const u64 w = (c.size >> 5) & 0x1F8, h = c.size & 0xFF;
        texels += w * h;
        maxW = std::max(maxW, w);
        maxH = std::max(maxH, h);
      }
      if (t <= 7) {
        const u16 xs[4] = {c.xa, c.xb, c.xc, c.xd}, ys[4] = {c.ya, c.yb, c.yc, c.yd};
        // A type 0 sprite has a position only in its first point; its other coordinate words would
        // distort the range.
        const int points = t == 0 ? 1 : 4;
        for (int i = 0; i < points; ++i) {
          minX = std::min(minX, Signed13(xs[i]));
          maxX = std::max(maxX, Signed13(xs[i]));
          minY = std::min(minY, Signed13(ys[i]));
          maxY = std::max(maxY, Signed13(ys[i]));
        }
      }
    }
    std::fprintf(stderr,
                 "vdp1: fb %ux%u 8bit %d rot %d hdtv %d DIE %d DIL %d swapmode %d vbe %d erase "
                 "(%u,%u)-(%u,%u)=%04X sysclip %d,%d userclip %d,%d-%d,%d local %d,%d | %zu cmds, "
                 "texels %llu, max %llux%llu, coords x %d..%d y %d..%d, vram writes while drawing "
                 "%llu, vdp2 %ux%u\n",
                 vdp1.width, vdp1.height, vdp1.eightBit, vdp1.rot, vdp1.hdtv, vdp1.die, vdp1.dil,
                 vdp1.swapMode, vdp1.vbe, vdp1.eraseX1, vdp1.eraseY1, vdp1.eraseX3, vdp1.eraseY3,
                 vdp1.eraseData, systemClipRight, systemClipBottom, userClipLeft, userClipTop,
                 userClipRight, userClipBottom, localX, localY, commands.size(),
                 (unsigned long long)texels, (unsigned long long)maxW, (unsigned long long)maxH,
                 minX, maxX, minY, maxY, (unsigned long long)vramWritesWhileDrawing, displayWidth,
                 displayHeight);
  }
  // passes has not been incremented yet, so the first pass is number 0.
  if (dumpPass >= 0 && u64(dumpPass) == passes) {
    for (const Command& c : commands) {
      const u32 t = c.control & 0xF;
      if (c.control & 8) {
        std::fprintf(stderr, "cmd %05X type %X: %d,%d %d,%d\n", c.address, t, Signed16(c.xa),
                     Signed16(c.ya), Signed16(c.xc), Signed16(c.yc));
      } else if (t != 2 && t != 4) {
        std::fprintf(stderr,
                     "cmd %05X type %X mode %04X colr %04X src %05X size %ux%u A %d,%d B %d,%d C "
                     "%d,%d D %d,%d\n",
                     c.address, t, c.drawMode, c.color, u32(c.source) * 8, (c.size >> 5) & 0x1F8u,
                     c.size & 0xFFu, Signed16(c.xa), Signed16(c.ya), Signed16(c.xb), Signed16(c.yb),
                     Signed16(c.xc), Signed16(c.yc), Signed16(c.xd), Signed16(c.yd));
      }
    }
  }

  drawing = false;
  ++passes;
  // Keeps the finished list as previousCommands and recycles the older list's storage, which
  // BeginDrawing empties.
  std::swap(commands, previousCommands);
  // A hidden frame's pass gets no draw event and no memory copy.
  if (gpu && !hiddenFrame) {
    Vdp1EndDraw();
    return;
  }
  if (compare) {
    // Drawing goes to the framebuffer that is not on display, so the comparison must run before
    // the next swap changes the index.
    const u32 index = displayedFramebuffer ^ 1;
    const u8* machineFb = index ? memory.framebuffer1 : memory.framebuffer0;
    if (!machineFb) return;
    const std::vector<u8>& own = ownFramebuffers[index];
    u64 differ = 0;
    for (size_t i = 0; i < own.size(); ++i) differ += own[i] != machineFb[i];
    ++fbFramesCompared;
    if (differ) ++fbFramesDiffer;
    fbBytesDiffer += differ;
  }
}

// The budget limits only the software erase; the GPU path ignores it.
void Renderer::EraseFramebuffer(u64 budget) {
  if (gpu) {
    Vdp1Erase();
  } else if (drawingOn) {
    RasterErase(budget);
  }
}

// Latches the erase registers for Vdp1Erase, so that register writes made after this swap affect
// GPU erases only from the next swap on.
void Renderer::SwapFramebuffer() {
  vdp1.swapEraseData = vdp1.eraseData;
  vdp1.swapEraseX1 = vdp1.eraseX1;
  vdp1.swapEraseY1 = vdp1.eraseY1;
  vdp1.swapEraseX3 = vdp1.eraseX3;
  vdp1.swapEraseY3 = vdp1.eraseY3;
  if (gpu) Vdp1Swap();
  displayedFramebuffer ^= 1;
}

// Applies the commands that only change clipping or the local origin, and returns true for them.
// The values persist for later commands, so list order matters. The origin is sign-extended from
// 13 bits, while the clip edges take the words as they are.
bool Renderer::ClipCommand(const Command& c) {
  switch (c.control & 0xF) {
    case 9:
      systemClipRight = c.xc;
      systemClipBottom = c.yc;
      return true;
    case 10:
      localX = Signed13(c.xa);
      localY = Signed13(c.ya);
      return true;
    case 8:
    case 11:
      userClipLeft = c.xa;
      userClipTop = c.ya;
      userClipRight = c.xc;
      userClipBottom = c.yc;
      return true;
  }
  return false;
}

void Renderer::Vdp1Command(const Command& c) {
  const u32 t = c.control & 0xF;
  if (ClipCommand(c)) return;
  // Tested after ClipCommand, so clip and origin changes still take effect while drawing is
  // skipped.
  if (t >= 12 || vdp2.shown[0] != 1) return;
  u16 g[4] = {};
  const bool gouraud = (c.drawMode & 4) != 0;
  // The table address counts units of eight bytes and holds one colour per corner. Without
  // shading, g stays zero.
  if (gouraud && memory.vdp1Ram)
    for (u32 i = 0; i < 4; ++i) g[i] = Read16(memory.vdp1Ram, (u32(c.gouraud) * 8 + 2 * i) & 0x7FFFE);
  const CoordS32 a{Signed13(c.xa) + localX, Signed13(c.ya) + localY};
  const CoordS32 b{Signed13(c.xb) + localX, Signed13(c.yb) + localY};
  const CoordS32 cc{Signed13(c.xc) + localX, Signed13(c.yc) + localY};
  const CoordS32 d{Signed13(c.xd) + localX, Signed13(c.yd) + localY};
  // Moves control bits 4 and 5 to flag bits 1 and 2: 0x0010 gives 2 and 0x0020 gives 4. Bit 0
  // stays clear; polygons, lines and erases set it.
  const u16 flipFlags = u16(((c.control >> 4) & 3) << 1);
  const u16* gp = gouraud ? g : nullptr;
  switch (t) {
    case 0: {
      u32 w = (c.size >> 5) & 0x1F8;
      u32 h = c.size & 0xFF;
      if (w == 0) w = 1;
      if (h <= 1) h = 1;
      // Corners name the last pixel, hence the minus one: a 16 by 8 sprite at (10, 20) ends at
      // (25, 27). Vdp1AddQuad later moves the edges outward.
      const CoordS32 corners[4] = {a, {a.x + s32(w) - 1, a.y}, {a.x + s32(w) - 1, a.y + s32(h) - 1},
                                   {a.x, a.y + s32(h) - 1}};
      Vdp1AddQuad(c, corners, flipFlags, gp);
      break;
    }
    case 1: {
      s32 left, right, top, bottom;
      // Works on the raw coordinates and adds the local origin afterwards, because the second
      // value may be a size, which must not be shifted.
      ZoomSpan((c.control >> 8) & 3, Signed13(c.xa), Signed13(c.xb), Signed13(c.xc), left, right);
      ZoomSpan((c.control >> 10) & 3, Signed13(c.ya), Signed13(c.yb), Signed13(c.yc), top, bottom);
      left += localX;
      right += localX;
      top += localY;
      bottom += localY;
      const CoordS32 corners[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
      Vdp1AddQuad(c, corners, flipFlags, gp);
      break;
    }
    case 2:
    case 3: {
      const CoordS32 corners[4] = {a, b, cc, d};
      Vdp1AddQuad(c, corners, flipFlags, gp);
      break;
    }
    case 4: {
      const CoordS32 corners[4] = {a, b, cc, d};
      // Flag 1 replaces the flip bits, which a polygon does not use.
      Vdp1AddQuad(c, corners, 1, gp);
      break;
    }
    case 5:
    case 7:
      // The four sides close the loop, each taking the shading colours of its own two ends.
      Vdp1AddLine(c, a, b, g[0], g[1]);
      Vdp1AddLine(c, b, cc, g[1], g[2]);
      Vdp1AddLine(c, cc, d, g[2], g[3]);
      Vdp1AddLine(c, d, a, g[3], g[0]);
      break;
    case 6:
      Vdp1AddLine(c, a, b, g[0], g[1]);
      break;
  }
}

// Turns four inclusive pixel corners into a queued quad whose edges enclose those pixels.
void Renderer::Vdp1AddQuad(const Command& c, const CoordS32 corners[4], u16 flags,
                           const u16* gouraud) {
  // Drops the quad only when all four corners lie beyond the same edge; one that merely surrounds
  // the screen is kept. The horizontal limits grow by the extra width so that quads in the side
  // margins survive.
  const s32 e = s32(extraWidth);
  bool allLeft = true, allRight = true, allAbove = true, allBelow = true;
  for (int i = 0; i < 4; ++i) {
    allLeft = allLeft && corners[i].x < -e;
    allRight = allRight && corners[i].x > s32(systemClipRight) + e;
    allAbove = allAbove && corners[i].y < 0;
    allBelow = allBelow && corners[i].y > s32(systemClipBottom);
  }
  if (allLeft || allRight || allAbove || allBelow) return;
  Quad q = {};
  float mx = 0, my = 0;
  for (int i = 0; i < 4; ++i) {
    mx += float(corners[i].x);
    my += float(corners[i].y);
  }
  mx /= 4;
  my /= 4;
  // Each corner moves to the outer edge of its pixel; near the mean the corner's role decides.
  static constexpr bool kTieHighX[4] = {false, true, true, false};
  static constexpr bool kTieHighY[4] = {false, false, true, true};
  // The shader walks the quad from the corners' own pixels, so which corners moved goes with it.
  u16 moved = 0;
  // An edge from 10 to 25 becomes 10 to 26, covering 16 pixels. If all corners share one pixel,
  // the tie tables still open it into a one-pixel square.
  for (int i = 0; i < 4; ++i) {
    const float x = float(corners[i].x), y = float(corners[i].y);
    const bool highX = std::fabs(x - mx) <= 0.01f ? kTieHighX[i] : x > mx;
    const bool highY = std::fabs(y - my) <= 0.01f ? kTieHighY[i] : y > my;
    q.corners[i][0] = highX ? x + 1 : x;
    q.corners[i][1] = highY ? y + 1 : y;
    // Two bits per corner, x below y. An upright rectangle listed clockwise from its top left
    // gives 0xB4, which ends up in the upper byte of the flags.
    moved = u16(moved | (highX ? 1 : 0) << (2 * i) | (highY ? 1 : 0) << (2 * i + 1));
  }
  Vdp1FinishQuad(q, c, u16(flags | moved << 8), gouraud);
  // Counts pixels along the longer of the two sides joining corners 0-3 and 1-2, from the unmoved
  // corners: y 20 to 27 gives 8. It must follow Vdp1FinishQuad, which resets steps to 1.
  const s32 steps = 1 + std::max({std::abs(corners[3].x - corners[0].x),
                                  std::abs(corners[3].y - corners[0].y),
                                  std::abs(corners[2].x - corners[1].x),
                                  std::abs(corners[2].y - corners[1].y)});
  q.steps = u16(std::min(steps, 16383));
  DoubleInterlaceQuad(q);
  WidenQuad(q);
  frame.quads.push_back(q);
}

// Builds a one-pixel-wide quad around the line through the pixel centres, extended half a pixel at
// both ends. From (10, 5) to (13, 5) it covers x 10 to 14 and y 5 to 6.
void Renderer::Vdp1AddLine(const Command& c, CoordS32 p0, CoordS32 p1, u16 color0, u16 color1) {
  float dx = float(p1.x - p0.x), dy = float(p1.y - p0.y);
  const float length = std::sqrt(dx * dx + dy * dy);
  // Coinciding ends have no direction; choosing a horizontal one avoids dividing by zero and
  // yields a single-pixel square.
  if (length < 0.01f) {
    dx = 1;
    dy = 0;
  } else {
    dx /= length;
    dy /= length;
  }
  const float e0x = float(p0.x) + 0.5f - dx / 2, e0y = float(p0.y) + 0.5f - dy / 2;
  const float e1x = float(p1.x) + 0.5f + dx / 2, e1y = float(p1.y) + 0.5f + dy / 2;
  const float nx = -dy / 2, ny = dx / 2;
  Quad q = {};
  q.corners[0][0] = e0x - nx;
  q.corners[0][1] = e0y - ny;
  q.corners[1][0] = e1x - nx;
  q.corners[1][1] = e1y - ny;
  q.corners[2][0] = e1x + nx;
  q.corners[2][1] = e1y + ny;
  q.corners[3][0] = e0x + nx;
  q.corners[3][1] = e0y + ny;
  const bool gouraud = (c.drawMode & 4) != 0;
  // Corners 0 and 3 lie at the first end, 1 and 2 at the second.
  const u16 g[4] = {color0, color1, color1, color0};
  Vdp1FinishQuad(q, c, 1 | 32, gouraud ? g : nullptr);
  DoubleInterlaceQuad(q);
  WidenQuad(q);
  frame.quads.push_back(q);
}

// Fills in what sprites, polygons and lines share. It must run before DoubleInterlaceQuad and
// WidenQuad, which adjust the clips and flags set here.
void Renderer::Vdp1FinishQuad(Quad& q, const Command& c, u16 flags, const u16* gouraud) {
  q.clip[0] = 0;
  q.clip[1] = 0;
  // Clip registers name the last visible pixel, while the quad stores exclusive edges: 319 becomes
  // 320.
  q.clip[2] = float(systemClipRight) + 1;
  q.clip[3] = float(systemClipBottom) + 1;
  for (float& v : q.clipOut) v = 0;
  if (c.drawMode & 0x400) {
    const float user[4] = {float(userClipLeft), float(userClipTop), float(userClipRight) + 1,
                           float(userClipBottom) + 1};
    // Bit 0x200 keeps the user rectangle as an area to leave out; otherwise it is intersected with
    // the system clip. An all-zero clipOut means no such area.
    if (c.drawMode & 0x200) {
      for (int i = 0; i < 4; ++i) q.clipOut[i] = user[i];
    } else {
      q.clip[0] = std::max(q.clip[0], user[0]);
      q.clip[1] = std::max(q.clip[1], user[1]);
      q.clip[2] = std::min(q.clip[2], user[2]);
      q.clip[3] = std::min(q.clip[3], user[3]);
    }
  }
  q.texAddress = u32(c.source) * 8;
  // Colour mode 5 needs 16-byte alignment, but the source field counts in eights: 0x18 becomes
  // 0x10.
  if (((c.drawMode >> 3) & 7) == 5) q.texAddress &= ~0xFu;
  q.texWidth = u16(((c.size >> 8) & 0x3F) * 8);
  q.texHeight = c.size & 0xFF;
  q.color = c.color;
  q.mode = c.drawMode;
  q.flags = u16(flags | (vdp1.eos << 4));
  q.steps = 1;
  for (int i = 0; i < 4; ++i) q.gouraud[i] = gouraud ? gouraud[i] : 0;
  // Quads with these mode bits are counted but still queued.
  if ((c.drawMode & 1) || (c.drawMode & 0x8000)) ++gpuUnsupportedCommands;
}

// Converts a quad from frame lines to the lines of one field; it changes nothing outside double
// interlace.
void Renderer::DoubleInterlaceQuad(Quad& q) const {
  if (!(vdp1.die == 1 && vdp2.interlace == 3)) return;
  // The quad is still walked over the frame's full lines, of which this field keeps every other.
  q.flags = u16(q.flags | 64 | (vdp1.dil ? 128 : 0));
  for (auto& corner : q.corners) corner[1] /= 2;
  // A clip's lines become the first field line at or below each edge that holds one of them.
  const float odd = vdp1.dil ? 1.0f : 0.0f;
  for (float* v : {&q.clip[1], &q.clip[3], &q.clipOut[1], &q.clipOut[3]}) *v = std::ceil((*v - odd) / 2);
}

// Shifts the quad right by the left margin. Clips that reach the picture's edge open into the
// margins, while narrower ones just move: with width 320 and margin 40, a right edge of 320
// becomes 400, but 200 becomes 240.
void Renderer::WidenQuad(Quad& q) const {
  if (extraWidth == 0) return;
  const float e = float(extraWidth);
  const float w = float(displayWidth > 352 ? displayWidth >> 1 : displayWidth);
  for (auto& corner : q.corners) corner[0] += e;
  if (q.clip[0] > 0) q.clip[0] += e;
  if (q.clip[2] < w)
    q.clip[2] += e;
  else
    q.clip[2] = w + 2 * e;
  // An unset rectangle must stay all zero.
  if (q.clipOut[2] > q.clipOut[0]) {
    q.clipOut[0] += e;
    q.clipOut[2] += e;
  }
}

// Queues a filled quad from the registers latched at the last swap. It bypasses the shared quad
// steps, so neither the drawing clips nor the widening apply, and it handles interlace and margins
// itself.
void Renderer::Vdp1Erase() {
  const u32 xLimit = (vdp2.horizontalRes & 1) ? 428 : 400;
  const u32 s = vdp2.interlace == 3 ? 1 : 0;
  const u32 h = displayHeight >> s;
  const u32 x1 = std::min<u32>(xLimit, vdp1.swapEraseX1);
  const u32 x3 = std::min<u32>(xLimit, vdp1.swapEraseX3);
  // Limits are applied in field lines, then scaled back to frame lines when interlaced.
  const u32 y1 = std::min<u32>(h, vdp1.swapEraseY1) << s;
  const u32 y3 = (std::min<u32>(h, vdp1.swapEraseY3) << s) + 1;
  if (x1 >= x3 || y1 >= y3) return;
  const u32 w = displayWidth > 352 ? displayWidth >> 1 : displayWidth;
  // Only an erase spanning the full width also covers both margins: 320 with a margin of 40
  // reaches 400.
  const float m = (vdp1.swapEraseX1 == 0 && x3 >= w) ? float(2 * extraWidth) : 0.0f;
  // Queued before the quad is added, so the current size is that quad's index.
  frame.events.push_back({0, u32(frame.quads.size()), 1, 0});
  Quad q = {};
  q.corners[0][0] = float(x1);
  q.corners[0][1] = float(y1);
  q.corners[1][0] = float(x3) + m;
  q.corners[1][1] = float(y1);
  q.corners[2][0] = float(x3) + m;
  q.corners[2][1] = float(y3);
  q.corners[3][0] = float(x1);
  q.corners[3][1] = float(y3);
  q.clip[2] = 4096;
  q.clip[3] = 4096;
  q.color = vdp1.swapEraseData;
  q.flags = 9;
  q.steps = 1;
  frame.quads.push_back(q);
}

// Carries no quads; its place in the event list separates what comes before the swap from what
// follows.
void Renderer::Vdp1Swap() { frame.events.push_back({1, 0, 0, 0}); }

// Marks where the pass's quads start; Vdp1EndDraw derives their count from it.
void Renderer::Vdp1BeginDraw() { firstQuad = u32(frame.quads.size()); }

void Renderer::Vdp1EndDraw() {
  // The last field is the index of the copy appended next, so the event must be pushed first.
  frame.events.push_back({2, firstQuad, u32(frame.quads.size()) - firstQuad,
                          u32(frame.vdp1Copies.size())});
  // Copies all 512 KB, so later writes to VDP1 memory cannot change the textures of this pass. A
  // zero-filled copy stands in when there is no memory, keeping the index valid.
  if (memory.vdp1Ram)
    frame.vdp1Copies.emplace_back(memory.vdp1Ram, memory.vdp1Ram + 0x80000);
  else
    frame.vdp1Copies.emplace_back(0x80000, 0);
}

}  // namespace nemrecomp::video
