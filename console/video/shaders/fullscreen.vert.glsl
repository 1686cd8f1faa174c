#version 330 core
// One triangle over the whole target; uv (0, 0) is texture row 0, the top left.

out vec2 uv;

void main() {
  int i = gl_VertexID;
  uv = vec2(float((i << 1) & 2), float(i & 2));
  gl_Position = vec4(uv * 2.0 - 1.0, 0.0, 1.0);
}
