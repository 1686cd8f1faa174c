// The GPU path's placement, size, layout and vertex rules.
#include "console/video/gpu_rules.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "console/video/sprite_types.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace nemrecomp::video {
namespace {

// Nearest integer, halves away from zero; the constant just below a half keeps 0.49999997 itself
// from rounding up.
float Round(float v) { return std::trunc(v + std::copysign(0.49999997f, v)); }

// A picture of more than 300 lines is interlaced: it is placed like one of its fields.
float FieldLines(float lines) { return lines > 300 ? lines / 2 : lines; }

u64 Up16(u64 v) { return (v + 15) & ~u64(15); }

}  // namespace

Placement FitPicture(s32 windowWidth, s32 windowHeight, float pictureWidth, float pictureHeight, float aspect,
                     s32 scaling, s32 shape) {
  const float W = float(windowWidth), H = float(windowHeight);
  if (shape == 3) {
    const float h0 = FieldLines(pictureHeight);
    if (H > h0 && H < 2 * h0) return {0, std::floor((H - h0) / 2), W, h0};
    return {0, 0, W, H};
  }
  float a = aspect;
  if (shape == 2 && windowHeight > 0) a = W / H;
  if (shape == 1 && pictureHeight > 0) a = pictureWidth / pictureHeight;
  float w = 0, h = 0;
  bool fitted = false;
  if (scaling == 1) {
    const s32 base = s32(FieldLines(pictureHeight));
    const s32 k = windowHeight / std::max(base, 1);
    if (k > 0) {
      if (shape == 2) {
        w = W, h = float(base * k), fitted = true;
      } else {
        for (s32 m = k; m >= 1 && !fitted; --m) {
          const float hm = float(base * m), wm = Round(a * hm);
          if (wm <= W) w = wm, h = hm, fitted = true;
        }
      }
    }
  }
  if (!fitted) {
    w = std::min(Round(a * H), W);
    h = shape == 2 ? H : Round(w / a);
  }
  return {std::floor((W - w) / 2), std::floor((H - h) / 2), w, h};
}

Placement Fit(const PictureSettings& s, s32 windowWidth, s32 windowHeight) {
  const float pw = s.layerWidth ? float(s.layerWidth) : 352.f;
  float ph = s.layerLines ? float(s.layerLines) : 224.f;
  if (s.shape == 3 && s.overlayShown) ph = float(s.overlayHeight);
  return FitPicture(windowWidth, windowHeight, pw, ph, s.aspect, s.scaling, s.shape);
}

OutputSize RequestedSize(u32 width, u32 height) { return {width < 17 ? 16 : width, height < 17 ? 16 : height}; }

OutputSize SizeFor(const PictureSettings& s, s32 windowWidth, s32 windowHeight) {
  u32 c = 0;
  if (s.presentedElsewhere) c = 1;
  else if (s.scaling == 2 && s.internalScale != 0) c = s.internalScale;
  if (c) {
    const u32 lines = s.layerLines ? s.layerLines : 224;
    return RequestedSize(u32(float(lines) * s.aspect + 0.5f) * c, lines * c);
  }
  const Placement p = Fit(s, windowWidth, windowHeight);
  return RequestedSize(p.width > 0 ? u32(p.width) : 0, p.height > 0 ? u32(p.height) : 0);
}

u32 SpriteScale(u32 internalScale, u32 spriteLines, u32 requestedHeight) {
  u32 s = internalScale;
  if (s == 0 && spriteLines) s = u32((u64(spriteLines) + 2 * u64(requestedHeight) - 1) / spriteLines);
  return s == 0 ? 1 : std::min(s, 8u);
}

u32 Supersampling(u32 outputHeight, u32 spriteTextureHeight) {
  if (outputHeight == 0) return 1;
  return std::clamp((spriteTextureHeight + outputHeight / 2) / outputHeight, 1u, 4u);
}

