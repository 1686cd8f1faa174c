// Shows a folder in the system's file browser, through a file address.
#pragma once

#include <string>

namespace port {

// "file://" and the path, every byte outside letters, digits and "/-.:_~" written as %XX, and a
// backslash as "/".
std::string FolderUrl(const std::string& path);

void OpenFolder(const std::string& path);

}  // namespace port
