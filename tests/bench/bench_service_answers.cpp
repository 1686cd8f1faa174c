// Reading the online service's two long answers: a lobby of 20,000 open matches and a room check-in
// answer with 20,000 players (each about 600 KB, beyond what a request keeps, so the readers' own
// cost shows). Every object leaves some fields out, as real answers do. Goal: well under 100 ms each.
#include <benchmark/benchmark.h>

#include <string>

#include "shared/service/lobby.h"
#include "shared/service/room.h"

namespace {

constexpr int kEntries = 20000;

std::string lobby_answer() {
  std::string list;
  for (int i = 0; i < kEntries; ++i) {
    list += std::string(i ? "," : "") + R"({"game":"kestrune","code":"C)" + std::to_string(i) + R"(","name":"Player )" +
            std::to_string(i) + R"(","waiting":)" + std::to_string(i % 900) + "}";
  }
  return "{\"matches\":[" + list + "]}";
}

std::string room_answer() {
  std::string list;
  for (int i = 0; i < kEntries; ++i) {
    list += std::string(i ? "," : "") + R"({"id":"p)" + std::to_string(i) + R"(","name":"Player )" +
            std::to_string(i) + R"(","games":["kestrune"],"version":"0.4.0")" + (i % 7 ? "" : R"(,"away":true)") +
            "}";
  }
  return "{\"id\":\"me\",\"players\":[" + list + "],\"invitations\":[]}";
}

void BM_LobbyOf20000Matches(benchmark::State& state) {
  const std::string answer = lobby_answer();
  for (auto _ : state) {
    const std::vector<launcher::OpenMatch> matches = launcher::read_matches(answer);
    if (matches.size() != size_t(kEntries)) state.SkipWithError("matches were lost");
    benchmark::DoNotOptimize(matches.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(answer.size()));
}
BENCHMARK(BM_LobbyOf20000Matches)->Unit(benchmark::kMillisecond);

void BM_RoomOf20000Players(benchmark::State& state) {
  const std::string answer = room_answer();
  for (auto _ : state) {
    const launcher::Room room = launcher::read_room(answer);
    if (!room.ok || room.players.size() != size_t(kEntries)) state.SkipWithError("players were lost");
    benchmark::DoNotOptimize(room.players.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(answer.size()));
}
BENCHMARK(BM_RoomOf20000Players)->Unit(benchmark::kMillisecond);

}  // namespace
