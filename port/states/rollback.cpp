// Rollback snapshots (the state stream, the backup memory image and the frame counter), one frame
// stepped on online play's command, the 32-bit hash the two sides compare, and the backup memory
// image that a match starts from.
#include "port/states/rollback.h"

#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <utility>

#include "console/boot/backup_memory.h"
#include "console/game_side/features.h"
#include "console/game_side/game_definition.h"
#include "console/machine/machine.h"
#include "console/runtime/host_callbacks.h"
#include "console/sh2/sh2.h"
#include "console/sound/chip.h"
#include "console/video/renderer.h"
#include "port/port.h"
#include "port/states/snapshot_pages.h"
#include "shared/settings/file_replace.h"

namespace port {

namespace {


// Program-long, so that snapshots of every frame reuse its storage: the backup image on its way
// out of a snapshot.
std::vector<uint8_t> g_takenBackup;
// The last snapshot's size: a vector that holds none yet is given room for one at once rather
// than growing, and moving what it holds, as the stream is written.
size_t g_snapshotSize = 0;

}  // namespace

void Port::KeepGame(std::vector<uint8_t>& out) {
  if (!snapshotPages || !snapshotPages->Follows(*machine))
    snapshotPages = std::make_shared<SnapshotPages>(*machine);
  // Rollback keeps a frame into the vector of one kept several frames before, of the same size:
  // its memories are brought up to date page by page, and the rest of the state is written over
  // the old bytes behind them, which are never cleared or read.
  if (out.capacity() < g_snapshotSize) out.reserve(g_snapshotSize);
  snapshotPages->Keep(out);
  auto w = nemrecomp::Archive::WriterOver(std::move(out));
  w.pos = snapshotPages->Bytes();
  w.memoriesApart = true;
  SerializeState(*this, w);
  w.WriteBytes(nemrecomp::hle::BackupImage().Image());
  w.Value(frame);
  w.Finish();
  out = std::move(w.data);
  g_snapshotSize = out.size();
}

void Port::PutGameBack(const std::vector<uint8_t>& snapshot) {
  if (!snapshotPages || !snapshotPages->Follows(*machine))
    snapshotPages = std::make_shared<SnapshotPages>(*machine);
  // Snapshots are made by KeepGame in this run and always read back whole: ok is not examined.
  // The memories go first: the rest of the state is read with them in place.
  if (!snapshotPages->PutBack(snapshot)) return;
  const size_t at = snapshotPages->Bytes();
  auto r = nemrecomp::Archive::ReaderOf(snapshot.data() + at, snapshot.size() - at);
  r.memoriesApart = true;
  SerializeState(*this, r);
  r.Bytes(g_takenBackup);
  if (r.Remaining() >= 8) r.Value(frame);
  nemrecomp::hle::SetBackupImage(g_takenBackup, true);
  nemrecomp::StateLoaded(snapshotPages->CodeChanged());
}

void Port::NetStep(uint16_t pad1, uint16_t pad2, bool shown, bool draw) {
  pads[0].exchange(pad1);
  pads[1].exchange(pad2);
  // A frame that is not shown plays no sound: its samples skip the port rather than being
  // handed over only to be dropped there.
  std::function<void(int16_t, int16_t)> onSample;
  // The widescreen feature is followed only by the GPU path, which this build does not have.
  if (!shown) {
    nemrecomp::SetRunningAhead(true);
    onSample = std::exchange(machine->chip->onSample, nullptr);
  }
  if (renderer) {
    // A frame that is not current keeps nothing for display. Online play steps the current one
    // (the last of a rollback's re-stepped frames) just before a shown frame, so in
    // double-density interlace the shown frame finds the other field's rows composed, and the
    // GPU path has its sprites drawn. Otherwise the shown frame composes every row again and
    // software has nothing to compose in a current frame that is not shown.
    renderer->hiddenFrame = !draw || (!shown && !renderer->gpu && !renderer->ComposesOneField());
    SetWideSplitsOn();
  }
  soundtrack.on = nemrecomp::FeatureOn("custom_soundtrack");
  machine->RunFrame();
  ++frame;
  if (const auto hook = nemrecomp::TheGame()->afterFrame) hook();
  if (renderer) renderer->hiddenFrame = false;
  if (shown) {
    UpdateHud();
  } else {
    machine->chip->onSample = std::move(onSample);
    nemrecomp::SetRunningAhead(false);
  }
}

uint32_t Port::GameHash() const {
  const uint64_t h = MachineHash(*machine);
  return uint32_t(h >> 32) ^ uint32_t(h);
}

std::vector<uint8_t> Port::SaveMemory() const { return nemrecomp::hle::BackupImage().Image(); }

bool Port::TakeSaveMemory(const std::vector<uint8_t>& image) {
  if (image.size() != nemrecomp::hle::BackupImage().Image().size()) return false;
  // The player's own backup file is never written during a match; slot files follow the path too.
  if (!temporaryBackup && !MakeScratchRun("online-backup.bin")) return false;
  recomp::ReplaceFile(options.backup, image);
  nemrecomp::hle::OpenBackup(options.backup);
  return nemrecomp::hle::BackupImage().Image() == image;
}

std::vector<uint8_t> PackSaveMemory(const std::vector<uint8_t>& image) {
  uLongf packedSize = compressBound(uLong(image.size()));
  std::vector<uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, image.data(), uLong(image.size()), 6) != Z_OK) return {};
  packed.resize(packedSize);
  return packed;
}

bool UnpackSaveMemory(const uint8_t* packed, size_t packedSize, uint64_t size, std::vector<uint8_t>& out) {
  // The peer names the size: only the running game's image size is ever allocated.
  const size_t fixed = nemrecomp::hle::BackupImage().Image().size();
  if (fixed == 0 || size != fixed) return false;
  std::vector<uint8_t> image(fixed);
  uLongf unpacked = uLongf(fixed);
  if (uncompress(image.data(), &unpacked, packed, uLong(packedSize)) != Z_OK || unpacked != fixed) return false;
  out.swap(image);
  return true;
}

}  // namespace port
