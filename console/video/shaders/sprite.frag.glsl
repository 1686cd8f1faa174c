#version 330 core
// VDP1 quads: maps each covered pixel back into the quad, picks the texel the VDP1 would step to,
// applies the draw mode and writes the framebuffer word the VDP1 would write.

layout(std140) uniform FragmentUniforms {
  vec4 scale;  // texture pixels per VDP1 pixel
};

uniform usampler2D vram;

flat in vec4 v_ab;
flat in vec4 v_cd;
flat in vec4 v_clip;
flat in vec4 v_clipOut;
flat in uvec4 v_tex;
flat in uvec4 v_gouraud;
flat in int v_tableRow;

#if defined(LINE_TABLE_PASS)
layout(location = 0) out ivec4 out_ends;
#else
layout(location = 0) out uint out_word;
#endif
#if defined(LINE_TABLE) && !defined(LINE_TABLE_PASS)
// Each line's two ends, 2 ^ LINE_TABLE lines a row, from the quad's first row on.
uniform isampler2D lineEnds;
#endif

uint Byte(uint a) {
  return texelFetch(vram, ivec2(int(a & 1023u), int((a >> 10) & 511u)), 0).r & 255u;
}

#ifdef QUAD_KIND
// VDP1 memory a word a texel, each word's bytes in the host's order (low first).
uniform usampler2D vramWords;

// The word at an even address in one fetch.
uint Word(uint a) {
  uint w = texelFetch(vramWords, ivec2(int((a >> 1) & 511u), int((a >> 10) & 511u)), 0).r;
  return ((w & 255u) << 8) | (w >> 8);
}
#else
uint Word(uint a) { return (Byte(a) << 8) | Byte(a + 1u); }
#endif

float Cross(vec2 a, vec2 b) { return a.x * b.y - a.y * b.x; }

// Inverse bilinear mapping: (u, v) with p = mix(mix(A, B, u), mix(D, C, u), v).
bool Locate(vec2 p, vec2 A, vec2 B, vec2 C, vec2 D, out vec2 uv) {
  uv = vec2(0.0);
  vec2 e = B - A, f = D - A, g = A - B + C - D, h = p - A;
  float k2 = Cross(g, f);
  float k1 = Cross(e, f) + Cross(h, g);
  float k0 = Cross(h, e);
  float d = k1 * k1 - 4.0 * k0 * k2;
  if (d < 0.0) return false;
  float s = k1 < 0.0 ? -sqrt(d) : sqrt(d);
  float q = -0.5 * (k1 + s);
  for (int i = 0; i < 2; ++i) {
    // A zero divisor gives no number (a parallelogram's second root), so the candidate is skipped.
    float divisor = i == 0 ? q : k2;
    if (divisor == 0.0) continue;
    float v = i == 0 ? k0 / q : q / k2;
    if (isnan(v) || v < 0.0 || v > 1.0) continue;
    vec2 den = e + g * v, num = h - f * v;
    float u;
    if (abs(den.x) > abs(den.y)) {
      u = num.x / den.x;
    } else if (abs(den.y) > 0.000001) {
      u = num.y / den.y;
    } else {
      if (dot(num, num) > 0.5) continue;
      u = 0.5;
    }
    if (u >= 0.0 && u <= 1.0) {
      uv = vec2(u, v);
      return true;
    }
  }
  return false;
}

// The VDP1 draws a quad as lines from its left edge (A to D) to its right edge (B to C), each
// line stepped dot by dot with an extra dot wherever it steps sideways, so no hole opens between
// lines; the texture row of a line and the texel of a dot come from error terms along the way. A
// pixel shows the last line that wrote it, so it is found among the few lines the bilinear map
// puts near it. At a scale above 1 the quad is walked the same way on a grid that many times
// finer, so its edges and lines keep the finer grid's steps.

// n / d for n >= 0 and d > 0 whose quotient is a count of dots or lines: the float quotient is
// within one of it, and a step either way makes it exact. Many drivers run integer division a
// lane at a time.
int Div(int n, int d) {
  int q = int(float(n) / float(d));
  if (q * d > n) --q;
  else if ((q + 1) * d <= n) ++q;
  return q;
}

// How many of lines 0 to i an edge of length len steps on: its error term spreads its len steps
// over all v of them.
int EdgeSteps(int len, int major, int v, int i) {
  return v == 0 ? 0 : Div(2 * len * i + v - 1 + (major < 0 ? 1 : 0), 2 * v);
}

