#include "launcher/update/feed_download.h"

#include "shared/service/child_program.h"
#include "shared/service/http_client.h"

namespace launcher {

// The address stands after "--globoff --url", so braces in it are never a pattern and nothing in it
// can be an option.
std::vector<std::string> feed_download_arguments(const std::string& address) {
  return {"-fsSL", "--connect-timeout", "5", "--max-time", "10", "-A", "recomp-launcher", "--globoff", "--url", address};
}

FeedBody download_with_curl(const std::string& address) {
  FeedBody out;
  out.ok = run_program(curl_program(), feed_download_arguments(address), &out.body) == 0;
  if (!out.ok) out.body.clear();
  return out;
}

}  // namespace launcher