UploadLayout LayoutFor(u64 quads, u64 vdp1Copies, u32 rowWidth, u32 lines) {
  UploadLayout l;
  l.vertices = kBytesPerQuad * quads;
  l.copies = l.vertices;
  l.planes = l.vertices + vdp1Copies * kVdp1CopyBytes;
  l.planeStride = Up16(u64(rowWidth) * lines * 4);
  l.windowStride = Up16(u64(rowWidth) * lines);
  l.window = l.planes + 5 * l.planeStride;
  l.back = l.window + l.windowStride;
  l.colors = l.back + 2048;
  l.vdp2 = l.colors + 8192;
  l.floorRecords = l.vdp2 + 524288;
  l.total = l.floorRecords + 16384;
  return l;
}

namespace {

// The quad's bounding rectangle cut to its clip rectangle: left, top, right, bottom.
void ClippedBounds(const Quad& q, float rect[4]) {
  float minX = q.corners[0][0], maxX = minX, minY = q.corners[0][1], maxY = minY;
  for (const auto& c : q.corners) {
    minX = std::min(minX, c[0]), maxX = std::max(maxX, c[0]);
    minY = std::min(minY, c[1]), maxY = std::max(maxY, c[1]);
  }
  // Halved for double interlace, a quad's last line may sit on its field line's upper half.
  if (q.flags & 64) maxY += 0.5f;
  rect[0] = std::max(q.clip[0], minX), rect[1] = std::max(q.clip[1], minY);
  rect[2] = std::max(std::min(q.clip[2], maxX), rect[0]), rect[3] = std::max(std::min(q.clip[3], maxY), rect[1]);
}

// The two triangles over a rectangle, as (left, top, right, bottom) picks.
constexpr int kRectangleCorners[6][2] = {{0, 1}, {2, 1}, {2, 3}, {0, 1}, {2, 3}, {0, 3}};

// Each vertex is written field by field straight into place: these land in mapped buffer memory,
// and a vertex built whole on the stack and copied out six times stalls on its own narrow stores.
void WriteQuad(const Quad& q, const float clip[4], const float positions[6][2], SpriteVertex out[6]) {
  const u32 tex1 = u32(q.texWidth) | u32(q.texHeight) << 10 | u32(q.steps) << 18;
  const u32 tex2 = u32(q.mode) | u32(q.flags) << 16;
  for (int i = 0; i < 6; ++i) {
    SpriteVertex& v = out[i];
    v.position[0] = positions[i][0], v.position[1] = positions[i][1];
    std::memcpy(v.ab, q.corners[0], sizeof v.ab);
    std::memcpy(v.cd, q.corners[2], sizeof v.cd);
    std::memcpy(v.clip, clip, sizeof v.clip);
    std::memcpy(v.clipOut, q.clipOut, sizeof v.clipOut);
    v.tex[0] = q.texAddress, v.tex[1] = tex1, v.tex[2] = tex2, v.tex[3] = q.color;
    for (int k = 0; k < 4; ++k) v.gouraud[k] = q.gouraud[k];
  }
}

void RectanglePositions(const float rect[4], float positions[6][2]) {
  for (int i = 0; i < 6; ++i)
    positions[i][0] = rect[kRectangleCorners[i][0]], positions[i][1] = rect[kRectangleCorners[i][1]];
}

}  // namespace

void QuadVertices(const Quad& q, SpriteVertex out[6]) {
  float rect[4], positions[6][2];
  ClippedBounds(q, rect);
  RectanglePositions(rect, positions);
  WriteQuad(q, q.clip, positions, out);
}