// Where an edge's walk stands on line i of v + 1: the steps it has taken, along its own length
// like a line.
ivec2 EdgePoint(ivec2 from, ivec2 to, int v, int i) {
  ivec2 d = to - from, a = abs(d);
  int len = max(a.x, a.y);
  if (len == 0) return from;
  int n = EdgeSteps(len, a.x >= a.y ? d.x : d.y, v, i);
  int x = Div(2 * a.x * n + len - 1 + (d.y < 0 ? 1 : 0), 2 * len);
  int y = Div(2 * a.y * n + len - 1 + (d.x < 0 ? 1 : 0), 2 * len);
  return from + ivec2(d.x < 0 ? -x : x, d.y < 0 ? -y : y);
}

// One channel of a Gouraud ramp from s0 to s1 over n dots after j steps: a whole part a step and
// an error term that adds one more now and then.
int Ramp(int n, int s0, int s1, int j) {
  int e = s1 - s0, direction = e < 0 ? -1 : 1, g = abs(e), lower = s1 < s0 ? 1 : 0;
  int rest, reset, gain;
  if (g < n) {
    rest = lower - n, reset = 2 * n - 2, gain = 2 * g;
  } else {
    rest = g - 2 * n - lower + 1, reset = 2 * n, gain = 2 * g + 2;
  }
  if (reset == 0) return s0 & 31;
  int value = s0;
  if (rest >= 0) {
    int q = rest / reset + 1;
    value += q * direction;
    rest -= reset * q;
  }
  int due = j * (gain % reset) + rest + 1;
  int carries = due <= 0 ? 0 : Div(due + reset - 1, reset);
  return (value + (j * (gain / reset) + carries) * direction) & 31;
}

ivec3 Channels(uint c) { return ivec3(int(c & 31u), int((c >> 5) & 31u), int((c >> 10) & 31u)); }

ivec3 Ramps(int n, ivec3 from, ivec3 to, int j) {
  return ivec3(Ramp(n, from.x, to.x, j), Ramp(n, from.y, to.y, j), Ramp(n, from.z, to.z, j));
}

// Sideways steps a line has taken by its dot k (its (k + 1)th step).
int Sideways(int minor, int major, int start, int threshold, int k) {
  int n = 2 * minor * (k + 1) - start + threshold;
  return n < 0 ? 0 : Div(n, 2 * major) + 1;
}

// The dot of the line from p0 to p1 that writes pixel p (itself or as its extra dot), or -1.
int LineDot(ivec2 p0, ivec2 p1, ivec2 p, bool extra) {
  ivec2 d = p1 - p0, a = abs(d), q = p - p0;
  bool xMajor = a.x >= a.y;
  int major = max(a.x, a.y), minor = min(a.x, a.y);
  int majorSign = (xMajor ? d.x : d.y) < 0 ? -1 : 1, minorSign = (xMajor ? d.y : d.x) < 0 ? -1 : 1;
  int start = 2 * minor + major + (extra ? 0 : 1);
  int threshold = extra ? -1 : ((xMajor ? d.x : d.y) < 0 ? 1 : 0);
  int k = (xMajor ? q.x : q.y) * majorSign, side = (xMajor ? q.y : q.x) * minorSign;
  int s0 = Sideways(minor, major, start, threshold, k);
  if (k >= 0 && k <= major && side == s0) return k;
  if (!extra) return -1;
  // The extra dot sits one back along x or along y, whichever the line's direction picks. Either
  // way it takes two sideways counts, written once for both since a software rasteriser runs both.
  bool backAlongMajor = ((p1.x < p0.x) == (p1.y >= p0.y)) == xMajor;
  int taker = backAlongMajor ? k + 1 : k;
  int here = Sideways(minor, major, start, threshold, taker);
  int before = backAlongMajor ? s0 : Sideways(minor, major, start, threshold, taker - 1);
  bool takes = backAlongMajor ? side == here && side > before : side == here - 1 && here > before;
  return taker >= 1 && taker <= major && takes ? taker : -1;
}

