#version 330 core
// VDP1 quads: covers the quad's rectangle and hands its description to every covered pixel. Built
// with LINE_TABLE_PASS, it covers instead the quad's rows of the line table (see sprite.frag.glsl).

layout(std140) uniform VertexUniforms {
  vec4 size;  // the VDP1 picture in VDP1 pixels; the pass's first quad; the line table's rows
};

// Per quad from the pass's first: its first row of the line table and how many it has (0: none).
uniform isampler2D lineRows;

layout(location = 0) in vec2 a_position;
layout(location = 1) in vec4 a_ab;
layout(location = 2) in vec4 a_cd;
layout(location = 3) in vec4 a_clip;
layout(location = 4) in vec4 a_clipOut;
layout(location = 5) in uvec4 a_tex;
layout(location = 6) in uvec4 a_gouraud;

flat out vec4 v_ab;
flat out vec4 v_cd;
flat out vec4 v_clip;
flat out vec4 v_clipOut;
flat out uvec4 v_tex;
flat out uvec4 v_gouraud;
flat out int v_tableRow;

void main() {
  int quad = gl_VertexID / 6 - int(size.z);
  ivec2 rows = texelFetch(lineRows, ivec2(quad & 1023, quad >> 10), 0).xy;
#ifdef LINE_TABLE_PASS
  // The two triangles over the quad's rows, whole rows wide; a quad without rows covers nothing.
  int corner = gl_VertexID % 6;
  bool right = corner == 1 || corner == 2 || corner == 4, low = corner == 2 || corner == 4 || corner == 5;
  vec2 at = vec2(right ? 1.0 : 0.0, float(rows.x + (low ? rows.y : 0)) / size.w);
  gl_Position = vec4(at * 2.0 - 1.0, 0.0, 1.0);
#else
  // Texture row 0 is the top line, and GL puts row 0 at y = -1.
  gl_Position = vec4(a_position.x / size.x * 2.0 - 1.0, a_position.y / size.y * 2.0 - 1.0, 0.0, 1.0);
#endif
  v_ab = a_ab;
  v_cd = a_cd;
  v_clip = a_clip;
  v_clipOut = a_clipOut;
  v_tex = a_tex;
  v_gouraud = a_gouraud;
  v_tableRow = rows.x;
}
