#version 330 core
// VDP2 composition: per output pixel, the sprite layer, RBG0 (or its floor drawn here), NBG0-NBG3
// and the back screen by priority, with shadow and colour offset, averaged over n x n samples.
// Built three ways. Plain: everything. NO_FLOOR: for frames whose floor lines are none drawn here,
// since a processor-drawn GL runs every branch for every pixel. GRID (with NO_FLOOR): one sample a
// layer dot, at the layer grid's own size, for pictures whose every pixel is one dot's colour;
// EXPAND then spreads those dots over the output by the very sums the plain pass samples with.
// The faster builds may also leave out parts the frame's settings never reach: NO_OFFSET (every colour
// offset zero) and NO_BORDER (no border dots). With SAMPLES x SAMPLES samples most pixels' samples
// read the very same inputs: ALIKE and ALIKE_ROWS (with NO_FLOOR) compose those pixels with fewer
// points, and the depth test leaves the floorless build only the pixels neither takes. Where the
// floor lines are the grid's lines, LAYER_DOTS works out once a layer dot what its colour takes
// besides the sprite, JOIN_DOTS which neighbouring dots that makes alike, and READ_DOTS (with any
// of those three) reads both in place of the layers.

layout(std140) uniform FragmentUniforms {
  vec4 size;       // layer grid width, lines; sprite texture width, height
  ivec4 sprite;    // type; mixed; window bits (on, control 1, control 2, shown); colour base
  ivec4 priLow;    // sprite priorities 0-3
  ivec4 priHigh;   // sprite priorities 4-7
  ivec4 misc;      // shadow mask by target; samples per axis; border dots; the sprite type's rules
  vec4 colorOffset[7];
  ivec4 floorSize;  // floor lines; dots across a line; flag bits; priority
  ivec4 floorMore;  // colour base; character number bits; palette bits; access mask
  uvec4 floorPlanes[4];
};

uniform usampler2D sprites;
uniform sampler2D colors;
uniform sampler2D rbg0;
uniform sampler2D nbg0;
uniform sampler2D nbg1;
uniform sampler2D nbg2;
uniform sampler2D nbg3;
uniform sampler2D window;
uniform sampler2D back;
uniform usampler2D vram;
uniform sampler2D floorLines;

in vec2 uv;
#ifdef JOIN_DOTS
layout(location = 0) out uvec4 joins;
#else
layout(location = 0) out vec4 color;
#endif

// The sprite type's colour bits, priority shift, priority bits and whether bit 15 is a shadow bit,
// packed by the caller: a processor-drawn GL builds a table indexed at run time afresh at every
// look-up, and even once a pixel that cost more than the rest of the pixel's sprite decoding.
int typeColorBits, typePriorityShift, typePriorityBits;
bool typeShadowBit;

void SpriteTypeRules() {
  typeColorBits = misc.w & 15;
  typePriorityShift = (misc.w >> 4) & 15;
  typePriorityBits = (misc.w >> 8) & 3;
  typeShadowBit = ((misc.w >> 10) & 1) != 0;
}

vec3 Color(uint index) { return texelFetch(colors, ivec2(int(index & 2047u), 0), 0).rgb; }

uint Byte(uint a) { return texelFetch(vram, ivec2(int(a & 1023u), int((a >> 10) & 511u)), 0).r & 255u; }

uint Word(uint a) { return (Byte(a) << 8) | Byte(a + 1u); }

// Bit k of the access mask opens pattern-name reads of 128 KB bank k, bit 4 + k character reads.
bool Opens(uint address, uint firstBit) {
  return ((uint(floorMore.w) >> (firstBit + ((address >> 17) & 3u))) & 1u) != 0u;
}

int SpritePriority(int number) { return number < 4 ? priLow[number] : priHigh[number - 4]; }

vec4 FloorRecord(int texel, int line) { return texelFetch(floorLines, ivec2(texel, line), 0); }

bool Drawn(float kind) { return kind > 0.5 && kind < 1.5; }