// How many times an error walk of n + 1 values over last + 1 steps has moved by step k; up
// says whether it counts upwards, which shifts its start by one.
int Moves(int n, int last, bool up, int k) {
  int add, sub, error;
  if (n >= last + 1) {
    add = 2 * n + 2, sub = 2 * last + 2, error = n + (up ? 1 : 0) - 2 * last - 2;
  } else {
    add = 2 * n, sub = 2 * last, error = -last - (up ? 1 : 0);
  }
  int e = error + add * k;
  return sub == 0 || e < 0 ? 0 : Div(e, sub) + 1;
}

// How far a walk of n + 1 values over last + 1 dots has come at dot k. At scale 1 that is the
// VDP1's own walk; on a finer grid its ends would sit half a dot off the value under each dot's
// middle, which spreads a sprite's texels unevenly, so there it is that value.
int Reached(int n, int last, bool up, int k, int s) {
  if (s == 1) return Moves(n, last, up, k);
  return min(Div((2 * k + 1) * (n + 1), 2 * (last + 1)), n);
}

// The texel of dot k on a line of last + 1 dots across a row of w texels; high-speed shrink takes
// every other texel, even or odd, when the line is shorter than the row.
int TexelOf(int w, int last, int k, bool flip, bool shrinkable, int evenOdd, int s) {
  int wl = w - 1;
  int shrink = shrinkable && last + 1 < s * w ? 1 : 0;
  int from = (flip ? wl : 0) >> shrink, to = (flip ? 0 : wl) >> shrink;
  int first = shrink != 0 ? evenOdd + 2 * from : (flip ? wl : 0);
  int moves = Reached(abs(to - from), last, to >= from, k, s);
  return first + (to >= from ? moves : -moves) * (1 + shrink);
}

// The word of texel (tx, ty) in the quad's colour mode, and whether the VDP1 writes it.
bool TexelWord(uint mode, uint color, int w, int tx, int ty, out uint word) {
  uint index = uint(tx + ty * w);
  uint address = v_tex.x;
  uint colorMode = (mode >> 3) & 7u;
  // Four nibbles, four nibbles through a table, a byte, or a word a texel.
#ifdef COLOR_CLASS
  const int colorClass = COLOR_CLASS;
#else
  int colorClass = colorMode == 0u ? 0 : colorMode == 1u ? 1 : colorMode <= 4u ? 2 : 3;
#endif
  bool endCode, transparent;
  if (colorClass <= 1) {
    uint b = Byte(address + index / 2u);
    uint nibble = (tx & 1) == 0 ? b >> 4 : b & 15u;
    endCode = nibble == 15u;
    transparent = nibble == 0u;
    word = colorClass == 0 ? (nibble | (color & 0xFFF0u)) : Word(nibble * 2u + color * 8u);
  } else if (colorClass == 2) {
    uint b = Byte(address + index);
    endCode = b == 255u;
    transparent = b == 0u;
    if (colorMode == 2u) word = (b & 63u) | (color & 0xFFC0u);
    else if (colorMode == 3u) word = (b & 127u) | (color & 0xFF80u);
    else word = b | (color & 0xFF00u);
  } else {
    word = Word(address + index * 2u);
    endCode = word == 0x7FFFu;
    transparent = (word & 0x8000u) == 0u;
  }
  return !(endCode && (mode & 0x80u) == 0u) && !(transparent && (mode & 0x40u) == 0u);
}

// The quad's line nearest a pixel by the bilinear map: the pixel's centre, or a point moved
// towards the quad's middle where the centre falls just outside the map's edges.
bool NearestLine(vec2 at, vec2 A, vec2 B, vec2 C, vec2 D, int v, out int line) {
  vec2 middle = (A + B + C + D) * 0.25, toward = middle - at;
  toward /= max(length(toward), 0.001);
  vec2 uv;
  line = 0;
  for (int i = 0; i < 3; ++i) {
    if (Locate(at + toward * (0.75 * float(i)), A, B, C, D, uv)) {
      line = clamp(int(uv.y * float(v + 1)), 0, v);
      return true;
    }
  }
  return false;
}

// The walk's grid: scale x scale pixels a dot, and with double interlace the frame's full lines,
// of which this picture holds every other one.
vec2 WalkUnit(uint flags) {
  float s = float(int(scale.x));
  return vec2(s, (flags & 64u) != 0u ? 2.0 * s : s);
}

