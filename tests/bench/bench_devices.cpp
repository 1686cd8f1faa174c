// The cost of the devices' bulk paths: a control-unit DMA from work RAM into VDP2 memory and into
// work RAM, and reading a buffered sector through the CD block's data port.
#include <benchmark/benchmark.h>

#include <memory>

#include "console/machine/machine.h"
#include "console/runtime/host_callbacks.h"

namespace {

using nemrecomp::u16;
using nemrecomp::u32;
using nemrecomp::u8;
using nemrecomp::machine::Machine;

std::unique_ptr<Machine> Fresh() {
  auto m = std::make_unique<Machine>();
  m->Reset(true);
  return m;
}

void Dma(benchmark::State& state, u32 dest) {
  auto m = Fresh();
  const u32 bytes = static_cast<u32>(state.range(0));
  m->ScuWrite(0x20, 0x06000000);
  m->ScuWrite(0x24, dest);
  m->ScuWrite(0x28, bytes & 0xFFF);
  m->ScuWrite(0x2C, 0x102);
  m->ScuWrite(0x34, 0x07);
  for (auto _ : state) m->ScuWrite(0x30, 0x101);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
}

void BM_DmaToVdp2(benchmark::State& state) { Dma(state, 0x05E00000); }
BENCHMARK(BM_DmaToVdp2)->Arg(4096);

void BM_DmaToLowRam(benchmark::State& state) { Dma(state, 0x00200000); }
BENCHMARK(BM_DmaToLowRam)->Arg(4096);

void BM_CdSectorThroughDataPort(benchmark::State& state) {
  nemrecomp::SetDiscSectorReader([](unsigned fad, u8* out) {
    for (int i = 0; i < 2048; ++i) out[i] = static_cast<u8>(fad + i);
    return true;
  });
  auto m = Fresh();
  // Play 200 sectors into the buffer, then read them one at a time as the CD library does.
  m->CdWrite(0x90018, 0x1080);
  m->CdWrite(0x9001C, 150);
  m->CdWrite(0x90020, 0x80);
  m->CdWrite(0x90024, 200);
  for (int i = 0; i < 200; ++i) m->CdPeriodic();
  u32 next = 0;
  u32 sum = 0;
  for (auto _ : state) {
    m->CdWrite(0x90018, 0x6100);
    m->CdWrite(0x9001C, static_cast<u16>(next));
    m->CdWrite(0x90020, 0);
    m->CdWrite(0x90024, 1);
    for (int w = 0; w < 1024; ++w) sum += m->CdRead(0x98000);
    next = (next + 1) % 200;
  }
  benchmark::DoNotOptimize(sum);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 2048);
  nemrecomp::SetDiscSectorReader({});
}
BENCHMARK(BM_CdSectorThroughDataPort);

}  // namespace
