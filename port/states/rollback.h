// port/states: save-state slots and their side files, rollback snapshots and input movies.
//
// Online play's side of the port beyond the Port members (KeepGame, PutGameBack, NetStep,
// GameHash, SaveMemory, TakeSaveMemory): the backup memory image as it travels to the other
// player, and the headless rollback test.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace port {

class Port;

// The backup memory image packed for the other player (zlib, level 6); empty when compression fails.
std::vector<uint8_t> PackSaveMemory(const std::vector<uint8_t>& image);

// Unpacks what the other player sent as a backup image of `size` bytes. The size comes from the
// peer, so it must be the running game's backup image size before anything is allocated; false
// (and `out` untouched) for any other size, for data that does not inflate, or that does not
// inflate to exactly `size` bytes.
bool UnpackSaveMemory(const uint8_t* packed, size_t packedSize, uint64_t size, std::vector<uint8_t>& out);

// `--rollback-test E:B[:1]`: runs the frames as online play's rollback does, putting the game back
// B frames every E frames, and reports the count on standard error. The exit status.
int RollbackTest(Port& port, const std::string& text);

}  // namespace port
