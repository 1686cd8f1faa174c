#include "launcher/update/feed_download.h"

namespace launcher {

std::vector<std::string> feed_download_arguments(const std::string& address) {
  return {"-fsSL", "--connect-timeout", "5", "--max-time", "10", "-A", "recomp-launcher", address};
}

// The one place the feed meets the child-program runner: run the HTTP client with
// feed_download_arguments (address), take its standard output as the body, and report ok for exit
// status 0. The runner is not part of this library yet, so no feed comes through here.
FeedBody download_with_curl([[maybe_unused]] const std::string& address) { return {}; }

}  // namespace launcher
