/*
 * Accepts an address by its lower-case prefix, after refusing any that holds a blank or quote.
 */
#include "launcher/update/client_address.h"

namespace launcher {

bool client_address_allowed(const std::string& address, bool files) {
  if (address.find_first_of(" \t\r\n\"'") != std::string::npos) return false;
  return address.starts_with("https://") || (files && address.starts_with("file://"));
}

}  // namespace launcher
