// The quad vertices handed to GL, held byte for byte to a plain rendering of the same rules: each
// vertex built whole, copied out six times, and the cover worked out over the copies. Random quads
// of every flag and mode at every sprite scale, with corners on whole pixels, between them, right
// by the cover's pixel-centre limit, far off the picture, degenerate and not a number.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "console/video/gpu_rules.h"

namespace nemrecomp::video {
namespace {

// Works out the expected sprite vertices step by step and holds QuadVertices and QuadCoverVertices
// to them with memcmp. PlainQuadVertices clips the quad's bounding box and writes it as two
// triangles. PlainQuadCoverVertices starts from that output, narrows its clip and, where that is
// smaller, swaps the positions for a turned rectangle or for the quad widened by PlainWidenedQuad.
// RandomQuads feeds both from one seeded generator. The order and width of the float operations
// are part of the expectation, since a difference in the last bit fails the test.
void PlainQuadVertices(const Quad& q, SpriteVertex out[6]) {
  float minX = q.corners[0][0], maxX = minX, minY = q.corners[0][1], maxY = minY;
  for (const auto& c : q.corners) {
    // std::min and std::max return their first argument when the second is NaN, so a NaN in a
    // later corner is passed over, while one in corner 0 stays in the bounds.
    minX = std::min(minX, c[0]), maxX = std::max(maxX, c[0]);
    minY = std::min(minY, c[1]), maxY = std::max(maxY, c[1]);
  }
  // The extra half line is added before clipping, so clip[3] still limits it.
  if (q.flags & 64) maxY += 0.5f;
  // The clip stands first for the same reason: a NaN bound gives way to the clip edge and the
  // positions stay numbers.
  const float loX = std::max(q.clip[0], minX), loY = std::max(q.clip[1], minY);
  // Holding hi at or above lo turns an empty overlap into a rectangle of no area at lo instead of
  // an inverted one.
  const float hiX = std::max(std::min(q.clip[2], maxX), loX), hiY = std::max(std::min(q.clip[3], maxY), loY);
  SpriteVertex v{};
  for (int i = 0; i < 2; ++i) {
    v.ab[i] = q.corners[0][i], v.ab[2 + i] = q.corners[1][i];
    v.cd[i] = q.corners[2][i], v.cd[2 + i] = q.corners[3][i];
  }
  for (int i = 0; i < 4; ++i) v.clip[i] = q.clip[i], v.clipOut[i] = q.clipOut[i];
  v.tex[0] = q.texAddress;
  // Ten bits of width, eight of height and fourteen of steps fill the word exactly; a larger value
  // would spill into its neighbour.
  v.tex[1] = u32(q.texWidth) | u32(q.texHeight) << 10 | u32(q.steps) << 18;
  v.tex[2] = u32(q.mode) | u32(q.flags) << 16;
  v.tex[3] = q.color;
  for (int i = 0; i < 4; ++i) v.gouraud[i] = q.gouraud[i];
  const float corners[6][2] = {{loX, loY}, {hiX, loY}, {hiX, hiY}, {loX, loY}, {hiX, hiY}, {loX, hiY}};
  for (int i = 0; i < 6; ++i) {
    out[i] = v;
    out[i].position[0] = corners[i][0], out[i].position[1] = corners[i][1];
  }
}

// A strictly convex quad, its sides at least a pixel long and its corners no sharper than about
// 20 degrees, with every side moved out by margin; else 0.
float PlainWidenedQuad(const Quad& q, float margin, float out[4][2]) {
  // turn[k] is the cross product of side k and the next side. Four turns of one sign mean a
  // strictly convex quad; a crossed or flat one fails.
  double normal[4][2], turn[4];
  for (int k = 0; k < 4; ++k) {
    const double ex = double(q.corners[(k + 1) % 4][0]) - q.corners[k][0];
    const double ey = double(q.corners[(k + 1) % 4][1]) - q.corners[k][1];
    const double fx = double(q.corners[(k + 2) % 4][0]) - q.corners[(k + 1) % 4][0];
    const double fy = double(q.corners[(k + 2) % 4][1]) - q.corners[(k + 1) % 4][1];
    turn[k] = ex * fy - ey * fx;
    const double length = std::sqrt(ex * ex + ey * ey);
    // Written as a negation so that a NaN length is refused too.
    if (!(length >= 1)) return 0;
    normal[k][0] = ey / length, normal[k][1] = -ex / length;
  }
  for (int k = 0; k < 4; ++k)
    if (!(turn[0] > 0 ? turn[k] > 0 : turn[k] < 0)) return 0;
  // The normals point outward when the turns are positive: side (0,0) to (10,0) of a square
  // reaching down to y 10 has normal (0,-1). Corners listed the other way round need the sign
  // flipped.
  const double outward = turn[0] > 0 ? margin : -margin;
  double corner[4][2];
  for (int k = 0; k < 4; ++k) {
    const double* a = normal[(k + 3) % 4];
    const double* b = normal[k];
    // Dividing the summed normals by 1 + a.b puts the corner at distance margin from both sides.
    // At a right angle meet is 1 and the corner moves by margin along each normal; at a sharp
    // corner meet nears 0 and the point would shoot far out.
    const double meet = 1 + a[0] * b[0] + a[1] * b[1];
    if (!(meet > 0.07)) return 0;
    for (int i = 0; i < 2; ++i) corner[k][i] = q.corners[k][i] + outward * (a[i] + b[i]) / meet;
  }
  double area = 0;
  for (int k = 0; k < 4; ++k) {
    area += corner[k][0] * corner[(k + 1) % 4][1] - corner[k][1] * corner[(k + 1) % 4][0];
    out[k][0] = float(corner[k][0]), out[k][1] = float(corner[k][1]);
  }
  return float(std::fabs(area) / 2);
}

void PlainQuadCoverVertices(const Quad& q, u32 scale, SpriteVertex out[6]) {
  PlainQuadVertices(q, out);
  if ((q.flags & 8) || (q.flags & (32 | 64)) == (32 | 64)) return;
  // The negated test also turns away NaN corners, so the arithmetic below sees only finite ones.
  for (const auto& c : q.corners)
    if (!(std::fabs(c[0]) <= 65536.f && std::fabs(c[1]) <= 65536.f)) return;
  const float rect[4] = {out[0].position[0], out[0].position[1], out[2].position[0], out[2].position[1]};
  // An edge within 1/64 of a pixel centre on the scaled grid keeps the plain vertices. At scale 2
  // an edge at 10.25 gives t = 20, which is refused; an edge at 10 gives 19.5, which passes.
  for (float e : rect) {
    const double t = double(e) * scale - 0.5, off = std::fabs(t - std::nearbyint(t));
    if (off < 1.0 / 64) return;
  }
  // Five scaled pixels, plus one whole unit for flag 32 or 64: at scale 2 with flag 64 it is 1 +
  // 2.5 = 3.5. The max keeps scale 0 from dividing by zero.
  const float margin = ((q.flags & (32 | 64)) ? 1 : 0) + 5 / float(std::max(scale, 1u));
  float best = -1, ux = 1, uy = 0, lo[2] = {0, 0}, hi[2] = {0, 0};
  // The six corner pairs, four sides and two diagonals, each offer a direction for the rectangle.
  // The smallest area wins, and on a tie the first pair found, so the loop order matters.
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
  // With all corners on one point no direction was found; the axes stay upright and the margin
  // alone gives the box its size.
  if (best < 0) lo[0] = hi[0] = q.corners[0][0], lo[1] = hi[1] = q.corners[0][1];
  for (int k = 0; k < 2; ++k) lo[k] -= margin, hi[k] += margin;
  // The clip is narrowed before the areas are compared, so it changes even when the upright
  // rectangle is kept.
  for (int i = 0; i < 6; ++i)
    for (int k = 0; k < 4; ++k) out[i].clip[k] = rect[k];
  const float rectArea = (rect[2] - rect[0]) * (rect[3] - rect[1]), turnedArea = (hi[0] - lo[0]) * (hi[1] - lo[1]);
  // A collapsed rectangle has area 0 and always leaves here, as the margin keeps turnedArea above
  // it.
  if (turnedArea >= rectArea) return;
  float widened[4][2];
  const float widenedArea = PlainWidenedQuad(q, margin, widened);
  if (widenedArea > 0 && widenedArea < turnedArea) {
    const int picks[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; ++i) out[i].position[0] = widened[picks[i]][0], out[i].position[1] = widened[picks[i]][1];
    return;
  }
  const float turned[6][2] = {{lo[0], lo[1]}, {hi[0], lo[1]}, {hi[0], hi[1]},
                              {lo[0], lo[1]}, {hi[0], hi[1]}, {lo[0], hi[1]}};
  for (int i = 0; i < 6; ++i) {
    // Undoes the projection onto along and across, turning the box back into picture coordinates.
    out[i].position[0] = turned[i][0] * ux - turned[i][1] * uy;
    out[i].position[1] = turned[i][0] * uy + turned[i][1] * ux;
  }
}

// The seed is fixed, but the standard leaves the distributions' algorithms open, so quad n is the
// same only under the same standard library.
struct RandomQuads {
  std::mt19937 random{20270102};
  int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); }
  float Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); }

  float Coordinate() {
    switch (Int(0, 9)) {
      case 0: return Uniform(-70000, 70000);                              // beyond the cover's reach
      case 1: return float(Int(-40, 400)) / 8 + 0.5f / float(Int(1, 8));  // a centre at some scale
      case 2: return float(Int(-40, 400)) + Uniform(-0.02f, 0.02f);       // by the centre limit
      case 3: return Int(0, 30) == 0 ? std::numeric_limits<float>::quiet_NaN() : Uniform(-3, 3);
      case 4: case 5: return Uniform(-20, 380);
      default: return float(Int(-20, 380));
    }
  }

  Quad Next() {
    Quad q{};
    for (auto& c : q.corners) c[0] = Coordinate(), c[1] = Coordinate();
    if (Int(0, 5) == 0)  // a point or a flat line
      for (int i = 1; i < 4; ++i) {
        // x is always shared and y on a coin toss, so the result is an upright line or a point.
        q.corners[i][0] = q.corners[0][0];
        if (Int(0, 1)) q.corners[i][1] = q.corners[0][1];
      }
    q.clip[0] = float(Int(-2, 60)), q.clip[1] = float(Int(-2, 60));
    // The size may be negative, which reaches the collapse of an empty clip.
    q.clip[2] = q.clip[0] + float(Int(-4, 400)), q.clip[3] = q.clip[1] + float(Int(-4, 300));
    if (Int(0, 3) == 0)
      for (auto& c : q.clipOut) c = float(Int(0, 300));
    q.texAddress = u32(random());
    q.texWidth = u16(Int(0, 1023)), q.texHeight = u16(Int(0, 255));
    // steps stops at 16383, the most its fourteen bits hold. Random flags send about three quads
    // in eight past the cover's flag test.
    q.color = u16(random()), q.mode = u16(random()), q.flags = u16(random()), q.steps = u16(Int(0, 16383));
    for (auto& g : q.gouraud) g = u16(random());
    return q;
  }
};

