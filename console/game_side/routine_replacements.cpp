/*
 * Serves the game's file calls from whole files read off the disc into host memory. Open fills a
 * slot and returns a handle made from its index; Start copies the data into guest memory at once,
 * and Poll reports the status and normally frees a finished slot. Returning false declines the
 * call, and handles outside the host's range are declined that way. Register turns such functions
 * into lifts, and State saves the slots.
 */
#include "console/game_side/routine_replacements.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/game_side/routine_replacements_internal.h"
#include "console/runtime/host_callbacks.h"

namespace nemrecomp::shared {

namespace {

constexpr u32 kHandleBase = 0x7F100000;
constexpr u32 kStatusFree = 0x101;
constexpr u32 kStatusOpen = 0x103;
constexpr u32 kStatusDone = 0x100;
// The low 16 bits of a handle hold the slot index, so more slots would spill into the part
// OurHandle tests.
constexpr size_t kMaxSlots = 0x10000;

struct FileSlot {
  std::vector<u8> data;
  u32 status = kStatusFree;
  u8 open = 0;
};

std::vector<FileSlot>& Files() {
  static std::vector<FileSlot> files;
  return files;
}

bool (*g_pollOnlyLooks)(Guest&) = nullptr;

bool OurHandle(u32 handle) { return (handle >> 16) == (kHandleBase >> 16); }

FileSlot* SlotOf(u32 handle) {
  // A handle below the base wraps to a huge index and fails the bound, giving null.
  const u32 index = handle - kHandleBase;
  return index < Files().size() ? &Files()[index] : nullptr;
}

void Free(FileSlot& slot) {
  // Swapping with an empty vector gives the memory back, which clear() need not do.
  std::vector<u8>().swap(slot.data);
  slot.status = kStatusFree;
  slot.open = 0;
}

bool GfsOpen(Guest& g) {
  std::string name = g.String(g.R(4), 64);
  const size_t cut = name.find_last_of("/\\");
  if (cut != std::string::npos) name = name.substr(cut + 1);
  std::vector<u8> bytes;
  // Declining here comes before any slot or register is touched.
  if (!ReadDiscFile(name, bytes)) return false;
  std::vector<FileSlot>& files = Files();
  size_t index = 0;
  while (index < files.size() && files[index].open == 1) ++index;
  if (index == files.size()) {
    if (files.size() > 0xFFFF) return false;
    // May move the slots, so a FileSlot pointer must not be kept across an open.
    files.emplace_back();
  }
  FileSlot& slot = files[index];
  slot.data = std::move(bytes);
  slot.status = kStatusOpen;
  slot.open = 1;
  g.R(0) = kHandleBase + u32(index);
  g.Return(500);
  return true;
}

bool GfsStart(Guest& g) {
  if (!OurHandle(g.R(4))) return false;
  FileSlot* slot = SlotOf(g.R(4));
  if (slot && slot->open) {
    const u32 request = g.R(5);
    const u32 w0 = g.Read32(request), w1 = g.Read32(request + 4);
    const u32 w2 = g.Read32(request + 8), w3 = g.Read32(request + 12);
    // Multiplied in 64 bits so the product cannot overflow, then capped at the file's size: 0x800
    // times 3 asks for 6144 bytes, and a 5000-byte file gives 5000.
    const u64 count = u64(w2) * u64(w3);
    if (w0 == 0 && w1 != 0 && count != 0) {
      g.CopyIn(w1, slot->data.data(), size_t(std::min<u64>(count, slot->data.size())));
      slot->status = kStatusDone;
    } else {
      slot->status = kStatusOpen;
    }
  }
  g.R(0) = 0;
  g.Return(500);
  return true;
}

bool GfsPoll(Guest& g) {
  if (!OurHandle(g.R(4))) return false;
  u32 answer = kStatusFree;
  if (FileSlot* slot = SlotOf(g.R(4)); slot && slot->open) {
    answer = slot->status;
    // Asked before r0 and the return are set, while the guest still stands as it was at the call.
    const bool looks = g_pollOnlyLooks && g_pollOnlyLooks(g);
    // After a consuming poll the slot is free: polling the handle again answers kStatusFree until
    // an open reuses the index.
    if (answer == kStatusDone && !looks) Free(*slot);
  }
  g.R(0) = answer;
  g.Return(300);
  return true;
}

bool GfsClose(Guest& g) {
  if (!OurHandle(g.R(4))) return false;
  if (FileSlot* slot = SlotOf(g.R(4))) Free(*slot);
  g.R(0) = 0;
  g.Return(300);
  return true;
}

bool TarnLoadFile(Guest& g) {
  // Two pointers are read from 0x80 and 0x84 bytes past the guest's PC: the first location
  // receives the name pointer, the second a zero byte.
  const u32 a = g.Read32(g.PC() + 0x80);
  const u32 b = g.Read32(g.PC() + 0x84);
  const std::string name = g.String(g.R(4), 32);
  std::vector<u8> bytes;
  if (!ReadDiscFile(name, bytes)) return false;
  g.Write32(a, g.R(4));
  g.Write8(b, 0);
  g.CopyIn(g.R(5), bytes.data(), bytes.size());
  g.R(0) = 0x100;
  g.Return(2000);
  return true;
}

void PrintPeripheralSummaryAtExit() { PeripheralSummary(); }

}  // namespace

const Replacement kGfsOpen{"GFS Open", &GfsOpen};
const Replacement kGfsStart{"GFS Start", &GfsStart};
const Replacement kGfsPoll{"GFS Poll", &GfsPoll};
const Replacement kGfsClose{"GFS Close", &GfsClose};
const Replacement kTarnLoadFile{"LoadFile", &TarnLoadFile};

void Register(const Routine& routine, u32 address, const char* name) {
  static bool summaryArranged = false;
  // The summary is arranged once, and only if the peripheral command is registered at all.
  if (routine.function == kPerSendCommand.function && !summaryArranged) {
    summaryArranged = true;
    std::atexit(&PrintPeripheralSummaryAtExit);
  }
  Lift lift;
  lift.name = name ? name : routine.name;
  lift.address = address;
  lift.size = routine.size;
  lift.hash = routine.hash;
  lift.function = routine.function;
  lift.rewrite = false;
  lift.unreadMask = 0;
  RegisterLifts(&lift, 1);
}

void PollOnlyLooks(bool (*looks)(Guest&)) { g_pollOnlyLooks = looks; }

void State(Archive& ar) {
  std::vector<FileSlot>& files = Files();
  u32 count = u32(files.size());
  ar.Value(count);
  if (ar.Reading()) {
    // An unreadable or oversized count loads as no open files.
    if (!ar.Ok() || count > kMaxSlots) count = 0;
    // Every slot is reset first, so nothing from the running session survives a load.
    for (FileSlot& slot : files) slot = FileSlot{};
    files.resize(count);
  }
  for (FileSlot& slot : files) {
    ar.Bytes(slot.data);
    ar.Value(slot.status);
    ar.Value(slot.open);
  }
  PeripheralState(ar);
}

}  // namespace nemrecomp::shared
