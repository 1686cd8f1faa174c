// The launcher's zip reader: inflating an update archive's content from memory, and reading a
// central directory of the most entries it accepts.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>

#include "launcher/update/zip_reader.h"
#include "tests/support/zip_bytes.h"

namespace {

// The callback keeps a reference to the caller's vector, so the bytes must outlive the returned
// reader.
launcher::ZipReader ReaderOver(const std::vector<uint8_t>& bytes) {
  return launcher::ZipReader(
      [&bytes](uint64_t offset, void* out, size_t n) {
        // Testing the offset first keeps the subtraction from wrapping: with 100 bytes, offset 90
        // and n 20, 20 > 10 refuses the read, and no sum can overflow.
        if (offset > bytes.size() || n > bytes.size() - offset) return false;
        std::memcpy(out, bytes.data() + offset, n);
        return true;
      },
      bytes.size());
}

// Program-like content: repeated words with some noise, so deflate has work of both kinds.
std::string ProgramLike(size_t size) {
  // The fixed seed gives the same content on every run, so timings stay comparable.
  std::mt19937 rng(7);
  std::string out;
  const char* words[] = {"mov ", "call ", "ret\n", "push ", "0x1f, ", "launcher", "update "};
  while (out.size() < size) out += rng() % 4 ? words[rng() % 7] : std::string(1, char(rng()));
  // The last word added may overshoot, so the tail is cut to the exact size.
  out.resize(size);
  return out;
}

void BM_InflateEntry(benchmark::State& state) {
  const std::vector<uint8_t> archive = ZipBytes({{"top/kestrune-launcher", ProgramLike(16 << 20)}}, true);
  launcher::ZipReader opened = ReaderOver(archive);
  // After this error the loop's body does not run, so entries()[0] is not reached.
  if (opened.open() != 0) state.SkipWithError("the archive did not open");
  for (auto _ : state) {
    uint64_t produced = 0;
    const int result = opened.extract(opened.entries()[0], [&](const uint8_t*, size_t n) {
      produced += n;
      return true;
    });
    benchmark::DoNotOptimize(result);
    benchmark::DoNotOptimize(produced);
  }
  // Counts inflated bytes, not the archive's smaller size.
  state.SetBytesProcessed(int64_t(state.iterations()) * (16 << 20));
}
BENCHMARK(BM_InflateEntry)->Unit(benchmark::kMillisecond);

void BM_ReadDirectory(benchmark::State& state) {
  std::vector<ZipBytesFile> files;
  // Entry 123 becomes top/folder23/file123.txt; the running number keeps names unique.
  for (int i = 0; i < int(launcher::ZipReader::kMaxEntries); ++i)
    files.push_back({"top/folder" + std::to_string(i % 50) + "/file" + std::to_string(i) + ".txt", "x"});
  const std::vector<uint8_t> archive = ZipBytes(files, false);
  for (auto _ : state) {
    // A fresh reader each pass makes open() start from nothing.
    launcher::ZipReader reader = ReaderOver(archive);
    benchmark::DoNotOptimize(reader.open());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(files.size()));
}
BENCHMARK(BM_ReadDirectory)->Unit(benchmark::kMillisecond);

}  // namespace
