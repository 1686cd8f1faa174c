// Digesting a 256 MB file the way the updater does: streamed through one 64 KiB buffer, so memory
// stays flat whatever the file's size (the "rss_growth_kb" counter shows how much the peak grew).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "launcher/update/updater.h"

namespace {

constexpr uint64_t kFileSize = 256ull << 20;

long PeakRssKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// A sparse file: it takes no room on the disc, and the system hands its pages over from memory.
std::filesystem::path MakeFile() {
  const char* tmp = std::getenv("TEST_TMPDIR");
  const std::filesystem::path dir = tmp && *tmp ? std::filesystem::path(tmp) : std::filesystem::temp_directory_path();
  const std::filesystem::path path = dir / ("bench-sha256-" + std::to_string(::getpid()) + ".bin");
  std::ofstream(path, std::ios::binary) << "the file's first bytes";
  std::filesystem::resize_file(path, kFileSize);
  return path;
}

}  // namespace

static void BM_Sha256OfFile(benchmark::State& state) {
  const std::filesystem::path path = MakeFile();
  const long before = PeakRssKb();
  for (auto _ : state) {
    const std::string digest = launcher::Updater::sha256_of_file(path);
    if (digest.size() != 64) state.SkipWithError("the file could not be digested");
    benchmark::DoNotOptimize(digest.data());
  }
  state.counters["rss_growth_kb"] = double(PeakRssKb() - before);
  state.SetBytesProcessed(int64_t(state.iterations() * kFileSize));
  std::filesystem::remove(path);
}
BENCHMARK(BM_Sha256OfFile)->Unit(benchmark::kMillisecond);