// Whether the cover's first triangle has a right angle at its first vertex, as a rectangle's has.
bool RightAngled(const SpriteVertex v[6]) {
  // Vertices 1 and 5 are the neighbours of vertex 0 in each layout. A widened quad that is itself
  // a rectangle, or a zero-length side, also counts as right-angled.
  const double ax = double(v[1].position[0]) - v[0].position[0], ay = double(v[1].position[1]) - v[0].position[1];
  const double bx = double(v[5].position[0]) - v[0].position[0], by = double(v[5].position[1]) - v[0].position[1];
  return std::fabs(ax * bx + ay * by) <= 1e-3 * std::sqrt((ax * ax + ay * ay) * (bx * bx + by * by));
}

TEST(GpuQuadVertices, EveryByteMatchesThePlainRules) {
  RandomQuads quads;
  int covered = 0, widened = 0;
  for (int n = 0; n < 40000; ++n) {
    const Quad q = quads.Next();
    SpriteVertex want[6], got[6];
    // The fill makes a byte that QuadVertices leaves unwritten show up as a difference.
    std::memset(got, 0xA5, sizeof got);
    PlainQuadVertices(q, want);
    QuadVertices(q, got);
    ASSERT_EQ(0, std::memcmp(want, got, sizeof want)) << "quad " << n << " flags " << q.flags;
    for (u32 scale = 1; scale <= 8; ++scale) {
      std::memset(got, 0x5A, sizeof got);
      PlainQuadCoverVertices(q, scale, want);
      QuadCoverVertices(q, scale, got);
      ASSERT_EQ(0, std::memcmp(want, got, sizeof want)) << "quad " << n << " scale " << scale << " flags " << q.flags;
      // A clip that differs from the quad's own shows that the cover got past its early returns.
      covered += std::memcmp(&want[0].clip, &q.clip, sizeof q.clip) != 0;
      widened += !RightAngled(want);
    }
  }
  // Most quads are narrowed somewhere, so the cover's own arithmetic is held to the plain one, and
  // enough are covered by the widened quad itself.
  EXPECT_GT(covered, 40000);
  // Out of 320,000 covers, eight scales for each of 40,000 quads.
  EXPECT_GT(widened, 200);
}

}  // namespace
}  // namespace nemrecomp::video
