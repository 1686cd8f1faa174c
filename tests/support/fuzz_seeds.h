// Seeds a fuzz target may give its mutation loop and its libFuzzer corpus.
#pragma once

#include <cstdint>
#include <vector>

// Defined (optionally) by a fuzz target; a weak default gives no seeds.
std::vector<std::vector<uint8_t>> FuzzSeeds();
