#include "launcher/ui/fonts.h"

#include <imgui.h>
#include <imgui_impl_sdlrenderer.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "launcher/ui/blob.h"
#include "launcher/ui/theme.h"

namespace ui {
namespace {

constexpr int kSizeCount = static_cast<int>(std::size(kFontSizes));
// Latin with its accents for the translations, and the punctuation block for the ellipsis that
// shortened texts end in.
constexpr ImWchar kGlyphRanges[] = {0x0020, 0x017F, 0x2000, 0x206F, 0};

// baked[typeface][size index]; empty until load_fonts succeeds.
std::vector<ImFont*> g_baked[2];
// The scale each push replaced, so pops restore it even when one font is pushed at two sizes.
std::vector<std::pair<ImFont*, float>> g_pushed;

int nearest_size(float size) {
  int best = 0;
  for (int i = 1; i < kSizeCount; ++i) {
    if (std::fabs(kFontSizes[i] - size) < std::fabs(kFontSizes[best] - size)) best = i;
  }
  return best;
}

}  // namespace

bool load_fonts() {
  ImGuiIO& io = ImGui::GetIO();
  io.Fonts->Clear();
  g_baked[0].clear();
  g_baked[1].clear();
  const char* names[2] = {"font_regular", "font_semibold"};
  for (int face = 0; face < 2; ++face) {
    Blob data = blob(names[face]);
    for (float size : kFontSizes) {
      ImFontConfig config;
      config.OversampleH = 2;
      config.OversampleV = 2;
      config.FontDataOwnedByAtlas = false;  // the data lives in the program image
      config.GlyphRanges = kGlyphRanges;
      ImFont* font = data.size == 0 ? nullptr
                                    : io.Fonts->AddFontFromMemoryTTF(const_cast<uint8_t*>(data.data),
                                                                     static_cast<int>(data.size), size * scale(), &config);
      if (!font) {
        std::fprintf(stderr, "ui: cannot read the typeface %s\n", names[face]);
        io.Fonts->Clear();
        g_baked[0].clear();
        g_baked[1].clear();
        io.Fonts->AddFontDefault();
        return false;
      }
      g_baked[face].push_back(font);
    }
  }
  // Text without a pushed font is regular at the base size.
  io.FontDefault = g_baked[0][nearest_size(14.0f)];
  if (!io.Fonts->Build()) {
    std::fprintf(stderr, "ui: cannot build the font atlas\n");
    return false;
  }
  if (io.BackendRendererUserData) ImGui_ImplSDLRenderer_DestroyFontsTexture();
  return true;
}

void push_font(Font font, float size) {
  int face = font == Font::semibold ? 1 : 0;
  if (g_baked[face].empty()) {
    ImFont* current = ImGui::GetFont();
    g_pushed.emplace_back(current, current->Scale);
    ImGui::PushFont(current);
    return;
  }
  int index = nearest_size(size);
  ImFont* baked = g_baked[face][index];
  g_pushed.emplace_back(baked, baked->Scale);
  baked->Scale = size / kFontSizes[index];
  ImGui::PushFont(baked);
}

void pop_font() {
  if (g_pushed.empty()) return;
  ImGui::PopFont();
  auto [font, previous] = g_pushed.back();
  g_pushed.pop_back();
  font->Scale = previous;
}

}  // namespace ui
