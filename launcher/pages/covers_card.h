// The tools page's COVERS card: the player's own covers with the folder's games.txt, and the
// download of the library's covers with its progress, counts and stop.
#pragma once

#include <cstdint>
#include <string>

namespace launcher {

class GameRuns;
class LibraryPictures;
struct Card;

// A thin progress bar under the last setting row's note, as wide as its text column (a control of
// control_w design pixels at its right).
void row_progress(const Card& card, uint32_t id, float fraction, float control_w);

// The card's note on the download, from the counters and why the last download stopped.
std::string covers_note(const LibraryPictures& pictures);

// The card itself; its buttons act only while the launcher's window is interactive.
void covers_card(LibraryPictures& pictures, const GameRuns& runs, float width);

}  // namespace launcher
