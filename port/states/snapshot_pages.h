// The machine's memories in rollback snapshots, kept page by page: a keep writes only the pages
// changed since the snapshot's storage last held the game, a put-back copies only the pages that
// differ from the running game.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace nemrecomp::machine {
class Machine;
}

namespace port {

class SnapshotPages {
 public:
  explicit SnapshotPages(nemrecomp::machine::Machine& machine);

  // A snapshot's first bytes: the store's id and the serial it was kept at.
  static constexpr size_t kStampBytes = 16;

  // Whether this store follows that machine (and not an earlier one at the same address).
  bool Follows(const nemrecomp::machine::Machine& machine) const;
  // The bytes the memories take at the front of a snapshot; the rest of the state follows.
  size_t Bytes() const { return bytes_; }

  // Makes snapshot[0, Bytes()) the machine's memories as they stand, growing it when shorter.
  void Keep(std::vector<uint8_t>& snapshot);
  // Makes the machine's memories those of a snapshot Keep wrote (of this or another store);
  // false, and nothing changed, when it is too short to hold them.
  bool PutBack(const std::vector<uint8_t>& snapshot);
  // Whether the last put-back changed a line of translated code in work RAM.
  bool CodeChanged() const { return codeChanged_; }

 private:
  struct Memory {
    uint8_t* data;
    size_t size;
    const uint8_t* flags;  // the machine's written-page flags, or null: taken whole every time
    uint8_t* readerFlags;  // another reader's written-page flags, set for the pages put back, or null
    size_t at;             // where it lies in a snapshot
    size_t firstPage;      // its first entry in changedAt_
  };
  // Moves the machine's written-page flags into changedAt_ at a new serial, and clears them.
  uint64_t TakeWritten();

  nemrecomp::machine::Machine& machine_;
  std::vector<Memory> memories_;
  // Per page: the serial of the last keep or put-back before which it was written. A snapshot
  // kept at serial s holds every page whose entry is at most s as the machine holds it now.
  std::vector<uint64_t> changedAt_;
  uint64_t serial_ = 1;
  uint64_t id_;
  uint64_t owner_;
  size_t bytes_ = 0;
  bool codeChanged_ = true;
};

}  // namespace port
