/*
 * Holds the one installed sector reader in a function-local static, built on first use, and
 * answers false while it is empty.
 */
#include "console/host_callbacks.h"

#include <utility>

namespace nemrecomp {
namespace {
DiscSectorReader& SectorReader() {
  static DiscSectorReader reader;
  return reader;
}
}  // namespace

void SetDiscSectorReader(DiscSectorReader reader) { SectorReader() = std::move(reader); }

bool ReadDiscSector(unsigned sector, u8* out) {
  const DiscSectorReader& reader = SectorReader();
  return reader ? reader(sector, out) : false;
}

}  // namespace nemrecomp