// The floor at one point: colour and priority / 255, or cpuRow when the CPU made this line.
vec4 FloorLayer(vec2 at, out bool cpuRow) {
  cpuRow = false;
  int N = floorSize.x;
  if (N <= 0) return vec4(0.0);
  float line = at.y * float(N) - 0.5;
  int l0 = clamp(int(floor(line)), 0, N - 1);
  int l1 = min(l0 + 1, N - 1);
  int near = clamp(int(floor(at.y * float(N))), 0, N - 1);
  float kind = FloorRecord(1, near).x;
  if (kind > 1.5) {
    cpuRow = true;
    return vec4(0.0);
  }
  if (kind < 0.5) return vec4(0.0);
  vec4 ends = FloorRecord(0, near);
  if (Drawn(FloorRecord(1, l0).x) && Drawn(FloorRecord(1, l1).x))
    ends = mix(FloorRecord(0, l0), FloorRecord(0, l1), clamp(line - float(l0), 0.0, 1.0));
  float D = float(floorSize.y);
  vec2 where = mix(ends.xy, ends.zw, (at.x * D - 0.5) / max(D - 1.0, 1.0));
  vec2 m = floor(where);

  uint flags = uint(floorSize.z);
  uint fourCell = flags & 1u, twoWord = (flags >> 1) & 1u, extended = (flags >> 2) & 1u, wide = (flags >> 3) & 1u;
  uint over = (flags >> 8) & 3u, shiftH = (flags >> 12) & 1u, shiftV = (flags >> 13) & 1u;
  if (over != 0u) {
    vec2 limit = over == 2u ? vec2(512.0) : vec2(float(2048u << shiftH), float(2048u << shiftV));
    if (any(lessThan(m, vec2(0.0))) || any(greaterThanEqual(m, limit))) return vec4(0.0);
  }
  // Far dots wrap like the hardware's counters; the clamp only keeps the conversion defined.
  ivec2 mi = ivec2(clamp(m, vec2(-2147483520.0), vec2(2147483520.0)));
  uint x = uint(mi.x), y = uint(mi.y);

  uint plane = ((x >> (9u + shiftH)) & 3u) + (((y >> (9u + shiftV)) & 3u) << 2);
  uint planeAddress = floorPlanes[plane >> 2][plane & 3u];
  uint page = ((x >> 9) & 1u & shiftH) + (((y >> 9) & 1u & shiftV) << 1);
  uint charIndex = (((x >> 3) & 63u) >> fourCell) + ((((y >> 3) & 63u) >> fourCell) << (6u - fourCell));
  uint pageAddress = planeAddress + (page << ((fourCell != 0u ? 11u : 13u) + twoWord));

  uint number = 0u, palette = 0u, special = 0u;
  bool flipH = false, flipV = false;
  if (twoWord != 0u) {
    uint a = pageAddress + charIndex * 4u;
    if (Opens(a, 0u)) {
      uint hi = Word(a), lo = Word(a + 2u);
      number = lo & 0x7FFFu;
      palette = hi & 0x7Fu;
      special = (hi >> 13) & 1u;
      flipH = ((hi >> 14) & 1u) != 0u;
      flipV = ((hi >> 15) & 1u) != 0u;
    }
  } else {
    uint a = pageAddress + charIndex * 2u;
    if (Opens(a, 0u)) {
      uint w = Word(a);
      uint nb = extended != 0u ? 12u : 10u;
      uint ms = 2u * fourCell + 2u * extended;
      number = (w & ((1u << nb) - 1u)) << (2u * fourCell);
      number |= ((uint(floorMore.y) & 31u) >> ms) << (10u + ms);
      if (fourCell != 0u) number |= uint(floorMore.y) & 3u;
      number &= 0x7FFFu;
      palette = wide != 0u ? ((w >> 12) & 7u) << 4 : ((w >> 12) & 15u) | uint(floorMore.z);
      palette &= 0x7Fu;
      special = (flags >> 6) & 1u;
      flipH = extended == 0u && ((w >> 10) & 1u) != 0u;
      flipV = extended == 0u && ((w >> 11) & 1u) != 0u;
    }
  }

  uint cell = ((x >> 3) & fourCell) + (((y >> 3) & fourCell) << 1);
  uint dotX = x & 7u, dotY = y & 7u;
  if (flipH) {
    dotX ^= 7u;
    cell ^= fourCell;
  }
  if (flipV) {
    dotY ^= 7u;
    cell ^= fourCell << 1;
  }
  uint row = ((number + (wide != 0u ? cell << 1 : cell)) << 5) + dotY * (wide != 0u ? 8u : 4u);
  uint dot = 0u;
  if (Opens(row, 4u)) {
    if (wide != 0u) {
      dot = Byte(row + dotX);
    } else {
      uint b = Byte(row + (dotX >> 1));
      dot = (dotX & 1u) == 0u ? b >> 4 : b & 15u;
    }
  }
  if (dot == 0u && ((flags >> 4) & 1u) != 0u) return vec4(0.0);
  uint index = uint(floorMore.x) + (wide != 0u ? (((palette << 4) & 0x700u) | dot) : ((palette << 4) | dot));
  int priority = floorSize.w;
  if (((flags >> 5) & 1u) != 0u) priority = (priority & ~1) | int(special);
  return vec4(Color(index), float(priority) / 255.0);
}

