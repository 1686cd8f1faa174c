// Analysis: blocks by the runtime's own block rule, found from the block database and by static
// discovery over the image, with the facts emission needs about each instruction.
#pragma once

#include <map>
#include <vector>

#include "tools/translator/inputs.h"

namespace translator {

struct Block {
  u32 address = 0;
  std::vector<u8> code;  // guest byte order, exactly the block's instructions
  u64 slotMask = 0;
  u32 Words() const { return u32(code.size() / 2); }
  u16 Word(u32 i) const { return u16((code[2 * i] << 8) | code[2 * i + 1]); }
};

// The walk of static discovery from each root over the image (high work RAM only).
std::vector<Block> Discover(const Image& image, const std::vector<u32>& roots);

// A block cut at every halfword of the image that starts one of two instructions or more: what a
// run that entered the program everywhere would have recorded (the tests translate their programs
// this way so that translations stand wherever the interpreter could be).
std::vector<Block> EveryOffset(const Image& image);

// Blocks that can be translated, in table order (address, then the shorter first), each once:
// database blocks whose words the block rule accepts over their full length, plus discovered ones;
// blocks holding RTE are left to the interpreter.
std::vector<Block> SelectBlocks(const std::vector<DatabaseBlock>& database,
                                const std::vector<Block>& discovered, std::vector<u32>& rejected);

// A function of several blocks: its start and its entries (the start first, then ascending): the
// targets of its own branches and the return points after its calls.
struct Function {
  u32 address = 0;
  std::vector<u32> entries;
  std::vector<Block> entryBlocks;  // the block that starts at each entry
  // Indexed jumps through a table the code bounds (the jump's address -> the entries its table
  // held in the image, ascending).
  std::map<u32, std::vector<u32>> jumpTables;
};

// Functions start at the image's load address and at the targets of calls found in the blocks; a
// function covers what its branches and its bounded jump tables reach from its start up to the
// next function's start. Every
// entry gets a block record (cut from the image by the block rule, added to `blocks` when
// missing). Functions holding RTE, or with fewer than 2 entries, are not made.
std::vector<Function> FindFunctions(const Image& image, std::vector<Block>& blocks);

}  // namespace translator