// A quad's corners on the walk's grid (those on the pixels' outer edges back on the pixels the VDP1
// walks from) and its last line's number.
int WalkCorners(vec2 A, vec2 B, vec2 C, vec2 D, uint flags, out ivec2 a, out ivec2 b, out ivec2 c, out ivec2 d) {
  uint high = flags >> 8;
  a = ivec2(round(A)) - ivec2(int(high & 1u), int((high >> 1) & 1u));
  b = ivec2(round(B)) - ivec2(int((high >> 2) & 1u), int((high >> 3) & 1u));
  c = ivec2(round(C)) - ivec2(int((high >> 4) & 1u), int((high >> 5) & 1u));
  d = ivec2(round(D)) - ivec2(int((high >> 6) & 1u), int((high >> 7) & 1u));
  ivec2 left = abs(d - a), right = abs(c - b);
  return max(max(left.x, left.y), max(right.x, right.y));
}

// The texture's last row, 0 for a texture without texels.
int TextureRows() { return (v_tex.y & 1023u) == 0u ? 0 : max(int((v_tex.y >> 10) & 255u) - 1, 0); }

// The texture row of line i of v + 1, flipped or not.
int TextureRow(int rows, int v, uint flags, int i, int s) {
  bool flipped = (flags & 4u) != 0u;
  int moves = Reached(rows, v, !flipped || rows == 0, i, s);
  return flipped ? rows - moves : moves;
}

// A point on the walk's grid in one word, 16 bits a coordinate (see LineTableRows).
int Pack(ivec2 p) { return (p.x & 0xFFFF) | (p.y << 16); }
ivec2 Unpack(int word) { return ivec2((word << 16) >> 16, word >> 16); }

