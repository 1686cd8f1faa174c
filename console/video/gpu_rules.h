// The GPU path's rules that need no GPU: where a picture goes in a window, the output and sprite
// sizes, the byte layout of one frame's uploads, the vertices of a VDP1 quad and the C++ mirrors of
// the shaders' uniform blocks.
#pragma once

#include <cstddef>

#include "console/types.h"
#include "console/video/renderer.h"

namespace nemrecomp::video {

// Where a picture goes in a window, in the window's pixels, origin top left.
struct Placement {
  float x = 0, y = 0, width = 0, height = 0;
};

// scaling: 0 sharp, 1 whole multiples of the line count, 2 smooth.
// shape: 0 the given aspect, 1 square pixels, 2 fill the window, 3 as is.
Placement FitPicture(s32 windowWidth, s32 windowHeight, float pictureWidth, float pictureHeight, float aspect,
                     s32 scaling, s32 shape);

// What Fit and SizeFor read of the Gpu.
struct PictureSettings {
  u32 layerWidth = 0, layerLines = 0;  // 0 before the first frame
  float aspect = 1.3333334f;
  s32 scaling = 0, shape = 0;
  bool overlayShown = false;  // and an overlay picture exists
  u32 overlayHeight = 0;
  bool presentedElsewhere = false;
  u32 internalScale = 0;
};

Placement Fit(const PictureSettings& settings, s32 windowWidth, s32 windowHeight);

struct OutputSize {
  u32 width = 16, height = 16;
};
// The output picture's size for a window of this size; never below 16 on either side.
OutputSize SizeFor(const PictureSettings& settings, s32 windowWidth, s32 windowHeight);
// A size asked for from outside, with the same lower bound.
OutputSize RequestedSize(u32 width, u32 height);

// Sprite texture pixels per VDP1 pixel, 1 to 8: the wanted scale, or else the smallest at which the
// sprite texture is at least twice the wanted output height.
u32 SpriteScale(u32 internalScale, u32 spriteLines, u32 requestedHeight);

// Samples per output pixel along each axis (1 to 4): the sprite texture's height over the output's.
u32 Supersampling(u32 outputHeight, u32 spriteTextureHeight);

inline constexpr u32 kVdp1CopyBytes = 524288;
inline constexpr u32 kBytesPerQuad = 624;

// Byte offsets of one frame's uploads in the upload buffer.
struct UploadLayout {
  u64 vertices = 0;        // V: 624 per quad, at offset 0
  u64 copies = 0;          // V: the first VDP1 copy; copy i at V + i x 524,288
  u64 planes = 0;          // B: the five layer planes, P apart
  u64 planeStride = 0;     // P
  u64 window = 0;          // B + 5P
  u64 windowStride = 0;    // W
  u64 back = 0;            // 2,048 reserved
  u64 colors = 0;          // 8,192
  u64 vdp2 = 0;            // 524,288
  u64 floorRecords = 0;    // 16,384
  u64 total = 0;           // T
};
UploadLayout LayoutFor(u64 quads, u64 vdp1Copies, u32 rowWidth, u32 lines);
// Writes one frame's uploads at the layout's offsets into `to` (layout.total bytes): vertices,
// VDP1 copies, planes, window bytes, back entries, colours, VDP2 memory and floor records. What
// the frame lacks is written as zeros, so the bytes depend on the frame and the sprite scale alone.
void WriteFrameUploads(const Frame& frame, const UploadLayout& layout, u32 spriteScale, u8* to);

// One vertex of a VDP1 quad as the polygon shaders read it.
struct SpriteVertex {
  float position[2];  // a corner of the drawn rectangle, VDP1 pixels
  float ab[4];        // corners A and B
  float cd[4];        // corners C and D
  float clip[4];
  float clipOut[4];
  u32 tex[4];      // address; width | height << 10 | steps << 18; mode | flags << 16; colour
  u32 gouraud[4];  // A, B, C, D
};
static_assert(sizeof(SpriteVertex) == 104);
static_assert(offsetof(SpriteVertex, position) == 0 && offsetof(SpriteVertex, ab) == 8);
static_assert(offsetof(SpriteVertex, cd) == 24 && offsetof(SpriteVertex, clip) == 40);
static_assert(offsetof(SpriteVertex, clipOut) == 56 && offsetof(SpriteVertex, tex) == 72);
static_assert(offsetof(SpriteVertex, gouraud) == 88);
static_assert(sizeof(SpriteVertex) * 6 == kBytesPerQuad);

// Two triangles over the quad's bounding rectangle cut to its clip rectangle.
void QuadVertices(const Quad& quad, SpriteVertex out[6]);
// The same pixels for a sprite texture of `scale` texture pixels a VDP1 pixel, but with the
// polygon shader run over fewer of those it would discard: unless the quad is a fill (whose every
// covered pixel is written), the two triangles cover the quad's tightest turned rectangle widened
// beyond the walk's reach, and the clip rectangle narrows to the bounding rectangle the shader
// would have been run over. Where that rectangle's edges pass too close to pixel centres for the
// shader's test to be sure of matching the rasteriser's, it is QuadVertices.
void QuadCoverVertices(const Quad& quad, u32 scale, SpriteVertex out[6]);

// The polygon shader's build for a quad: -1 for the plain build (fills), else the build that
// leaves out the branches such a quad never takes: 0 untextured, 2 + 2 x the class of its colour
// mode (0, 1, 2 to 4, 5 and up), or kLineKind for a line; plus 1 when Gouraud-shaded. The builds
// below kLineKind read the quad's line table.
inline constexpr int kLineKind = 10, kPolygonKinds = 12;
int PolygonKind(const Quad& quad);

// The line table the kind builds read a quad's lines' ends from: rows of 2 ^ kLineTableShift
// entries, each quad from its own first row on. The rows a quad needs at this scale, enough for
// every line its walk can have; 0 for a fill or a line (see PolygonKind), or a quad whose walk is
// longer than kLineTableMostRows rows or whose corners on the walk's grid need more than 16 bits,
// which the plain build draws.
inline constexpr u32 kLineTableShift = 8, kLineTableMostRows = 64;
u32 LineTableRows(const Quad& quad, u32 scale);

// Texture pixels [x0, x1) x [y0, y1), row 0 at the top.
struct PixelRect {
  u32 x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
// The pixels of a sprite texture (scale texture pixels a VDP1 pixel, width x height in all) that
// a solid quad (flags bit 3) writes its colour to: the rectangle QuadVertices covers, when it lies
// on whole VDP1 pixels and nothing is clipped out of it, since then every pixel is wholly in or
// out. False for any other quad.
bool SolidRectangle(const Quad& quad, u32 scale, u32 width, u32 height, PixelRect& rect);

// The polygon shaders' blocks: the VDP1 picture size, and the sprite texture's scale.
struct SpriteVertexUniforms {
  float size[4];
};
struct SpriteFragmentUniforms {
  float scale[4];
};
static_assert(sizeof(SpriteVertexUniforms) == 16 && sizeof(SpriteFragmentUniforms) == 16);

// The composition shader's block (std140: every member is a 16-byte vector, so no padding).
struct ComposeUniforms {
  float size[4];  // layer grid width, lines; sprite texture width, height
  s32 sprite[4];  // type, mixed, window bits, colour base
  s32 priLow[4];
  s32 priHigh[4];
  s32 misc[4];  // shadow mask, supersampling, border dots, the sprite type's rules (set by the pass)
  float colorOffset[7][4];
  s32 floorSize[4];  // lines, dots across, flag bits, priority
  s32 floorMore[4];  // colour base, character bits, palette bits, access mask
  u32 floorPlanes[4][4];
};
static_assert(sizeof(ComposeUniforms) == 288);
static_assert(offsetof(ComposeUniforms, sprite) == 16 && offsetof(ComposeUniforms, priLow) == 32);
static_assert(offsetof(ComposeUniforms, priHigh) == 48 && offsetof(ComposeUniforms, misc) == 64);
static_assert(offsetof(ComposeUniforms, colorOffset) == 80 && offsetof(ComposeUniforms, floorSize) == 192);
static_assert(offsetof(ComposeUniforms, floorMore) == 208 && offsetof(ComposeUniforms, floorPlanes) == 224);

// How a frame's composition runs; every build gives the plain build's picture for the frames it is
// chosen for. Floorless: no floor line is drawn by the shader. Grid: floorless with one sample a
// pixel and the sprite texture at the layer grid's size, so each output pixel is one layer dot's
// colour, which is worked out once at the grid's size and spread over the output. Split: floorless
// at kSplitSamples samples a pixel on an output no smaller than the grid; the pixels whose samples
// all read the same inputs are composed once, those whose samples read alike along each row once
// a row, the rest as Floorless. DotSplit: Split where the floor lines are the grid's lines (or
// none), with what each layer dot gives apart from its sprite worked out once at the grid's size.
enum class ComposeBuild { Plain, Floorless, Grid, Split, DotSplit };
inline constexpr u32 kSplitSamples = 2;
ComposeBuild ComposeBuildFor(const Frame& frame, u32 spriteTextureWidth, u32 spriteTextureHeight, u32 samples,
                             u32 outputWidth, u32 outputHeight);

// Parts of the composition a frame's block leaves unused, as bits: a build left without them gives the
// plain build's picture for that block. Offset: every colour offset is zero. Border: no border dots.
// (Leaving out the mixed sprites, the sprite window or shadow as well made llvmpipe's code slower.)
enum ComposeTrim : u32 {
  kTrimOffset = 1,
  kTrimBorder = 2,
  kComposeTrims = 4,  // one past the largest set of bits
};
u32 ComposeTrimsFor(const ComposeUniforms& uniforms);

// The sprite type's colour bits, priority shift and priority bits, and whether bit 15 is a shadow
// bit, as the composition reads them: bits 0-3, 4-7, 8-9 and 10.
s32 SpriteTypeRules(s32 type);

// The composition block for a frame: the layer grid and sprite texture sizes, the sprite, shadow,
// colour-offset and floor settings, and n samples per axis.
ComposeUniforms ComposeUniformsFor(const Frame& frame, u32 spriteTextureWidth, u32 spriteTextureHeight,
                                   u32 samples);

}  // namespace nemrecomp::video
