/*
 * Holds the current look and scale and turns them into colours, pixel sizes and a Dear ImGui
 * style. The setters change plain globals that palette reads on each call, so code that asks for a
 * colour follows a switch at once. The ImGui style is a copy made by apply_style, so it keeps the
 * earlier colours until that runs again after the setters. px relies on the scale apply_style
 * stored last.
 */
#include "launcher/ui/theme.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

namespace ui {
namespace {

// #RRGGBB with full alpha, and with an alpha byte, in Dear ImGui's byte order.
constexpr uint32_t rgb(uint32_t rrggbb) {
  return 0xFF000000u | ((rrggbb & 0xFF) << 16) | (rrggbb & 0xFF00) | ((rrggbb >> 16) & 0xFF);
}
constexpr uint32_t rgba(uint32_t rrggbb, uint32_t alpha) { return (rgb(rrggbb) & 0x00FFFFFFu) | (alpha << 24); }

// Filled by position: the values follow the order of Palette's fields, so moving or inserting a
// field there means changing all three tables.
constexpr Palette kDark = {
    rgb(0x121214), rgb(0x1A1A1D), rgb(0x1C1C1F), rgb(0xF5F5F7), rgb(0xA1A1A6), rgb(0x636366),
    rgb(0x2C2C30), rgb(0x26262A), rgb(0x303035), rgb(0x3A3A40), rgb(0xF5F5F7), rgb(0xFFFFFF),
    rgb(0x121214), rgb(0xFF4F9A), rgba(0xFF4F9A, 0x28), rgb(0xFF453A), rgb(0x30D158), rgba(0x000000, 0x80),
};
constexpr Palette kLight = {
    rgb(0xFFFFFF), rgb(0xF5F5F7), rgb(0xF5F5F7), rgb(0x1D1D1F), rgb(0x6E6E73), rgb(0xAEAEB2),
    rgb(0xE5E5EA), rgb(0xEDEDF0), rgb(0xE3E3E8), rgb(0xD6D6DC), rgb(0x1D1D1F), rgb(0x3A3A3C),
    rgb(0xFFFFFF), rgb(0xE0287D), rgba(0xE0287D, 0x24), rgb(0xD70015), rgb(0x248A3D), rgba(0x000000, 0x48),
};
constexpr Palette kMenuLook = {
    rgb(0x0B0E13), rgb(0x0F131A), rgb(0x141922), rgb(0xE8ECF2), rgb(0x9AA5B6), rgb(0x707A8C),
    rgb(0x1F2530), rgb(0x1A2130), rgb(0x222A3A), rgb(0x2A3446), rgb(0x7CC4FF), rgb(0x9FD3FF),
    rgb(0x08111C), rgb(0x7CC4FF), rgba(0x7CC4FF, 0x28), rgb(0xF08074), rgb(0x7EE0A8), rgba(0x000000, 0x8C),
};

bool g_dark = false;
bool g_menu_look = false;
float g_scale = 1.0f;

ImVec4 color(uint32_t c) { return ImGui::ColorConvertU32ToFloat4(c); }

}  // namespace

void set_dark(bool dark) { g_dark = dark; }
bool dark() { return g_dark; }
void set_menu_look(bool menu_look) { g_menu_look = menu_look; }
bool menu_look() { return g_menu_look; }

// Points at a constant table, so the pointer stays valid, but one kept across a switch of look
// still shows the old colours.
const Palette* palette() {
  if (g_menu_look) return &kMenuLook;
  return g_dark ? &kDark : &kLight;
}

uint32_t notice_color() { return rgb(0xFF4F9A); }
uint32_t notice_ink() { return rgb(0x121214); }

float scale() { return g_scale; }

// At scale 1.5 a design size of 7 gives 10.5 and so 11 pixels. Small sizes can round to 0, which
// is why line widths elsewhere are held to at least 1.
float px(float design) { return std::round(design * g_scale); }

void apply_style(float scale) {
  g_scale = scale > 0.0f ? scale : 1.0f;
  // Starting from a fresh style keeps the scaling from piling up: the sizes below are design
  // values, multiplied once by ScaleAllSizes, however often this is called.
  ImGuiStyle style;
  style.WindowPadding = ImVec2(0, 0);
  style.WindowRounding = 0;
  style.WindowBorderSize = 0;
  style.ChildBorderSize = 0;
  style.PopupRounding = 12;
  style.PopupBorderSize = 1;
  style.FramePadding = ImVec2(0, 0);
  style.FrameRounding = 10;
  style.ItemSpacing = ImVec2(0, 0);
  style.ItemInnerSpacing = ImVec2(0, 0);
  style.ScrollbarSize = 10;
  style.ScrollbarRounding = 5;
  // This version of Dear ImGui has no scroll-bar padding; the grab's minimum size stands in alone.
  style.GrabMinSize = 32;
  style.ScaleAllSizes(g_scale);

  const Palette& p = *palette();
  ImVec4* colors = style.Colors;
  colors[ImGuiCol_Text] = color(p.text);
  colors[ImGuiCol_WindowBg] = color(p.background);
  colors[ImGuiCol_ChildBg] = ImVec4(0, 0, 0, 0);
  colors[ImGuiCol_ScrollbarBg] = ImVec4(0, 0, 0, 0);
  colors[ImGuiCol_PopupBg] = color(g_menu_look ? rgb(0x161C26) : g_dark ? rgb(0x242428) : rgb(0xFFFFFF));
  colors[ImGuiCol_Border] = color(p.border);
  colors[ImGuiCol_ScrollbarGrab] = color(fade(p.text_faint, 0.55f));
  colors[ImGuiCol_ScrollbarGrabHovered] = color(p.text_faint);
  colors[ImGuiCol_ScrollbarGrabActive] = color(p.text_secondary);
  colors[ImGuiCol_TextSelectedBg] = color(p.accent_soft);
  colors[ImGuiCol_NavHighlight] = color(p.accent);
  colors[ImGuiCol_ModalWindowDimBg] = color(p.shade);
  // Without a context there is no style to replace, but the scale stored above still counts for
  // px.
  if (ImGui::GetCurrentContext()) ImGui::GetStyle() = style;
}

uint32_t fade(uint32_t color, float factor) {
  // Scales the alpha the colour already has: 0x80 with factor 0.5 goes from 128 to 64. The clamp
  // keeps a factor above 1 from spilling into a wrong byte.
  float alpha = static_cast<float>(color >> 24) * factor;
  uint32_t a = static_cast<uint32_t>(std::clamp(std::lround(alpha), 0L, 255L));
  return (color & 0x00FFFFFFu) | (a << 24);
}

uint32_t mix(uint32_t a, uint32_t b, float t) {
  uint32_t out = 0;
  // Blends the four bytes one by one, alpha included, so fading towards a transparent colour works
  // too. From 0x26 to 0x30 at t = 0.5 a byte goes from 38 to 43. The clamp holds the byte's range
  // when t lies outside 0 to 1.
  for (int shift = 0; shift < 32; shift += 8) {
    float ca = static_cast<float>((a >> shift) & 0xFF);
    float cb = static_cast<float>((b >> shift) & 0xFF);
    long c = std::lround(ca + (cb - ca) * t);
    out |= static_cast<uint32_t>(std::clamp(c, 0L, 255L)) << shift;
  }
  return out;
}

// A cubic that starts fast and settles slowly: t = 0.5 already gives 1 - 0.125 = 0.875.
float ease_out(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  float u = 1.0f - t;
  return 1.0f - u * u * u;
}

}  // namespace ui
