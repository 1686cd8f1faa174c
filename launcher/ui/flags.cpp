/*
 * Looks up two-letter codes in a fixed table and draws the matching cell of one shared flag
 * texture. The table index also gives the cell, so table and atlas must keep the same order. The
 * texture is made by the first draw with a known code and belongs to that draw's renderer, so
 * later draws must use the same one.
 */
#include "launcher/ui/flags.h"

#include <imgui.h>

#include "launcher/ui/blob.h"
#include "launcher/ui/theme.h"
#include "shared/sdl/compat.h"

namespace launcher::flags {
namespace {

constexpr Country kCountries[] = {
#include "launcher/ui/countries.inc"
};
// The array takes its length from the included table, so a row added or lost there stops the build
// here.
static_assert(std::size(kCountries) == kCountryCount);

// Made once, on the first renderer that asks; a failure is not retried.
bool g_atlas_tried = false;
SDL_Texture* g_atlas = nullptr;

SDL_Texture* atlas_on(SDL_Renderer* renderer) {
  if (g_atlas_tried) return g_atlas;
  g_atlas_tried = true;
  Blob png = blob("flags");
  SDL_Surface* surface = recomp::sdl::LoadPng(png.data, png.size);
  if (!surface) return nullptr;
  g_atlas = SDL_CreateTextureFromSurface(renderer, surface);
  // The texture has its own copy of the pixels, so the surface can go.
  SDL_FreeSurface(surface);
  if (g_atlas) recomp::sdl::SetTextureScaleMode(g_atlas, SDL_ScaleModeLinear);
  return g_atlas;
}

}  // namespace

const Country* countries() { return kCountries; }

int find(std::string_view code) {
  if (code.size() != 2) return -1;
  // Clearing bit 0x20 folds letters to upper case; other bytes may fold onto letters, as they did.
  char first = static_cast<char>(code[0] & ~0x20);
  char second = static_cast<char>(code[1] & ~0x20);
  for (int i = 0; i < kCountryCount; ++i) {
    if (kCountries[i].code[0] == first && kCountries[i].code[1] == second) return i;
  }
  return -1;
}

std::string known(std::string_view code) {
  int index = find(code);
  return index < 0 ? std::string() : std::string(kCountries[index].code);
}

bool draw(SDL_Renderer* renderer, std::string_view code, float height) {
  int index = find(code);
  if (index < 0 || !renderer) return false;
  SDL_Texture* texture = atlas_on(renderer);
  if (!texture) return false;
  float h = ui::px(height);
  // Keeps the cell's 4 to 3 shape: a height of 24 gives a width of 32.
  float w = kCellWidth * h / kCellHeight;
  // Cells run row by row: index 20 is column 4, row 1, whose corner is at 192 / 768 = 0.25 and 36
  // / 576 = 0.0625.
  int column = index % kAtlasColumns;
  int row = index / kAtlasColumns;
  ImVec2 uv0(static_cast<float>(column * kCellWidth) / kAtlasWidth, static_cast<float>(row * kCellHeight) / kAtlasHeight);
  ImVec2 uv1(static_cast<float>((column + 1) * kCellWidth) / kAtlasWidth,
             static_cast<float>((row + 1) * kCellHeight) / kAtlasHeight);
  ImVec2 at = ImGui::GetCursorScreenPos();
  ImDrawList* draw_list = ImGui::GetWindowDrawList();
  draw_list->AddImage(static_cast<ImTextureID>(texture), at, ImVec2(at.x + w, at.y + h), uv0, uv1);
  draw_list->AddRect(at, ImVec2(at.x + w, at.y + h), IM_COL32(0, 0, 0, 0x3C), 0.0f, 0, 1.0f);
  // Drawing through the draw list does not move the cursor; this reserves the flag's place.
  ImGui::Dummy(ImVec2(w, h));
  return true;
}

}  // namespace launcher::flags
