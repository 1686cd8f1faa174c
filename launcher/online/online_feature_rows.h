// The library online page's feature rows: the features of the library's online section that some
// game carries, each written into the settings.ini of every game carrying it. The launcher lists
// and draws them (OnlineLauncher::online_features); the split into host and in-match rows is here.
#pragma once

#include <string>

namespace launcher {

// Whether a feature key is one of the comma-separated host keys.
bool host_feature(const std::string& key, const std::string& host_keys);

}  // namespace launcher
