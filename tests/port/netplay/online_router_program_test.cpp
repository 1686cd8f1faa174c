// The router forward of a whole game program behind the system's own UPnP and NAT-PMP daemon in
// network namespaces: the host asks for it as a match starts, and however the match ends (played
// to its last frame, the host told to go by SIGTERM, the joiner gone without a word) the router
// holds none of it once the host has ended.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/fake_online_service.h"
#include "tests/support/miniupnpd_router.h"
#include "tests/support/router_namespaces.h"
#include "tests/support/run_program.h"
#include "tests/support/scoped_variable.h"

namespace {

using testsupport::MiniupnpdRouter;
using testsupport::RouterNamespaces;
using testsupport::RunInNetworkNamespace;

const std::string kProgram = KESTRUNE_BINARY_DIR "/bin/kestrune";
const std::string kDisc = KESTRUNE_BINARY_DIR "/tests/disc/testdisc.cue";

enum class Ending { kLastFrame, kHostTerminated, kJoinerLost };

struct EndingCase {
  const char* name;
  Ending ending;
  const char* frames;
  int hostStatus;
  const char* hostLine;  // what the host says of the end
};

const EndingCase kEndings[] = {
    {"LastFrame", Ending::kLastFrame, "900", 0, "video: 900 frames"},
    {"HostTerminated", Ending::kHostTerminated, "100000", 0, "online: left the match on a signal\n"},
    {"JoinerLost", Ending::kJoinerLost, "100000", 1, "Lost the connection to the other player."},
};

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// Waits until the file holds the text or the deadline passes; whether it does.
bool AwaitText(const std::string& path, const std::string& text, std::chrono::steady_clock::time_point deadline) {
  while (Slurp(path).find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

TEST(OnlineRouterProgram, NoForwardIsLeftAfterAnyEndOfTheMatch) {
  std::string reason;
  if (!MiniupnpdRouter::Installed(reason)) {
    if (MiniupnpdRouter::Required()) FAIL() << reason;
    GTEST_SKIP() << reason;
  }
  RouterNamespaces namespaces;
  MAKE_ROUTER_NAMESPACES_OR_SKIP(namespaces, true);
  MiniupnpdRouter router;
  std::string error;
  ASSERT_TRUE(router.Start(namespaces, error)) << error;
  ASSERT_TRUE(router.Forwards().empty()) << Joined(router.Forwards());

  const std::string dir = testing::TempDir() + "online-router-" + std::to_string(getpid());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  testsupport::ScopedVariable relay("NEMRECOMP_NET_RELAY", nullptr);
  uint16_t hostPort = 7850;
  for (const EndingCase& ending : kEndings) {
    SCOPED_TRACE(ending.name);
    // The service and both sides live on the lan, where the router is the way out; the service is
    // the lan's own loopback, and only the host's forward goes to the router.
    FakeMatchService matches;
    matches.code = "ABCDEF";
    matches.stun = true;
    std::unique_ptr<FakeOnlineService> service;
    ASSERT_TRUE(RunInNetworkNamespace(namespaces.Lan(), [&] {
      service = std::make_unique<FakeOnlineService>(std::vector<FakeAnswer>{}, matches);
    }));
    ASSERT_TRUE(service->running());
    testsupport::ScopedVariable stun("NEMRECOMP_NET_STUN", service->stunSetting().c_str());

    auto side = [&](const std::string& name) {
      return std::vector<std::string>{kProgram,      "--disc",   kDisc,
                                      "--headless",  "--frames", ending.frames, "--video-stats",
                                      "--backup",    dir + "/" + name + "-backup.bin",
                                      "--net-service", service->address("")};
    };
    std::vector<std::string> host = side("host");
    for (const std::string& a : {std::string("--host"), std::to_string(hostPort++)}) host.push_back(a);
    std::vector<std::string> joiner = side("joiner");
    for (const char* a : {"--join", "abc-def", "--net-forward", "off"}) joiner.push_back(a);
    const std::string hostErrPath = dir + "/host-err.txt", joinerErrPath = dir + "/joiner-err.txt";

    pid_t h = -1, j = -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    ASSERT_TRUE(RunInNetworkNamespace(namespaces.Lan(), [&] { h = SpawnProgram(host, hostErrPath); }));
    ASSERT_GT(h, 0);
    const bool coded = AwaitText(hostErrPath, "online: the match's code is ABC-DEF", deadline);
    ASSERT_TRUE(RunInNetworkNamespace(namespaces.Lan(), [&] { j = SpawnProgram(joiner, joinerErrPath); }));
    ASSERT_GT(j, 0);
    // The match is on and the router holds the host's forward before the match is ended.
    const bool on = coded && AwaitText(hostErrPath, "online: the match is on", deadline);
    bool forwarded = false;
    while (on && !(forwarded = !router.Forwards().empty()) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (!forwarded) {
      kill(h, SIGKILL);
      kill(j, SIGKILL);
    } else if (ending.ending == Ending::kHostTerminated) {
      kill(h, SIGTERM);
    } else if (ending.ending == Ending::kJoinerLost) {
      kill(j, SIGKILL);
    }
    const int joinerStatus = WaitProgram(j);
    const int hostStatus = WaitProgram(h);
    const std::string hostErr = Slurp(hostErrPath), joinerErr = Slurp(joinerErrPath);
    ASSERT_TRUE(forwarded) << hostErr << "\n" << joinerErr << "\n" << router.Log();
    EXPECT_NE(hostErr.find("online: the router forwards a port: "), std::string::npos) << hostErr;
    EXPECT_EQ(hostStatus, ending.hostStatus) << hostErr;
    EXPECT_NE(hostErr.find(ending.hostLine), std::string::npos) << hostErr;
    if (ending.ending != Ending::kJoinerLost) {
      EXPECT_EQ(joinerStatus, 0) << joinerErr;
    }
    EXPECT_TRUE(router.Forwards().empty()) << Joined(router.Forwards()) << hostErr << "\n" << router.Log();
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
