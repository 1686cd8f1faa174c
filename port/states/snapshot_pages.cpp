// Rollback snapshots' memories page by page. A snapshot starts with the id of the store that kept
// it and the serial it was kept at, then every memory at a fixed place.
#include "port/states/snapshot_pages.h"

#include <atomic>
#include <cstring>

#include "console/machine/machine.h"
#include "console/runtime/code_tracking.h"
#include "console/stream_copy.h"

namespace port {

namespace {

using nemrecomp::machine::DirtyPages;
constexpr size_t kPage = DirtyPages::kPageBytes;
constexpr size_t kHeader = SnapshotPages::kStampBytes;

uint64_t Load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

// Calls run(first page, end page) for each run of a memory's pages changed after serial kept, so
// each run goes in one copy.
template <typename Run>
void ForChangedRuns(const uint64_t* changed, size_t pages, uint64_t kept, Run run) {
  for (size_t p = 0; p < pages;) {
    if (changed[p] <= kept) {
      ++p;
      continue;
    }
    size_t end = p + 1;
    while (end < pages && changed[end] > kept) ++end;
    run(p, end);
    p = end;
  }
}

}  // namespace

SnapshotPages::SnapshotPages(nemrecomp::machine::Machine& machine) : machine_(machine) {
  // Ids tell this store's snapshots from any other's in the process; they never leave it.
  static std::atomic<uint64_t> nextId{1};
  id_ = nextId++;
  owner_ = machine.written.owner;
  nemrecomp::machine::Machine& m = machine;
  DirtyPages& w = m.written;
  const struct {
    std::vector<uint8_t>& memory;
    const uint8_t* flags;
    uint8_t* readerFlags = nullptr;
  } list[] = {{m.highRam, w.high.data()},       {m.lowRam, w.low.data()},    {m.soundRam, w.sound.data()},
              {m.vdp1Ram, w.vdp1.data()},       {m.framebuffers[0], nullptr}, {m.framebuffers[1], nullptr},
              {m.vdp2Ram, w.vdp2.data(), w.vdp2Video.data()}, {m.colorRam, nullptr}};
  size_t at = kHeader, pages = 0;
  for (const auto& entry : list) {
    memories_.push_back(
        {entry.memory.data(), entry.memory.size(), entry.flags, entry.readerFlags, at, pages});
    at += entry.memory.size();
    pages += (entry.memory.size() + kPage - 1) / kPage;
  }
  bytes_ = at;
  // Every page counts as changed after serial 0, which no snapshot of this store carries.
  changedAt_.assign(pages, 1);
}

bool SnapshotPages::Follows(const nemrecomp::machine::Machine& machine) const {
  return &machine == &machine_ && machine.written.owner == owner_;
}

uint64_t SnapshotPages::TakeWritten() {
  const uint64_t now = ++serial_;
  DirtyPages& w = machine_.written;
  for (const Memory& m : memories_) {
    const size_t n = (m.size + kPage - 1) / kPage;
    uint64_t* changed = changedAt_.data() + m.firstPage;
    if (!m.flags) {
      for (size_t p = 0; p < n; ++p) changed[p] = now;
      continue;
    }
    for (size_t p = 0; p < n; ++p)
      if (m.flags[p]) changed[p] = now;
  }
  std::memset(w.high.data(), 0, w.high.size());
  std::memset(w.low.data(), 0, w.low.size());
  std::memset(w.sound.data(), 0, w.sound.size());
  std::memset(w.vdp1.data(), 0, w.vdp1.size());
  std::memset(w.vdp2.data(), 0, w.vdp2.size());
  return now;
}

void SnapshotPages::Keep(std::vector<uint8_t>& snapshot) {
  const uint64_t now = TakeWritten();
  const bool ours = snapshot.size() >= bytes_ && Load64(snapshot.data()) == id_;
  const uint64_t kept = ours ? Load64(snapshot.data() + 8) : 0;
  if (snapshot.size() < bytes_) snapshot.resize(bytes_);
  uint8_t* out = snapshot.data();
  for (const Memory& m : memories_) {
    const size_t n = (m.size + kPage - 1) / kPage;
    ForChangedRuns(changedAt_.data() + m.firstPage, n, kept, [&](size_t p, size_t end) {
      const size_t from = p * kPage, length = std::min(end * kPage, m.size) - from;
      // The snapshot is read again, if ever, frames later: its bytes go around the caches.
      nemrecomp::StreamCopy(out + m.at + from, m.data + from, length);
    });
  }
  std::memcpy(out, &id_, 8);
  std::memcpy(out + 8, &now, 8);
}

bool SnapshotPages::PutBack(const std::vector<uint8_t>& snapshot) {
  if (snapshot.size() < bytes_) return false;
  const uint64_t now = TakeWritten();
  const uint64_t kept = Load64(snapshot.data()) == id_ ? Load64(snapshot.data() + 8) : 0;
  const uint8_t* in = snapshot.data();
  codeChanged_ = false;
  for (const Memory& m : memories_) {
    const size_t n = (m.size + kPage - 1) / kPage;
    uint64_t* changed = changedAt_.data() + m.firstPage;
    ForChangedRuns(changed, n, kept, [&](size_t p, size_t end) {
      const size_t from = p * kPage, length = std::min(end * kPage, m.size) - from;
      if (!codeChanged_) codeChanged_ = nemrecomp::machine::ChangesCode(m.data + from, in + m.at + from, length);
      std::memcpy(m.data + from, in + m.at + from, length);
      // The renderer keeps lines decoded from these pages: they changed under it.
      if (m.readerFlags) std::memset(m.readerFlags + p, 1, end - p);
      // Now as the snapshot holds them: any other snapshot must take them again.
      for (size_t q = p; q < end; ++q) changed[q] = now;
    });
  }
  // Colour RAM is among the memories taken whole.
  ++machine_.colorRamChanges;
  machine_.written.colorRamVideo.fill(1);
  return true;
}

}  // namespace port