namespace {

// Where QuadCoverVertices may narrow the quad's cover: false when it must be QuadVertices.
bool Coverable(const Quad& q, u32 scale, const float rect[4]) {
  // A fill writes every pixel it is run on; an interlaced line's dots land on half its rows.
  if ((q.flags & 8) || (q.flags & (32 | 64)) == (32 | 64)) return false;
  for (const auto& c : q.corners)
    if (!(std::fabs(c[0]) <= 65536.f && std::fabs(c[1]) <= 65536.f)) return false;
  // The rasteriser snaps the rectangle's corners to a fraction of a pixel before it tests pixel
  // centres, so the shader's exact test agrees with it only where no centre is that close.
  for (int k = 0; k < 4; ++k) {
    const double t = double(rect[k]) * scale - 0.5, off = std::fabs(t - std::nearbyint(t));
    if (off < 1.0 / 64) return false;
  }
  return true;
}

// A convex quad widened: each side moved out by margin, each corner where its two moved sides
// meet. The widened quad holds every point within margin of the quad. Its area, or 0 where the
// quad is not strictly convex or too thin for its corners to be worked out well.
float WidenedConvexQuad(const Quad& q, float margin, float out[4][2]) {
  double turn[4], normal[4][2];
  for (int k = 0; k < 4; ++k) {
    const float* p = q.corners[k];
    const float* n = q.corners[(k + 1) & 3];
    const float* m = q.corners[(k + 2) & 3];
    const double ex = double(n[0]) - p[0], ey = double(n[1]) - p[1];
    turn[k] = ex * (double(m[1]) - n[1]) - ey * (double(m[0]) - n[0]);
    const double length = std::sqrt(ex * ex + ey * ey);
    if (!(length >= 1)) return 0;
    normal[k][0] = ey / length, normal[k][1] = -ex / length;
  }
  const bool leftTurns = turn[0] > 0;
  for (double t : turn)
    if (!(leftTurns ? t > 0 : t < 0)) return 0;
  // The normals point to each side's right, outward where the corners turn left.
  const double outward = leftTurns ? margin : -margin;
  double area = 0, corner[4][2];
  for (int k = 0; k < 4; ++k) {
    const double* a = normal[(k + 3) & 3];
    const double* b = normal[k];
    const double meet = 1 + a[0] * b[0] + a[1] * b[1];
    // A corner sharper than about 20 degrees reaches too far out to be worth it.
    if (!(meet > 0.07)) return 0;
    corner[k][0] = q.corners[k][0] + outward * (a[0] + b[0]) / meet;
    corner[k][1] = q.corners[k][1] + outward * (a[1] + b[1]) / meet;
  }
  for (int k = 0; k < 4; ++k) {
    const double* p = corner[k];
    const double* n = corner[(k + 1) & 3];
    area += p[0] * n[1] - p[1] * n[0];
    out[k][0] = float(p[0]), out[k][1] = float(p[1]);
  }
  return float(std::fabs(area) / 2);
}

// The widened quad's two triangles, as corner picks.
constexpr int kWidenedCorners[6] = {0, 1, 2, 0, 2, 3};

}  // namespace

