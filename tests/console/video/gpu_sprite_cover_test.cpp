// The polygon pass run over each quad's own cover gives, pixel for pixel, the picture it gives
// run over the quad's whole bounding rectangle; and the shader's build for one kind of quad (its
// lines' ends read from the line table) gives what the plain build gives. Random quads of every shape, flag and mode, at several scales, each
// drawn both ways onto the same texture.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "tests/console/video/gpu_env.h"

namespace nemrecomp::video {
namespace {

constexpr u32 kWidth = 48, kLines = 40;
constexpr u16 kUntouched = 0xDEAD;

struct Shapes {
  std::mt19937 random{20270101};
  float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); }
  int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); }

  // Corners on whole pixels mostly, as the VDP1's are, and now and then between them.
  float Coordinate(float lo, float hi) {
    const float c = Uniform(lo, hi);
    return Int(0, 3) == 0 ? c : std::floor(c);
  }

  void Corners(Quad& q, int shape) {
    const float w = float(kWidth), h = float(kLines);
    if (shape == 0) {  // anything, crossed or folded
      for (auto& c : q.corners) c[0] = Coordinate(-12, w + 12), c[1] = Coordinate(-12, h + 12);
    } else if (shape == 1) {  // a sliver: two ends a pixel or two wide
      const float x0 = Coordinate(-8, w + 8), y0 = Coordinate(-8, h + 8);
      const float x1 = Coordinate(-8, w + 8), y1 = Coordinate(-8, h + 8);
      const float ox = float(Int(-2, 2)), oy = float(Int(-2, 2));
      const float corners[4][2] = {{x0, y0}, {x1, y1}, {x1 + ox, y1 + oy}, {x0 + ox, y0 + oy}};
      std::memcpy(q.corners, corners, sizeof corners);
    } else if (shape == 2) {  // a line's band, as the renderer makes it
      const float x0 = std::floor(Uniform(-6, w + 6)), y0 = std::floor(Uniform(-6, h + 6));
      const float x1 = Int(0, 5) == 0 ? x0 : std::floor(Uniform(-6, w + 6));
      const float y1 = Int(0, 5) == 0 ? y0 : std::floor(Uniform(-6, h + 6));
      float dx = x1 - x0, dy = y1 - y0;
      const float length = std::sqrt(dx * dx + dy * dy);
      if (length < 0.01f) dx = 1, dy = 0;
      else dx /= length, dy /= length;
      const float e0x = x0 + 0.5f - dx / 2, e0y = y0 + 0.5f - dy / 2, e1x = x1 + 0.5f + dx / 2,
                  e1y = y1 + 0.5f + dy / 2, nx = -dy / 2, ny = dx / 2;
      const float corners[4][2] = {{e0x - nx, e0y - ny}, {e1x - nx, e1y - ny}, {e1x + nx, e1y + ny},
                                   {e0x + nx, e0y + ny}};
      std::memcpy(q.corners, corners, sizeof corners);
      q.flags |= 32 | 1;
    } else if (shape == 3) {  // far off the picture, or reaching into it from far away
      for (auto& c : q.corners) c[0] = Coordinate(-3000, 3000), c[1] = Coordinate(-3000, 3000);
      if (Int(0, 1)) q.corners[Int(0, 3)][0] = Coordinate(0, w), q.corners[Int(0, 3)][1] = Coordinate(0, h);
    } else if (shape == 4) {  // a small turned quad, its corners all close together
      const float x = Coordinate(-2, w + 2), y = Coordinate(-2, h + 2);
      for (auto& c : q.corners) c[0] = x + Coordinate(-3, 3), c[1] = y + Coordinate(-3, 3);
    } else {  // a rectangle turned well off upright and pulled out of true: convex mostly
      const float x = Uniform(4, w - 4), y = Uniform(4, h - 4), angle = Uniform(0.25f, 1.32f) + float(Int(0, 3)) * 1.5708f;
      const float halfW = Uniform(3, 12), halfH = Uniform(3, 12), ux = std::cos(angle), uy = std::sin(angle);
      const float sides[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
      for (int k = 0; k < 4; ++k) {
        const float along = sides[k][0] * halfW + Uniform(-3, 3), across = sides[k][1] * halfH + Uniform(-3, 3);
        q.corners[k][0] = std::floor(x + along * ux - across * uy);
        q.corners[k][1] = std::floor(y + along * uy + across * ux);
      }
      if (Int(0, 1)) std::swap(q.corners[1], q.corners[3]);  // the other way round
    }
  }

  Quad Next() {
    Quad q{};
    q.flags = u16(Int(0, 1) | Int(0, 1) << 1 | Int(0, 1) << 2 | Int(0, 1) << 4 | Int(0, 1) << 7 | Int(0, 255) << 8);
    if (Int(0, 4) == 0) q.flags |= 64;
    Corners(q, Int(0, 5));
    q.clip[2] = float(kWidth), q.clip[3] = float(kLines);
    if (Int(0, 2) == 0) {
      q.clip[0] = Coordinate(0, 16), q.clip[1] = Coordinate(0, 16);
      q.clip[2] = Coordinate(24, float(kWidth) + 4), q.clip[3] = Coordinate(20, float(kLines) + 4);
    }
    if (Int(0, 3) == 0) {
      q.clipOut[0] = Coordinate(0, 24), q.clipOut[1] = Coordinate(0, 20);
      q.clipOut[2] = q.clipOut[0] + Coordinate(2, 20), q.clipOut[3] = q.clipOut[1] + Coordinate(2, 20);
    }
    q.texAddress = u32(Int(0, 4095)) * 8;
    q.texWidth = u16(Int(1, 8) * 8), q.texHeight = u16(Int(1, 40));
    q.steps = u16(Int(1, 64));
    // Colour mode, Gouraud, half luminance, mesh, transparent and end codes kept or not, shrink.
    q.mode = u16(Int(0, 5) << 3 | Int(0, 1) << 2 | Int(0, 3) | Int(0, 1) << 8 | Int(0, 1) << 6 | Int(0, 1) << 7 |
                 Int(0, 1) << 12);
    q.color = u16(Int(0, 0xFFFF));
    for (u16& g : q.gouraud) g = u16(Int(0, 0x7FFF));
    return q;
  }
};

