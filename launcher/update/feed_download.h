// How the messages feed reaches its document: a download is given an address and hands back the body
// and whether it came, so the feed's logic runs the same over the HTTP client or a test's stand-in.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace launcher {

struct FeedBody {
  bool ok = false;
  std::string body;
};

using FeedDownload = std::function<FeedBody(const std::string& address)>;

// The HTTP client's arguments for the feed, in order, the address last.
std::vector<std::string> feed_download_arguments(const std::string& address);

// The launcher's own download of the feed: the HTTP client program (curl) run through the launcher's
// child-program runner with feed_download_arguments, its standard output the body and exit status 0
// its success.
FeedBody download_with_curl(const std::string& address);

}  // namespace launcher
