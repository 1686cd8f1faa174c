// Starts tests/support/https_file_server.py for one test: the files of a folder over HTTPS on
// loopback, with a self-signed certificate made by openssl for 127.0.0.1 that the HTTP client is
// told to trust through CURL_CA_BUNDLE.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/spawn_and_wait.h"
#include "tests/support/port_printing_child.h"

class HttpsFileServer {
 public:
  struct Options {
    int rate = 0;  // bytes a second; 0: as fast as it goes
    std::vector<std::pair<std::string, std::string>> redirects;  // path, Location
  };

  HttpsFileServer(const std::filesystem::path& folder, const Options& options) {
    std::filesystem::create_directories(folder);
    cert_ = (folder / "server-cert.pem").string();
    const std::string key = (folder / "server-key.pem").string();
    if (!SpawnAndWait({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                       "-nodes", "-keyout", key, "-out", cert_, "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                       "subjectAltName=IP:127.0.0.1"}))
      return;
    std::vector<std::string> args = {"python3", KESTRUNE_SOURCE_DIR "/tests/support/https_file_server.py",
                                     "--folder", folder.string(), "--cert", cert_, "--key", key,
                                     "--rate", std::to_string(options.rate)};
    for (const auto& [path, location] : options.redirects) args.insert(args.end(), {"--redirect", path, location});
    child_.Start(std::move(args));
  }
  HttpsFileServer(const HttpsFileServer&) = delete;
  HttpsFileServer& operator=(const HttpsFileServer&) = delete;

  bool running() const { return child_.port() > 0; }
  // The certificate to hand the client as CURL_CA_BUNDLE.
  const std::string& certificate() const { return cert_; }
  // "https://127.0.0.1:PORT" followed by `path`.
  std::string address(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(child_.port()) + path;
  }

 private:
  PortPrintingChild child_;
  std::string cert_;
};