void QuadCoverVertices(const Quad& q, u32 scale, SpriteVertex out[6]) {
  float rect[4], positions[6][2];
  ClippedBounds(q, rect);
  RectanglePositions(rect, positions);
  if (!Coverable(q, scale, rect)) {
    WriteQuad(q, q.clip, positions, out);
    return;
  }
  // Every dot the walk writes lies within three and a half grid dots of the corners' hull along
  // each axis (rounded corners, edge and line steps, the extra dot, the pixel's half), so within
  // five in any direction. A line is a VDP1 pixel thick at any scale, and a double-interlaced
  // quad's last line may sit half a VDP1 pixel lower: those keep a VDP1 pixel more.
  const float margin = ((q.flags & (32 | 64)) ? 1 : 0) + 5 / float(std::max(scale, 1u));
  // The tightest rectangle around four points has a side along one of the lines between them.
  float best = -1, ux = 1, uy = 0, lo[2] = {0, 0}, hi[2] = {0, 0};
  for (int i = 0; i < 4; ++i)
    for (int j = i + 1; j < 4; ++j) {
      const float dx = q.corners[j][0] - q.corners[i][0], dy = q.corners[j][1] - q.corners[i][1];
      const float length = std::sqrt(dx * dx + dy * dy);
      if (!(length > 0)) continue;
      const float ax = dx / length, ay = dy / length;
      float l[2] = {INFINITY, INFINITY}, h[2] = {-INFINITY, -INFINITY};
      for (const auto& c : q.corners) {
        const float along = c[0] * ax + c[1] * ay, across = c[1] * ax - c[0] * ay;
        l[0] = std::min(l[0], along), h[0] = std::max(h[0], along);
        l[1] = std::min(l[1], across), h[1] = std::max(h[1], across);
      }
      const float area = (h[0] - l[0]) * (h[1] - l[1]);
      if (best < 0 || area < best) {
        best = area, ux = ax, uy = ay;
        for (int k = 0; k < 2; ++k) lo[k] = l[k], hi[k] = h[k];
      }
    }
  if (best < 0) lo[0] = hi[0] = q.corners[0][0], lo[1] = hi[1] = q.corners[0][1];
  for (int k = 0; k < 2; ++k) lo[k] -= margin, hi[k] += margin;
  // The shader keeps to the rectangle; the turned one only spares it the pixels around the quad,
  // and a convex quad widened spares it those by the turned one's corners. Where the rectangle
  // is the least (an upright quad) neither is worked out.
  const float turnedArea = (hi[0] - lo[0]) * (hi[1] - lo[1]);
  if (turnedArea < (rect[2] - rect[0]) * (rect[3] - rect[1])) {
    float widened[4][2];
    const float widenedArea = WidenedConvexQuad(q, margin, widened);
    if (widenedArea > 0 && widenedArea < turnedArea) {
      for (int i = 0; i < 6; ++i)
        positions[i][0] = widened[kWidenedCorners[i]][0], positions[i][1] = widened[kWidenedCorners[i]][1];
    } else {
      // Back from (along, across) to the picture: along runs (ux, uy), across (-uy, ux).
      const float turned[4] = {lo[0], lo[1], hi[0], hi[1]};
      for (int i = 0; i < 6; ++i) {
        const float along = turned[kRectangleCorners[i][0]], across = turned[kRectangleCorners[i][1]];
        positions[i][0] = along * ux - across * uy;
        positions[i][1] = along * uy + across * ux;
      }
    }
  }
  WriteQuad(q, rect, positions, out);
}

int PolygonKind(const Quad& q) {
  if (q.flags & 8) return -1;
  const int shaded = (q.mode & 4) ? 1 : 0;
  if (q.flags & 32) return kLineKind + shaded;
  if (q.flags & 1) return shaded;
  const int colorMode = (q.mode >> 3) & 7;
  const int colorClass = colorMode <= 1 ? colorMode : colorMode <= 4 ? 2 : 3;
  return 2 + 2 * colorClass + shaded;
}

u32 LineTableRows(const Quad& q, u32 scale) {
  const int kind = PolygonKind(q);
  if (kind < 0 || kind >= kLineKind) return 0;
  // On the walk's grid a corner moves by at most a half in rounding and one more back from its
  // pixel's outer edge, so an edge's walk has at most its span and two more steps.
  const double unitX = std::max(scale, 1u), unitY = (q.flags & 64) ? 2 * unitX : unitX;
  for (const auto& c : q.corners)
    if (!(std::fabs(c[0] * unitX) <= 32000 && std::fabs(c[1] * unitY) <= 32000)) return 0;
  double span = 0;
  for (const auto& [from, to] : {std::pair{0, 3}, std::pair{1, 2}}) {
    const double dx = std::fabs(double(q.corners[to][0]) - q.corners[from][0]) * unitX;
    const double dy = std::fabs(double(q.corners[to][1]) - q.corners[from][1]) * unitY;
    span = std::max({span, dx, dy});
  }
  const double lines = span + 4;
  if (!(lines <= double(kLineTableMostRows << kLineTableShift))) return 0;
  return (u32(lines) + (1u << kLineTableShift) - 1) >> kLineTableShift;
}

