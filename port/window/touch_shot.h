// The picture the window writes for the scripted TOUCHSHOT= word: the touch overlay laid over a dark
// grey, so a test or a bug report can see the controls without the game under them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace port {

// Each premultiplied pixel over grey 90, alpha 255.
std::vector<uint32_t> TouchShotPixels(const std::vector<uint32_t>& overlay);

// Writes the overlay as a PNG file; false for an empty overlay or a file that could not be written.
bool WriteTouchShot(const std::string& path, const std::vector<uint32_t>& overlay, int width, int height);

}  // namespace port
