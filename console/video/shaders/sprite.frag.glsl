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

layout(location = 0) out uint out_word;

uint Byte(uint a) {
  return texelFetch(vram, ivec2(int(a & 1023u), int((a >> 10) & 511u)), 0).r & 255u;
}

uint Word(uint a) { return (Byte(a) << 8) | Byte(a + 1u); }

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

// The texel the VDP1 reaches along one axis of n texels drawn over length pixels.
int Step(float along, float len, int n) {
  int t;
  if (len <= float(n - 1)) {
    t = int(floor(along * float(n)));
  } else if (len <= 1.0) {
    t = 0;
  } else {
    float pixel = along * len - 0.5;
    t = int(floor((pixel * float(n - 1) - 0.5) / (len - 1.0) + 0.5));
  }
  return clamp(t, 0, n - 1);
}

vec3 Fields(uint c) { return vec3(float(c & 31u), float((c >> 5) & 31u), float((c >> 10) & 31u)); }

void main() {
  vec2 p = gl_FragCoord.xy / scale.x;
  if (p.x < v_clip.x || p.y < v_clip.y || p.x >= v_clip.z || p.y >= v_clip.w) discard;
  if (v_clipOut.x <= p.x && p.x < v_clipOut.z && v_clipOut.y <= p.y && p.y < v_clipOut.w) discard;

  uint mode = v_tex.z & 0xFFFFu;
  uint flags = v_tex.z >> 16;
  uint color = v_tex.w & 0xFFFFu;
  if ((flags & 8u) != 0u) {
    out_word = color;
    return;
  }

  vec2 A = v_ab.xy, B = v_ab.zw, C = v_cd.xy, D = v_cd.zw;
  vec2 uv;
  if (!Locate(p, A, B, C, D, uv)) discard;

  if ((mode & 0x100u) != 0u) {
    ivec2 X = ivec2(floor(p));
    if (((X.x ^ X.y) & 1) != 0) discard;
  }

  int w = int(v_tex.y & 1023u);
  int h = int((v_tex.y >> 10) & 255u);
  float S = float(max(v_tex.y >> 18, 1u));
  vec2 E = (B + (C - B) * uv.y) - (A + (D - A) * uv.y);
  float across = max(max(abs(E.x), abs(E.y)), 1.0);

  uint word = color;
  if ((flags & 1u) == 0u) {
    int tx = 0, ty = 0;
    if (w != 0) {
      bool halved = (mode & 0x1000u) != 0u && across < float(w);
      int columns = halved ? w / 2 : w;
      tx = Step(uv.x, across, columns);
      if ((flags & 2u) != 0u) tx = columns - 1 - tx;
      if (halved) tx = (tx << 1) | int((flags >> 4) & 1u);
      ty = Step(uv.y, S, max(h, 1));
      if ((flags & 4u) != 0u) ty = max(h, 1) - 1 - ty;
    }
    uint index = uint(tx + ty * max(w, 1));
    uint address = v_tex.x;
    uint colorMode = (mode >> 3) & 7u;
    bool endCode, transparent;
    if (colorMode <= 1u) {
      uint b = Byte(address + index / 2u);
      uint nibble = (tx & 1) == 0 ? b >> 4 : b & 15u;
      endCode = nibble == 15u;
      transparent = nibble == 0u;
      word = colorMode == 0u ? (nibble | (color & 0xFFF0u)) : Word(nibble * 2u + color * 8u);
    } else if (colorMode <= 4u) {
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
    if (endCode && (mode & 0x80u) == 0u) discard;
    if (transparent && (mode & 0x40u) == 0u) discard;
  }

  if ((mode & 4u) != 0u) {
    vec2 count = vec2(across, S);
    vec2 at = clamp((uv * count - 0.5) / max(count - 1.0, vec2(1.0)), 0.0, 1.0);
    vec3 shade = mix(mix(Fields(v_gouraud.x), Fields(v_gouraud.y), at.x),
                     mix(Fields(v_gouraud.w), Fields(v_gouraud.z), at.x), at.y);
    vec3 shaded = clamp(Fields(word) + floor(shade + 0.5) - 16.0, 0.0, 31.0);
    word = (word & 0x8000u) | uint(shaded.r) | (uint(shaded.g) << 5) | (uint(shaded.b) << 10);
  }

  if ((mode & 3u) == 2u) word = (word & 0x8000u) | ((word >> 1) & 0x3DEFu);
  out_word = word & 0xFFFFu;
}
