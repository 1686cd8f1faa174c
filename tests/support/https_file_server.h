// Starts tests/support/https_file_server.py for one test: the files of a folder over HTTPS on
// loopback, with a self-signed certificate made by openssl for 127.0.0.1 that the HTTP client is
// told to trust through CURL_CA_BUNDLE.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/spawn_and_wait.h"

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
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    if (::posix_spawnp(&pid_, "python3", &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string line;
    char c = 0;
    while (pid_ > 0 && ::read(out[0], &c, 1) == 1 && c != '\n') line.push_back(c);
    ::close(out[0]);
    port_ = std::atoi(line.c_str());
  }
  ~HttpsFileServer() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
  }
  HttpsFileServer(const HttpsFileServer&) = delete;
  HttpsFileServer& operator=(const HttpsFileServer&) = delete;

  bool running() const { return port_ > 0; }
  // The certificate to hand the client as CURL_CA_BUNDLE.
  const std::string& certificate() const { return cert_; }
  // "https://127.0.0.1:PORT" followed by `path`.
  std::string address(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  std::string cert_;
};
