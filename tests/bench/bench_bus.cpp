// The cost of the main bus's slow path: work RAM, which translated code normally reaches without
// a call, and device registers, which always go through it.
#include <benchmark/benchmark.h>

#include <memory>

#include "console/machine/machine.h"

namespace {

using nemrecomp::u16;
using nemrecomp::u32;
using nemrecomp::machine::Machine;

std::unique_ptr<Machine> Fresh() {
  auto m = std::make_unique<Machine>();
  m->Reset(true);
  return m;
}

void BM_HighRamRead32(benchmark::State& state) {
  auto m = Fresh();
  u32 address = 0x06000000;
  u32 sum = 0;
  for (auto _ : state) {
    sum += m->BusRead32(address);
    address = 0x06000000 | ((address + 4) & 0xFFFFC);
  }
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_HighRamRead32);

void BM_HighRamWrite32(benchmark::State& state) {
  auto m = Fresh();
  u32 address = 0x06000000;
  for (auto _ : state) {
    m->BusWrite32(address, address);
    address = 0x06000000 | ((address + 4) & 0xFFFFC);
  }
  benchmark::DoNotOptimize(m->highRam.data());
}
BENCHMARK(BM_HighRamWrite32);

void BM_HighRamRead16(benchmark::State& state) {
  auto m = Fresh();
  u32 address = 0x06000000;
  u32 sum = 0;
  for (auto _ : state) {
    sum += m->BusRead16(address);
    address = 0x06000000 | ((address + 2) & 0xFFFFE);
  }
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_HighRamRead16);

void BM_HighRamWrite8(benchmark::State& state) {
  auto m = Fresh();
  u32 address = 0x06000000;
  for (auto _ : state) {
    m->BusWrite8(address, u16(address));
    address = 0x06000000 | ((address + 1) & 0xFFFFF);
  }
  benchmark::DoNotOptimize(m->highRam.data());
}
BENCHMARK(BM_HighRamWrite8);

// VDP2's status register: the register the game polls for blanking.
void BM_DeviceRegisterRead16(benchmark::State& state) {
  auto m = Fresh();
  u32 sum = 0;
  for (auto _ : state) sum += m->BusRead16(0x05F80004);
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_DeviceRegisterRead16);

void BM_DeviceRegisterWrite16(benchmark::State& state) {
  auto m = Fresh();
  u16 value = 0;
  for (auto _ : state) m->BusWrite16(0x05F80020, value++);  // a VDP2 layer register
  benchmark::DoNotOptimize(m->vdp.vdp2Regs);
}
BENCHMARK(BM_DeviceRegisterWrite16);

// A byte into a word-wide register: a read, a merge and a write.
void BM_DeviceRegisterWrite8(benchmark::State& state) {
  auto m = Fresh();
  u16 value = 0;
  for (auto _ : state) m->BusWrite8(0x05F80021, u16(value++));
  benchmark::DoNotOptimize(m->vdp.vdp2Regs);
}
BENCHMARK(BM_DeviceRegisterWrite8);

void BM_ControlUnitRead32(benchmark::State& state) {
  auto m = Fresh();
  u32 sum = 0;
  for (auto _ : state) sum += m->BusRead32(0x05FE00A4);
  benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_ControlUnitRead32);

}  // namespace