// The layer dot a point falls on.
ivec2 CellAt(vec2 at) { return clamp(ivec2(floor(at * size.xy)), ivec2(0), ivec2(size.xy) - 1); }

// The sprite texel a point falls on.
ivec2 SpriteTexelAt(vec2 at) { return clamp(ivec2(floor(at * size.zw)), ivec2(0), ivec2(size.zw) - 1); }

// The floor line nearest a point.
int NearLine(vec2 at) {
  int N = floorSize.x;
  return clamp(int(floor(at.y * float(N))), 0, N - 1);
}

// Sample (i, j) of n x n in this pixel; dx and dy are uv's steps a pixel.
vec2 SamplePoint(int i, int j, int n, vec2 dx, vec2 dy) {
  vec2 o = (vec2(float(i), float(j)) + 0.5) / float(n) - 0.5;
  return uv + dx * o.x + dy * o.y;
}

#ifndef EXPAND
// The topmost of RBG0 and NBG0-NBG3 at a point: its colour, its priority (0 where none shows) and
// its place in the offset and shadow tables (1 to 5).
struct Layers {
  vec3 rgb;
  int priority, top;
};

#ifndef READ_DOTS
Layers BestLayer(ivec2 cell, vec2 at) {
  Layers best = Layers(vec3(0.0), 0, 0);
  bool cpuRow;
#ifdef NO_FLOOR
  // No line is floor: a line is the CPU's rows or nothing, as FloorLayer finds it.
  vec4 L = vec4(0.0);
  int N = floorSize.x;
#if defined(GRID) || defined(LAYER_DOTS)
  int near = cell.y;  // the floor lines are the grid's lines here
#else
  int near = NearLine(at);
#endif
  cpuRow = N > 0 && FloorRecord(1, near).x > 1.5;
#else
  vec4 L = FloorLayer(at, cpuRow);
#endif
  if (cpuRow) L = texelFetch(rbg0, cell, 0);
  int p = int(round(L.a * 255.0));
  if (p > 0) best = Layers(L.rgb, p, 1);
  // Written out, since a loop choosing its texture by index fetches all four on every pass.
  vec4 layer[4] = vec4[4](texelFetch(nbg0, cell, 0), texelFetch(nbg1, cell, 0), texelFetch(nbg2, cell, 0),
                          texelFetch(nbg3, cell, 0));
  for (int k = 0; k < 4; ++k) {
    p = int(round(layer[k].a * 255.0));
    if (p > best.priority) best = Layers(layer[k].rgb, p, 2 + k);
  }
  return best;
}
#endif

#ifdef LAYER_DOTS
// What a dot's colour takes apart from its sprite, worked out once a dot: to the first target the
// best layer's colour and priority, or the back screen's colour where no layer shows, since then
// no layer's colour is needed and otherwise no back screen's; to the second its bytes and the
// dot's state (the best layer's place, whether the sprite window cuts the dot and whether its
// colour is already final), which JOIN_DOTS compares as integers and hands on.
layout(location = 1) out uvec4 dotKey;

uint Bytes(vec4 v) {
  uvec4 b = uvec4(round(clamp(v, 0.0, 1.0) * 255.0));
  return b.r | (b.g << 8) | (b.b << 16) | (b.a << 24);
}
#endif
#ifdef JOIN_DOTS
uniform usampler2D dotKeys;
#endif
#ifdef READ_DOTS
uniform sampler2D layerDots;
uniform usampler2D dotJoins;
#endif
const int kDotCut = 8, kDotFinal = 16;

// The joins hold, for each of the four dots from a dot right and down (0 the dot, 1 right, 2
// below, 3 both), two bits: the first of the four with its colour; the dot's state follows.
const uint kStateShift = 8u;

