// Reads arbitrary bytes as a mapping file: merging a gamepad's line in must keep every other line,
// leave exactly one line of the gamepad for the platform, and removing it must leave none.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "launcher/pages/pad_mappings.h"
#include "tests/support/fuzz_seeds.h"

namespace {

const std::string kGuid = "03000000100000008200000000000000";

size_t count_lines(const std::string& text, const std::string& platform) {
  size_t count = 0, start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    // A line naming both platforms belongs to the Linux one as well.
    if (launcher::mapping_line_matches(line, kGuid, platform) &&
        (platform == "Linux" || !launcher::mapping_line_matches(line, kGuid, "Linux"))) {
      ++count;
    }
    start = end + 1;
  }
  return count;
}

}  // namespace

std::vector<std::vector<uint8_t>> FuzzSeeds() {
  const std::string a = "# comment\r\n" + kGuid + ",Old,a:b0,platform:Linux,\nffff,Other,platform:Linux,\n" + kGuid +
                        ",Win,platform:Windows,\n" + kGuid + ",Again,platform:Linux,";
  const std::string b = "\n\n\r\n03000000100000008200000000000000\n,platform:Linux,\n";
  return {std::vector<uint8_t>(a.begin(), a.end()), std::vector<uint8_t>(b.begin(), b.end())};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string line = kGuid + ",New,a:b1,platform:Linux,";
  const std::string merged = launcher::merge_mapping_line(text, kGuid, "Linux", line);
  if (count_lines(merged, "Linux") != 1 || !launcher::mapping_text_has_line(merged, kGuid, "Linux")) std::abort();
  if (!merged.empty() && merged.back() != '\n') std::abort();
  const std::string removed = launcher::merge_mapping_line(merged, kGuid, "Linux", "");
  if (launcher::mapping_text_has_line(removed, kGuid, "Linux")) std::abort();
  // Other platforms' lines are never touched.
  if (count_lines(removed, "Windows") != count_lines(text, "Windows")) std::abort();
  return 0;
}