bool SolidRectangle(const Quad& q, u32 scale, u32 width, u32 height, PixelRect& rect) {
  if (!(q.flags & 8)) return false;
  // A clip-out rectangle that holds any point leaves a hole no rectangle clear can make.
  if (q.clipOut[0] < q.clipOut[2] && q.clipOut[1] < q.clipOut[3]) return false;
  if (!(q.clipOut[0] >= q.clipOut[2] || q.clipOut[1] >= q.clipOut[3])) return false;  // no number
  SpriteVertex v[6];
  QuadVertices(q, v);
  const float lo[2] = {v[0].position[0], v[0].position[1]}, hi[2] = {v[2].position[0], v[2].position[1]};
  u32 edges[4];
  const u32 limits[2] = {width, height};
  for (int i = 0; i < 4; ++i) {
    const float e = i < 2 ? lo[i] : hi[i - 2];
    // Whole pixels keep every pixel centre half a pixel off the edges, beyond any rounding.
    if (!(std::fabs(e) <= 65536.f) || e != std::floor(e)) return false;
    const float scaled = e * float(scale);
    edges[i] = scaled <= 0 ? 0 : u32(std::min(scaled, float(limits[i & 1])));
  }
  rect = {edges[0], edges[1], std::max(edges[0], edges[2]), std::max(edges[1], edges[3])};
  return true;
}

s32 SpriteTypeRules(s32 type) {
  const SpriteType& t = kSpriteTypes[u32(type) & 15];
  return s32(t.colorBits | t.priorityShift << 4 | t.priorityBits << 8 | (t.msb ? 1 << 10 : 0));
}

ComposeUniforms ComposeUniformsFor(const Frame& f, u32 spriteTextureWidth, u32 spriteTextureHeight,
                                   u32 samples) {
  ComposeUniforms u{};
  u.size[0] = float(f.rowWidth), u.size[1] = float(f.lines);
  u.size[2] = float(spriteTextureWidth), u.size[3] = float(spriteTextureHeight);
  u.sprite[0] = s32(f.spriteType);
  u.sprite[1] = f.spriteMixed ? 1 : 0;
  u.sprite[2] = (f.spriteWindowOn ? 1 : 0) | (f.spriteWindowCtl[0] ? 2 : 0) | (f.spriteWindowCtl[1] ? 4 : 0) |
                (f.spriteShown ? 8 : 0);
  u.sprite[3] = s32(f.spriteColorBase);
  for (int i = 0; i < 4; ++i) u.priLow[i] = f.spritePriorities[i], u.priHigh[i] = f.spritePriorities[4 + i];
  for (int t = 0; t < 7; ++t) {
    if (f.shadowOn[t]) u.misc[0] |= 1 << t;
    for (int c = 0; c < 3; ++c) u.colorOffset[t][c] = float(f.colorOffsets[t][c]) / 255.f;
  }
  u.misc[1] = s32(samples);
  u.misc[2] = s32(f.extraDots);
  const FloorFlags& ff = f.floorFlags;
  u.floorSize[0] = s32(f.floorCount);
  u.floorSize[1] = s32(f.floorWidth);
  u.floorSize[2] = (ff.cells2x2 ? 1 : 0) | (ff.twoWordNames ? 2 : 0) | (ff.characterMode ? 4 : 0) |
                   (ff.colors256 ? 8 : 0) | (ff.transparent ? 16 : 0) | (ff.specialPriorityMode1 ? 32 : 0) |
                   (ff.specialPriority ? 64 : 0) | (ff.overMode & 3) << 8 | (ff.planeWidth ? 1 << 12 : 0) |
                   (ff.planeHeight ? 1 << 13 : 0);
  u.floorSize[3] = ff.priority;
  u.floorMore[0] = s32(ff.colorOffset);
  u.floorMore[1] = s32(ff.supplementCharacter);
  u.floorMore[2] = s32(ff.supplementPalette);
  u.floorMore[3] = ff.banks;
  for (int i = 0; i < 16; ++i) u.floorPlanes[i >> 2][i & 3] = f.floorPlanes[i];
  return u;
}