// One point's colour from the layer dot and the sprite texel it falls on; at serves the floor.
vec3 DotColor(ivec2 cell, ivec2 spriteTexel, vec2 at) {
#ifdef READ_DOTS
  vec4 D = texelFetch(layerDots, cell, 0);
  int state = int(texelFetch(dotJoins, cell, 0).r >> kStateShift);
  if ((state & kDotFinal) != 0) return D.rgb;
  vec3 back = D.rgb;
  bool cut = (state & kDotCut) != 0;
#else
#ifndef NO_BORDER
  ivec2 grid = ivec2(size.xy);
  if (cell.x < misc.z || cell.x >= grid.x - misc.z) return vec3(0.0);
#endif
  vec4 E = texelFetch(back, ivec2(0, cell.y), 0);
  if (E.a < 0.5) return E.rgb;
  vec3 back = E.rgb;
  bool cut = texelFetch(window, cell, 0).r > 0.5;
#endif

  uint word = texelFetch(sprites, spriteTexel, 0).r;
  int type = sprite.x;
  bool mixed = sprite.y != 0;
  bool windowUsed = (sprite.z & 1) != 0;
  bool rgb = mixed && (word & 0x8000u) != 0u;
  bool nothing = rgb && (type >= 8 ? (word & 0xFFu) == 0u : (type >= 2 && windowUsed && (word & 0x7FFFu) == 0u));

  vec3 spriteColor = vec3(0.0);
  int priority = 0, special = 0;
  bool shadowBit = false;
  if (!cut && !nothing) {
    if (rgb) {
      spriteColor = vec3(float(word & 31u), float((word >> 5) & 31u), float((word >> 10) & 31u)) * 8.0 / 255.0;
      priority = priLow.x;
      special = 1;
    } else {
      uint b = uint(typeColorBits);
      uint data = word & ((1u << b) - 1u);
      int number = int((word >> uint(typePriorityShift)) & ((1u << uint(typePriorityBits)) - 1u));
      shadowBit = typeShadowBit && (word & 0x8000u) != 0u;
      special = (word & 0x7FFFu) == 0u ? 0 : (data == (1u << b) - 2u ? 2 : 1);
      if (windowUsed && (sprite.z & 2) != 0 && shadowBit != ((sprite.z & 4) != 0)) {
        shadowBit = true;
        special = 0;
      } else {
        spriteColor = Color(uint(sprite.w) + data);
        priority = special == 0 && !shadowBit ? 0 : SpritePriority(number);
      }
    }
  }

  int top = 6, topPriority = 0;
  vec3 result = back;
  if ((sprite.z & 8) != 0 && special == 1) {
    if (priority > 0) {
      top = 0;
      result = spriteColor;
    }
    topPriority = priority;
  }
  // The first layer of the highest priority wins over the sprite only when higher still.
#ifdef READ_DOTS
  Layers best = Layers(D.rgb, int(round(D.a * 255.0)), state & 7);
#else
  Layers best = BestLayer(cell, at);
#endif
  if (best.priority > topPriority) {
    top = best.top;
    result = best.rgb;
  }

  if (special == 2 || (!windowUsed && shadowBit)) {
    bool takes = top == 0 ? shadowBit : ((misc.x >> top) & 1) != 0;
    if (takes) result = floor(round(result * 255.0) / 2.0) / 255.0;
  }
#ifdef NO_OFFSET
  return clamp(result, 0.0, 1.0);
#else
  return clamp(result + colorOffset[top].rgb, 0.0, 1.0);
#endif
}

vec3 PointColor(vec2 at) { return DotColor(CellAt(at), SpriteTexelAt(at), at); }
#endif

#if defined(EXPAND)
uniform sampler2D dots;

