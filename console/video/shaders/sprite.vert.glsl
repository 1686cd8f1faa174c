#version 330 core
// VDP1 quads: covers the quad's rectangle and hands its description to every covered pixel.

layout(std140) uniform VertexUniforms {
  vec4 size;  // the VDP1 picture in VDP1 pixels
};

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

void main() {
  // Texture row 0 is the top line, and GL puts row 0 at y = -1.
  gl_Position = vec4(a_position.x / size.x * 2.0 - 1.0, a_position.y / size.y * 2.0 - 1.0, 0.0, 1.0);
  v_ab = a_ab;
  v_cd = a_cd;
  v_clip = a_clip;
  v_clipOut = a_clipOut;
  v_tex = a_tex;
  v_gouraud = a_gouraud;
}
