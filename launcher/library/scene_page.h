// The scene viewer's page: the viewer's template beside the launcher with every file of one saved
// scene put into it, so that the browser needs nothing beside the page.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace recomp {
namespace scenes {

// Files of a scene folder that stay out of its page: pictures, the entries lists, drawings.
bool left_out_of_page(const std::filesystem::path& relative);

// Writes page from the template with the scene's files before the template's last "</body>",
// replacing an older page only once complete. False with error set to the player's text.
bool write_page(const std::filesystem::path& template_path, const std::filesystem::path& scene,
                const std::filesystem::path& page, std::string& error);

}  // namespace scenes
}  // namespace recomp

namespace launcher {

bool read_whole_file(const std::filesystem::path& path, std::string& bytes);
// Escapes the four characters that could end an attribute or open a tag.
std::string html_escape(const std::string& text);
// Standard base64 with "=" padding and no line breaks.
std::string base64_encode(const std::string& bytes);
// "scene-viewer.html" two folders above a scene's folder: one page for an exports folder.
std::filesystem::path scene_page_path(const std::filesystem::path& scene);

}  // namespace launcher