ComposeBuild ComposeBuildFor(const Frame& f, u32 spriteTextureWidth, u32 spriteTextureHeight, u32 samples,
                             u32 outputWidth, u32 outputHeight) {
  // The floor line texture holds 512 lines; beyond them only the plain build reads the same.
  if (f.floorCount > 512 || (f.floorCount && !f.floorLines)) return ComposeBuild::Plain;
  for (u32 line = 0; line < f.floorCount; ++line) {
    const float kind = f.floorLines[line * 8 + 4];
    // The shader draws the floor for a kind neither below a half nor above one and a half.
    if (!(kind < 0.5f) && !(kind > 1.5f)) return ComposeBuild::Plain;
  }
  const bool oneDot = samples == 1 && spriteTextureWidth == f.rowWidth && spriteTextureHeight == f.lines &&
                      (f.floorCount == 0 || f.floorCount == f.lines);
  if (oneDot && u64(outputWidth) * outputHeight > u64(f.rowWidth) * f.lines) return ComposeBuild::Grid;
  // On a smaller output a pixel's samples mostly span several dots, so the test would seldom spare one.
  if (samples == kSplitSamples && outputWidth >= f.rowWidth && outputHeight >= f.lines)
    return f.floorCount == 0 || f.floorCount == f.lines ? ComposeBuild::DotSplit : ComposeBuild::Split;
  return ComposeBuild::Floorless;
}

u32 ComposeTrimsFor(const ComposeUniforms& u) {
  u32 trims = 0;
  bool offset = false;
  for (const auto& o : u.colorOffset) offset = offset || o[0] != 0.f || o[1] != 0.f || o[2] != 0.f;
  if (!offset) trims |= kTrimOffset;
  if (u.misc[2] == 0) trims |= kTrimBorder;
  return trims;
}

void WriteFrameUploads(const Frame& f, const UploadLayout& l, u32 spriteScale, u8* to) {
  // The vertices open the buffer; l.vertices is their byte count.
  SpriteVertex* vertices = reinterpret_cast<SpriteVertex*>(to);
  for (size_t i = 0; i < f.quads.size(); ++i) QuadCoverVertices(f.quads[i], spriteScale, vertices + 6 * i);
  for (size_t i = 0; i < f.vdp1Copies.size(); ++i) {
    u8* copy = to + l.copies + i * kVdp1CopyBytes;
    const size_t n = std::min<size_t>(f.vdp1Copies[i].size(), kVdp1CopyBytes);
    std::memcpy(copy, f.vdp1Copies[i].data(), n);
    std::memset(copy + n, 0, kVdp1CopyBytes - n);
  }
  const size_t dots = size_t(f.rowWidth) * f.lines;
  const u32* planes[5] = {f.rbg0Rows, f.nbg0Rows, f.nbg1Rows, f.nbg2Rows, f.nbg3Rows};
  for (int k = 0; k < 5; ++k) {
    u8* plane = to + l.planes + k * l.planeStride;
    if (planes[k]) std::memcpy(plane, planes[k], dots * 4);
    else std::memset(plane, 0, dots * 4);
  }
  u8* window = to + l.window;
  if (f.windowRows) {
    size_t i = 0;
#if defined(__SSE2__)
    // Sixteen bytes at a time: a byte equal to zero gives 0xFF, which turned over is the answer.
    const __m128i zero = _mm_setzero_si128(), ones = _mm_set1_epi8(-1);
    for (; i + 16 <= dots; i += 16) {
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(f.windowRows + i));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(window + i), _mm_xor_si128(_mm_cmpeq_epi8(b, zero), ones));
    }
#endif
    for (; i < dots; ++i) window[i] = f.windowRows[i] ? 255 : 0;
  } else {
    std::memset(window, 0, dots);
  }
  // The reserved back entries beyond the lines are never read, but zeros keep the upload the same
  // from run to run.
  u8* back = to + l.back;
  const size_t backBytes = size_t(std::min<u32>(f.lines, 512)) * 4;
  if (f.backRows) std::memcpy(back, f.backRows, backBytes);
  else std::memset(back, 0, backBytes);
  std::memset(back + backBytes, 0, 2048 - backBytes);
  if (f.colors) std::memcpy(to + l.colors, f.colors, 8192);
  else std::memset(to + l.colors, 0, 8192);
  if (f.vdp2) std::memcpy(to + l.vdp2, f.vdp2, 524288);
  else std::memset(to + l.vdp2, 0, 524288);
  if (f.floorLines) std::memcpy(to + l.floorRecords, f.floorLines, 16384);
  else std::memset(to + l.floorRecords, 0, 16384);
}

}  // namespace nemrecomp::video
