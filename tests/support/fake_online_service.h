// Starts tests/support/fake_online_service.py for one test and reads back what it was sent, so the
// service client is tested with the real HTTP client program on loopback.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/port_printing_child.h"

struct FakeAnswer {
  std::string method;
  std::string path;  // with or without its query
  int status = 200;
  std::string body;
};

// One request as the service received it.
struct FakeRequest {
  std::string method;
  std::string path;
  std::string content_type;
  std::string body;
};

// The service with matches of its own (the game program's /v1/ requests), scripted statuses and
// two STUN servers; see fake_online_service.py.
struct FakeMatchService {
  std::string code;    // the first code handed out; random when empty
  std::string secret;  // every code's secret; random when empty
  std::string relayGrant;  // the relay answer's body; none: 404
  // Each answers the next request of its method and path (without query) once; status 0 closes the
  // connection without an answer, and -1 lets it be answered as usual.
  std::vector<FakeAnswer> script;
  bool stun = false;
  int secondStunOffset = 0;  // added to the port the second STUN server reports
};

// Answers given once each, in order, before the canned ones, and paths the service answers slowly:
// a room whose answers change from one check-in to the next.
struct FakeScript {
  std::vector<FakeAnswer> once;  // as FakeMatchService::script
  std::string slowPath;          // without query; empty: none
  double slowSeconds = 0;
};

class FakeOnlineService {
 public:
  explicit FakeOnlineService(const std::vector<FakeAnswer>& answers) { Start(answers, nullptr); }
  FakeOnlineService(const std::vector<FakeAnswer>& answers, const FakeScript& script) {
    Start(answers, nullptr, &script);
  }
  // The canned answers come first; the matches' service answers what they do not.
  FakeOnlineService(const std::vector<FakeAnswer>& answers, const FakeMatchService& matches) {
    Start(answers, &matches);
  }

 private:
  void Start(const std::vector<FakeAnswer>& answers, const FakeMatchService* matches,
             const FakeScript* script = nullptr) {
    static std::atomic<int> made{0};
    const char* tmp = std::getenv("TEST_TMPDIR");
    record_ = std::filesystem::path(tmp && *tmp ? tmp : "/tmp") /
              ("fake-service-" + std::to_string(::getpid()) + "-" + std::to_string(made++));
    std::filesystem::remove_all(record_);
    std::filesystem::create_directories(record_);
    std::vector<std::string> args = {"python3", KESTRUNE_SOURCE_DIR "/tests/support/fake_online_service.py",
                                     "--record", record_.string()};
    for (const FakeAnswer& a : answers) {
      args.insert(args.end(), {"--answer", a.method, a.path, std::to_string(a.status), a.body});
    }
    if (matches) {
      args.push_back("--matches");
      if (!matches->code.empty()) args.insert(args.end(), {"--code", matches->code});
      if (!matches->secret.empty()) args.insert(args.end(), {"--secret", matches->secret});
      if (!matches->relayGrant.empty()) args.insert(args.end(), {"--relay-grant", matches->relayGrant});
      for (const FakeAnswer& a : matches->script) {
        const std::string status = a.status == 0 ? "drop" : a.status < 0 ? "pass" : std::to_string(a.status);
        args.insert(args.end(), {"--script", a.method, a.path, status, a.body});
      }
      if (matches->stun) {
        args.insert(args.end(), {"--stun", "--stun-second-offset", std::to_string(matches->secondStunOffset)});
      }
    }
    if (script) {
      for (const FakeAnswer& a : script->once) {
        const std::string status = a.status == 0 ? "drop" : a.status < 0 ? "pass" : std::to_string(a.status);
        args.insert(args.end(), {"--script", a.method, a.path, status, a.body});
      }
      if (!script->slowPath.empty()) {
        args.insert(args.end(), {"--slow", script->slowPath, std::to_string(script->slowSeconds)});
      }
    }
    child_.Start(std::move(args));
  }

 public:
  ~FakeOnlineService() {
    child_.Stop();
    std::error_code ignored;
    std::filesystem::remove_all(record_, ignored);
  }
  FakeOnlineService(const FakeOnlineService&) = delete;
  FakeOnlineService& operator=(const FakeOnlineService&) = delete;

  bool running() const { return child_.port() > 0; }
  // "http://127.0.0.1:PORT" followed by `path`.
  std::string address(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(child_.port()) + path;
  }

  // The two STUN servers' UDP ports on 127.0.0.1 (0 without --stun), and NEMRECOMP_NET_STUN's form.
  std::vector<int> stunPorts() const {
    std::ifstream in(record_ / "stun.ports");
    int first = 0, second = 0;
    in >> first >> second;
    return {first, second};
  }
  std::string stunSetting() const {
    const std::vector<int> ports = stunPorts();
    return "127.0.0.1:" + std::to_string(ports[0]) + ",127.0.0.1:" + std::to_string(ports[1]);
  }

  // The requests received so far, in the order they came.
  std::vector<FakeRequest> requests() const {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(record_)) {
      if (entry.path().extension() == ".txt") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    std::vector<FakeRequest> list;
    for (const auto& file : files) {
      std::ifstream in(file, std::ios::binary);
      const std::string text{std::istreambuf_iterator<char>(in), {}};
      FakeRequest r;
      const size_t first = text.find('\n');
      const size_t second = text.find('\n', first + 1);
      const std::string request_line = text.substr(0, first);
      r.method = request_line.substr(0, request_line.find(' '));
      r.path = request_line.substr(request_line.find(' ') + 1);
      r.content_type = text.substr(first + 1, second - first - 1);
      r.body = text.substr(second + 2);
      list.push_back(std::move(r));
    }
    return list;
  }

 private:
  PortPrintingChild child_;
  std::filesystem::path record_;
};