// Whether the cover's first triangle has a right angle at its first vertex, as a rectangle's has;
// a convex quad widened has none.
bool RightAngled(const SpriteVertex v[6]) {
  const double ax = double(v[1].position[0]) - v[0].position[0], ay = double(v[1].position[1]) - v[0].position[1];
  const double bx = double(v[5].position[0]) - v[0].position[0], by = double(v[5].position[1]) - v[0].position[1];
  return std::fabs(ax * bx + ay * by) <= 1e-3 * std::sqrt((ax * ax + ay * ay) * (bx * bx + by * by));
}

class GpuSpriteCover : public gputest::GpuTest {
 protected:
  GlTexture target;

  // kinds: the quads the vertices come from, so each run of one kind is drawn by its own build.
  std::vector<u16> Draw(const SpriteVertex* v, const std::vector<u16>& before, u32 quads = 1,
                        const Quad* kinds = nullptr) {
    EXPECT_TRUE(gpu.Fill(target, before.data()));
    EXPECT_TRUE(gpu.LoadVertices(v, quads));
    gpu.PolygonPass(target, 0, quads, kinds);
    std::vector<u16> words(before.size());
    EXPECT_TRUE(gpu.Download(target, target.w, target.h, 2, words.data()));
    return words;
  }

  void FillMemory(Shapes& shapes) {
    std::vector<u8> vram(kVdp1CopyBytes);
    for (u8& b : vram) b = u8(shapes.Int(0, 255));
    // Some texels transparent and some end codes, so lines drawn before show through.
    for (size_t i = 0; i < vram.size(); i += 7) vram[i] = 0;
    for (size_t i = 3; i < vram.size(); i += 29) vram[i] = 0xFF;
    ASSERT_TRUE(gpu.LoadVdp1(vram.data()));
    gpu.spriteWidth = kWidth, gpu.spriteLines = kLines;
  }
};

