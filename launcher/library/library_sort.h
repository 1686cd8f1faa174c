// The library grid's own sort: by name or by when each game was last played, moving each game with
// the mods and versions listed right after it. The listing part's members over it are in library_sort.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace launcher {

class LibraryOrder;

// The latest last-played time of a group's games (and, folded, of their shown mods and versions);
// 0 when none was ever played.
int64_t group_played_time(const LibraryOrder& listing, const std::vector<size_t>& group, bool folded,
                          const std::map<std::string, int64_t>& played);

// Whether group a goes before group b under the key ("name" or "played") and direction.
bool library_group_less(const LibraryOrder& listing, const std::string& key, bool down, bool folded,
                        const std::vector<size_t>& a, const std::vector<size_t>& b,
                        const std::map<std::string, int64_t>& played);

// The list cut into groups: a game and the mods and versions of it that follow it directly.
std::vector<std::vector<size_t>> library_groups(const LibraryOrder& listing, const std::vector<size_t>& list);

}  // namespace launcher
