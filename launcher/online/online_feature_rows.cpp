/*
 * Wrapping both strings in commas matches whole keys only: "lay" misses "delay".
 */
#include "launcher/online/online_feature_rows.h"

namespace launcher {

bool host_feature(const std::string& key, const std::string& host_keys) {
  return ("," + host_keys + ",").find("," + key + ",") != std::string::npos;
}

}  // namespace launcher