TEST_F(GpuSpriteCover, EachQuadsCoverDrawsWhatItsBoundingRectangleDraws) {
  GPUTEST_OPEN();
  Shapes shapes;
  FillMemory(shapes);
  long written = 0, wrong = 0, turned = 0, widened = 0;
  for (u32 scale : {1u, 2u, 3u, 4u, 7u}) {
    gpu.scale = scale;
    target = gpu.Texture(TexelFormat::R16Uint, kWidth * scale, kLines * scale, true);
    ASSERT_TRUE(target.tex);
    const std::vector<u16> before(target.w * target.h, kUntouched);
    for (int n = 0; n < 300; ++n) {
      const Quad q = shapes.Next();
      SpriteVertex rectangle[6], cover[6];
      QuadVertices(q, rectangle);
      QuadCoverVertices(q, scale, cover);
      turned += std::memcmp(rectangle[0].position, cover[0].position, sizeof cover[0].position) != 0;
      widened += !RightAngled(cover);
      const std::vector<u16> want = Draw(rectangle, before), got = Draw(cover, before);
      for (size_t i = 0; i < want.size(); ++i) {
        if (want[i] != kUntouched) ++written;
        if (got[i] != want[i] && wrong++ < 6)
          ADD_FAILURE() << "quad " << n << " (flags 0x" << std::hex << q.flags << std::dec << ") at scale " << scale
                        << ", pixel (" << i % target.w << ", " << i / target.w << "): got 0x" << std::hex << got[i]
                        << ", want 0x" << want[i] << std::dec << "; corners (" << q.corners[0][0] << ", "
                        << q.corners[0][1] << ") (" << q.corners[1][0] << ", " << q.corners[1][1] << ") ("
                        << q.corners[2][0] << ", " << q.corners[2][1] << ") (" << q.corners[3][0] << ", "
                        << q.corners[3][1] << ")";
      }
    }
    gpu.Release(target);
  }
  EXPECT_EQ(wrong, 0);
  // The quads write enough of the pictures, and enough of them are drawn over a turned cover, for
  // the comparison to mean something.
  EXPECT_GT(written, 100000);
  EXPECT_GT(turned, 100);
  EXPECT_GT(widened, 100);
}

TEST_F(GpuSpriteCover, EachKindsBuildDrawsWhatThePlainBuildDraws) {
  GPUTEST_OPEN();
  for (const GlPipeline& p : gpu.kindPipelines) ASSERT_NE(p.program, 0u);
  Shapes shapes;
  FillMemory(shapes);
  // Eight quads a pass, so runs of one kind and changes of kind both come up, over one another.
  constexpr u32 kQuads = 8;
  long written = 0, wrong = 0;
  // By kind, quads drawn with their lines' ends from the line table and quads too long for it.
  int kinds[kPolygonKinds + 1] = {}, tabled[kLineKind] = {}, untabled = 0;
  for (u32 scale : {1u, 2u, 4u, 7u}) {
    gpu.scale = scale;
    target = gpu.Texture(TexelFormat::R16Uint, kWidth * scale, kLines * scale, true);
    ASSERT_TRUE(target.tex);
    const std::vector<u16> before(target.w * target.h, kUntouched);
    for (int n = 0; n < 100; ++n) {
      Quad quads[kQuads];
      SpriteVertex cover[6 * kQuads];
      for (u32 i = 0; i < kQuads; ++i) {
        quads[i] = shapes.Next();
        // Runs of the same kind now and then.
        if (i > 0 && shapes.Int(0, 2) == 0) {
          quads[i].flags = u16((quads[i].flags & ~(1 | 8 | 32)) | (quads[i - 1].flags & (1 | 8 | 32)));
          quads[i].mode = u16((quads[i].mode & ~(4 | 0x38)) | (quads[i - 1].mode & (4 | 0x38)));
        }
        if (shapes.Int(0, 9) == 0) quads[i].flags |= 8;
        const int kind = PolygonKind(quads[i]);
        ++kinds[kind + 1];
        if (kind >= 0 && kind < kLineKind) ++(LineTableRows(quads[i], scale) ? tabled[kind] : untabled);
        QuadCoverVertices(quads[i], scale, cover + 6 * i);
      }
      const std::vector<u16> want = Draw(cover, before, kQuads), got = Draw(cover, before, kQuads, quads);
      for (size_t i = 0; i < want.size(); ++i) {
        if (want[i] != kUntouched) ++written;
        if (got[i] != want[i] && wrong++ < 6)
          ADD_FAILURE() << "pass " << n << " at scale " << scale << ", pixel (" << i % target.w << ", "
                        << i / target.w << "): got 0x" << std::hex << got[i] << ", want 0x" << want[i];
      }
    }
    gpu.Release(target);
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(written, 100000);
  // Every build draws enough quads, and enough of them from the line table.
  for (int k : kinds) EXPECT_GT(k, 30);
  for (int k : tabled) EXPECT_GT(k, 20);
  EXPECT_GT(untabled, 20);
}

}  // namespace
}  // namespace nemrecomp::video
