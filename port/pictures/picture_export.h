// The export of the game's pictures: the game's pictures hook reads and decodes them from the disc
// images and hands each one to the port's sinks, which write PNG files (or the file as it is).
#pragma once

#include <string>

namespace port {

// The data folder's "pictures", or "pictures" in the working folder without a settings file.
std::string PicturesFolder();

// Runs the game's pictures hook into `folder` (created with its parents); the number of files
// written, or -1 with `error` set (the game has no pictures, the folder cannot be made, or some
// files could not be written).
int ExportPictures(const std::string& folder, std::string& error);

// A name fit for a file: every byte other than a letter, a digit, "-", "." and "_" becomes "-";
// an empty name becomes "picture".
std::string CleanFileName(const std::string& name);

}  // namespace port
