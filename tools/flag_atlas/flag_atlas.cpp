// Assembles the launcher's flag atlas: one 48 by 36 cell for each country of the country table, in
// table order, 16 cells a row, each scaled from the country's picture in a folder of flag pictures
// named by lower-case code. A country without a picture keeps an empty cell.
//
//   kestrune_flag_atlas COUNTRY_TABLE PICTURE_FOLDER OUT.png
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <stb_image.h>
#include <stb_image_resize.h>
#include <stb_image_write.h>

namespace {

constexpr int kColumns = 16, kRows = 16, kCellWidth = 48, kCellHeight = 36;

// The codes of the table's lines that begin {"XX", in order.
std::vector<std::string> codes_of(const std::string& table) {
  std::vector<std::string> codes;
  std::istringstream lines(table);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.size() >= 5 && line[0] == '{' && line[1] == '"' && std::isupper(static_cast<unsigned char>(line[2])) &&
        std::isupper(static_cast<unsigned char>(line[3])) && line[4] == '"') {
      codes.push_back(line.substr(2, 2));
    }
  }
  return codes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "flag_atlas: usage: %s COUNTRY_TABLE PICTURE_FOLDER OUT.png\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::fprintf(stderr, "flag_atlas: cannot read %s\n", argv[1]);
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::vector<std::string> codes = codes_of(text.str());
  if (codes.empty() || codes.size() > static_cast<size_t>(kColumns * kRows)) {
    std::fprintf(stderr, "flag_atlas: %zu countries do not fit the atlas\n", codes.size());
    return 1;
  }
  const int width = kColumns * kCellWidth, height = kRows * kCellHeight;
  std::vector<unsigned char> atlas(static_cast<size_t>(width) * height * 4, 0);
  std::vector<unsigned char> cell(kCellWidth * kCellHeight * 4);
  for (size_t i = 0; i < codes.size(); ++i) {
    std::string name = codes[i];
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string path = std::string(argv[2]) + "/" + name + ".png";
    int w = 0, h = 0, channels = 0;
    unsigned char* picture = stbi_load(path.c_str(), &w, &h, &channels, 4);
    if (!picture) {
      std::fprintf(stderr, "flag_atlas: no picture for %s, its cell stays empty\n", codes[i].c_str());
      continue;
    }
    bool resized = stbir_resize_uint8(picture, w, h, 0, cell.data(), kCellWidth, kCellHeight, 0, 4) != 0;
    stbi_image_free(picture);
    if (!resized) continue;
    int x0 = static_cast<int>(i % kColumns) * kCellWidth, y0 = static_cast<int>(i / kColumns) * kCellHeight;
    for (int y = 0; y < kCellHeight; ++y) {
      std::copy_n(&cell[static_cast<size_t>(y) * kCellWidth * 4], kCellWidth * 4,
                  &atlas[(static_cast<size_t>(y0 + y) * width + x0) * 4]);
    }
  }
  if (!stbi_write_png(argv[3], width, height, 4, atlas.data(), width * 4)) {
    std::fprintf(stderr, "flag_atlas: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
