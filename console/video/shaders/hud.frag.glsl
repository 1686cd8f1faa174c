#version 330 core
// A picture stretched over the target; the window is bottom-up, so its draw flips the picture.

uniform sampler2D hud;
uniform int flipY;

in vec2 uv;
layout(location = 0) out vec4 color;

void main() {
  color = texture(hud, vec2(uv.x, flipY != 0 ? 1.0 - uv.y : uv.y));
}