void main() { color = texelFetch(dots, CellAt(uv), 0); }
#elif defined(GRID)
// The grid and the sprite texture are one size, so a dot is its own sprite texel.
void main() {
  SpriteTypeRules();
  ivec2 cell = ivec2(gl_FragCoord.xy);
  color = vec4(DotColor(cell, cell, uv), 1.0);
}
#elif defined(LAYER_DOTS)
void main() {
  ivec2 cell = ivec2(gl_FragCoord.xy);
  vec4 E = texelFetch(back, ivec2(0, cell.y), 0);
  Layers best = BestLayer(cell, uv);
  int state = best.top | (texelFetch(window, cell, 0).r > 0.5 ? kDotCut : 0);
  color = vec4(best.priority > 0 ? best.rgb : E.rgb, float(best.priority) / 255.0);
  if (E.a < 0.5) color = vec4(E.rgb, 0.0), state = kDotFinal;
#ifndef NO_BORDER
  if (cell.x < misc.z || cell.x >= int(size.x) - misc.z) color = vec4(0.0), state = kDotFinal;
#endif
  dotKey = uvec4(Bytes(color), uint(state), 0u, 0u);
}
#elif defined(JOIN_DOTS)
// Which of the four dots from this one right and down give one colour (the same key), as each
// one's first like it; and this dot's state. The points' sprite words are compared where they are read.
void main() {
  ivec2 cell = ivec2(gl_FragCoord.xy), last = ivec2(size.xy) - 1;
  uvec2 key[4];
  for (int k = 0; k < 4; ++k) key[k] = texelFetch(dotKeys, min(cell + ivec2(k & 1, k >> 1), last), 0).rg;
  uint firsts = 0u;
  for (int b = 1; b < 4; ++b) {
    uint first = uint(b);
    for (int a = b - 1; a >= 0; --a)
      if (key[a] == key[b]) first = uint(a);
    firsts |= first << (2 * b);
  }
  joins = uvec4(firsts | (key[0].y << kStateShift), 0u, 0u, 0u);
}
#elif defined(ALIKE) || defined(ALIKE_ROWS)
// Floorless, what a point reads is its layer dot, its nearest line and its sprite word, so points
// that read alike have one colour. ALIKE composes every pixel from its first sample and sorts the
// pixels by depth: 0 where all samples read alike (its colour stands), a half where the samples
// read alike along each row, 1 elsewhere. ALIKE_ROWS composes one point a row. Both sum as the plain
// build sums, so the bytes agree; the depth test then runs each build on its own pixels alone.
const int n = SAMPLES;

#ifdef READ_DOTS
// The layer dots are the worked-out ones, so points on different dots that the joins give one
// colour read alike too: a point reads the first of the four dots from the pixel's first dot right
// and down with its dot's colour (-1 beyond them, alike nothing) and its sprite word.
ivec2 firstCell;
uint firstJoins;

#define READS ivec2
READS Reads(vec2 at) {
  ivec2 d = CellAt(at) - firstCell;
  bool near = d.x >= 0 && d.x <= 1 && d.y >= 0 && d.y <= 1;
  int first = near ? int((firstJoins >> uint(2 * (d.x + 2 * d.y))) & 3u) : -1;
  return ivec2(first, int(texelFetch(sprites, SpriteTexelAt(at), 0).r));
}

bool Alike(READS a, READS b) { return a == b && a.x >= 0; }
#else
#define READS ivec4
READS Reads(vec2 at) {
  return ivec4(CellAt(at), NearLine(at), int(texelFetch(sprites, SpriteTexelAt(at), 0).r));
}

bool Alike(READS a, READS b) { return a == b; }
#endif

void main() {
  SpriteTypeRules();
  vec2 dx = dFdx(uv), dy = dFdy(uv);
  vec3 rowColor[n];
#ifdef ALIKE
  bool rowsAlike = true, allAlike = true;
  vec2 first = SamplePoint(0, 0, n, dx, dy);
#ifdef READ_DOTS
  firstCell = CellAt(first);
  firstJoins = texelFetch(dotJoins, firstCell, 0).r;
#endif
  READS top = Reads(first);
  for (int j = 0; j < n; ++j) {
    READS reads = Reads(SamplePoint(0, j, n, dx, dy));
    allAlike = allAlike && Alike(reads, top);
    for (int i = 1; i < n; ++i) rowsAlike = rowsAlike && Alike(Reads(SamplePoint(i, j, n, dx, dy)), reads);
  }
  gl_FragDepth = rowsAlike ? (allAlike ? 0.0 : 0.5) : 1.0;
  vec3 only = DotColor(CellAt(first), SpriteTexelAt(first), first);
  for (int j = 0; j < n; ++j) rowColor[j] = only;
#else
  for (int j = 0; j < n; ++j) rowColor[j] = PointColor(SamplePoint(0, j, n, dx, dy));
#endif
  vec3 sum = vec3(0.0);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) sum += rowColor[j];
  color = vec4(sum / float(n * n), 1.0);
}
#else
void main() {
  SpriteTypeRules();
  int n = clamp(misc.y, 1, 4);
  vec2 dx = dFdx(uv), dy = dFdy(uv);
  vec3 sum = vec3(0.0);
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) sum += PointColor(SamplePoint(i, j, n, dx, dy));
  color = vec4(sum / float(n * n), 1.0);
}
#endif