#ifdef LINE_TABLE_PASS
// The line table: for each line of a quad, where the walks along its two edges stand and its
// texture row, worked out once a quad rather than at every line every pixel tries. Entries past
// the last line repeat it.
void main() {
  uint flags = v_tex.z >> 16;
  vec2 unit = WalkUnit(flags);
  ivec2 a, b, c, d;
  int v = WalkCorners(v_ab.xy * unit, v_ab.zw * unit, v_cd.xy * unit, v_cd.zw * unit, flags, a, b, c, d);
  int i = min((int(gl_FragCoord.y) - v_tableRow) << LINE_TABLE | int(gl_FragCoord.x), v);
  out_ends = ivec4(Pack(EdgePoint(a, d, v, i)), Pack(EdgePoint(b, c, v, i)),
                   TextureRow(TextureRows(), v, flags, i, int(scale.x)), 0);
}
#else
// Built with QUAD_KIND, the shader draws one kind of quad alone: never a fill, a line as LINE says,
// textured as TEXTURED (in the colour modes of COLOR_CLASS, see TexelWord) and shaded as GOURAUD say. A software rasteriser runs every branch of a shader for
// every pixel, taken or not, so a build without the branches its quads never take is faster. With
// LINE_TABLE it reads the ends of each line it tries from the quad's line table.
void main() {
  vec2 p = gl_FragCoord.xy / scale.x;
  if (p.x < v_clip.x || p.y < v_clip.y || p.x >= v_clip.z || p.y >= v_clip.w) discard;
  if (v_clipOut.x <= p.x && p.x < v_clipOut.z && v_clipOut.y <= p.y && p.y < v_clipOut.w) discard;

  uint mode = v_tex.z & 0xFFFFu;
  uint flags = v_tex.z >> 16;
  uint color = v_tex.w & 0xFFFFu;
#ifdef QUAD_KIND
  const bool fill = false, line = LINE != 0, textured = TEXTURED != 0, gouraud = GOURAUD != 0;
#else
  bool fill = (flags & 8u) != 0u, line = (flags & 32u) != 0u, textured = (flags & 1u) == 0u;
  bool gouraud = (mode & 4u) != 0u;
#endif
  if (fill) {
    out_word = color;
    return;
  }
  int s = int(scale.x);
  bool interlaced = (flags & 64u) != 0u;
  vec2 unit = WalkUnit(flags);
  ivec2 P = ivec2(floor(gl_FragCoord.xy));
  if (interlaced) P.y = 2 * P.y + int((flags >> 7) & 1u);
  // Mesh leaves out every other dot by the dot's own place.
  if ((mode & 0x100u) != 0u && ((Div(P.x, s) ^ Div(P.y, s)) & 1) != 0) discard;
  vec2 A = v_ab.xy * unit, B = v_ab.zw * unit, C = v_cd.xy * unit, D = v_cd.zw * unit;

  uint word = color;
  ivec3 shade = ivec3(16);
  if (line) {
    // A line's quad is its dots' band; its ends are the dots at the band's two ends. At a larger
    // scale the line is the finer grid's line through the dots' middles, as thick as a dot. Its
    // dots are the frame's lines, with double interlace too, so they step by s, not by unit.
    vec2 e0 = (A + D) * 0.5, e1 = (B + C) * 0.5, along = normalize(e1 - e0);
    int lo = (s - 1) / 2;
    ivec2 q0 = ivec2(floor((e0 + along * (0.5 * float(s))) / float(s))) * s + lo;
    ivec2 q1 = ivec2(floor((e1 - along * (0.5 * float(s))) / float(s))) * s + lo;
    ivec2 side = abs(q1.x - q0.x) >= abs(q1.y - q0.y) ? ivec2(0, 1) : ivec2(1, 0);
    int k = -1;
    for (int o = -lo; o < s - lo && k < 0; ++o) k = LineDot(q0, q1, P - side * o, false);
    if (k < 0) discard;
    ivec2 d = abs(q1 - q0);
    if (gouraud) shade = Ramps(max(d.x, d.y) + 1, Channels(v_gouraud.x), Channels(v_gouraud.y), k);
  } else {
    ivec2 a, b, c, d;
    int v = WalkCorners(A, B, C, D, flags, a, b, c, d);
    ivec2 left = abs(d - a), right = abs(c - b);
    int lenLeft = max(left.x, left.y), lenRight = max(right.x, right.y);
    // An upright rectangle's lines are its rows; elsewhere the last line to write a pixel is at
    // most two from the bilinear map's, and mostly that one or the next.
    int first, lowest;
    if (a.x == d.x && b.x == c.x && a.y == b.y && d.y == c.y) {
      first = lowest = abs(P.y - a.y);
    } else {
      int guess;
      if (!NearestLine(vec2(P) + 0.5, A, B, C, D, v, guess)) discard;
      first = guess + 2, lowest = guess - 2;
    }
    int w = max(int(v_tex.y & 1023u), 1);
    int rows = TextureRows();
    bool found = false;
    for (int i = min(v, first); i >= max(0, lowest) && !found; --i) {
#ifdef LINE_TABLE
      ivec4 ends = texelFetch(lineEnds, ivec2(i & ((1 << LINE_TABLE) - 1), v_tableRow + (i >> LINE_TABLE)), 0);
      ivec2 L = Unpack(ends.x), R = Unpack(ends.y);
#else
      ivec2 L = EdgePoint(a, d, v, i), R = EdgePoint(b, c, v, i);
#endif
      int k = LineDot(L, R, P, true);
      if (k < 0) continue;
      ivec2 span = abs(R - L);
      int last = max(span.x, span.y);
      // A transparent texel or an end code leaves the pixel to the lines drawn before.
      if (textured) {
        int tx = TexelOf(w, last, k, (flags & 2u) != 0u, (mode & 0x1000u) != 0u, int((flags >> 4) & 1u), s);
#ifdef LINE_TABLE
        int ty = ends.z;
#else
        int ty = TextureRow(rows, v, flags, i, s);
#endif
        if (!TexelWord(mode, color, w, tx, ty, word)) continue;
      }
      found = true;
      if (!gouraud) break;
      // Each edge's shade steps where the edge does, and the line's from one to the other.
      ivec3 fromLeft = Ramps(lenLeft + 1, Channels(v_gouraud.x), Channels(v_gouraud.w),
                             EdgeSteps(lenLeft, left.x >= left.y ? d.x - a.x : d.y - a.y, v, i));
      ivec3 fromRight = Ramps(lenRight + 1, Channels(v_gouraud.y), Channels(v_gouraud.z),
                              EdgeSteps(lenRight, right.x >= right.y ? c.x - b.x : c.y - b.y, v, i));
      shade = Ramps(last + 1, fromLeft, fromRight, k);
    }
    if (!found) discard;
  }

  if (gouraud) {
    uvec3 shaded = uvec3(clamp(Channels(word) + shade - 16, 0, 31));
    word = (word & 0x8000u) | shaded.r | (shaded.g << 5) | (shaded.b << 10);
  }

  if ((mode & 3u) == 2u) word = (word & 0x8000u) | ((word >> 1) & 0x3DEFu);
  out_word = word & 0xFFFFu;
}
#endif
