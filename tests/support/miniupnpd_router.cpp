/*
 * Runs a real UPnP and NAT-PMP daemon inside a router network namespace and reports what it
 * forwards. Start writes the netfilter chains and the configuration into a scratch folder, loads
 * the chains, spawns the daemon and polls it from the lan. Log and Forwards then read the files
 * and the chain the daemon fills, so they are of use only after Start. The destructor ends the
 * process first and deletes the folder last.
 */
#include "tests/support/miniupnpd_router.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace testsupport {

namespace {

const char kDaemon[] = "/usr/sbin/miniupnpd";

// The tables Debian's start script makes for the daemon: a forward chain that drops what the
// daemon's own chain does not let through, and the address-translation chains it fills.
const char kChains[] =
    "table inet filter {\n"
    "  chain forward {\n"
    "    type filter hook forward priority 0; policy drop;\n"
    "    jump miniupnpd\n"
    "  }\n"
    "  chain miniupnpd {\n"
    "  }\n"
    "  chain prerouting {\n"
    "    type nat hook prerouting priority -100; policy accept;\n"
    "    jump prerouting_miniupnpd\n"
    "  }\n"
    "  chain postrouting {\n"
    "    type nat hook postrouting priority 100; policy accept;\n"
    "    jump postrouting_miniupnpd\n"
    "  }\n"
    "  chain prerouting_miniupnpd {\n"
    "  }\n"
    "  chain postrouting_miniupnpd {\n"
    "  }\n"
    "}\n";

// Address and port come in host byte order and are swapped here. A completed handshake is the
// whole answer, so nothing is sent.
bool Connects(uint32_t address, uint16_t port) {
  const int descriptor = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (descriptor == -1) return false;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = htonl(address);
  const bool connected = connect(descriptor, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0;
  close(descriptor);
  return connected;
}

}  // namespace

// Only the exact value 1 counts; an unset variable or a word such as "true" gives false.
bool MiniupnpdRouter::Required() {
  const char* value = std::getenv("RECOMP_TEST_REQUIRE_ROUTER");
  return value && std::string(value) == "1";
}

bool MiniupnpdRouter::Installed(std::string& reason) {
  if (access(kDaemon, X_OK) != 0) {
    reason = std::string(kDaemon) + " is not installed (scripts/install-deps installs it)";
    return false;
  }
  return true;
}

std::string MiniupnpdRouter::DescriptionUrl() {
  return "http://192.168.77.1:" + std::to_string(kHttpPort) + "/rootDesc.xml";
}

MiniupnpdRouter::~MiniupnpdRouter() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status = 0;
    // It removes its rules on the way out; a daemon that hangs is not left behind.
    for (int waits = 0; waits < 100 && waitpid(pid_, &status, WNOHANG) == 0; ++waits) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // If the loop already reaped the daemon, this call returns -1 rather than 0, so no signal goes
    // to a pid that is no longer ours. It returns 0 only while the daemon still runs after about
    // two seconds (100 waits of 20 ms).
    if (waitpid(pid_, &status, WNOHANG) == 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
    }
  }
  if (!folder_.empty()) std::filesystem::remove_all(folder_);
}

std::string MiniupnpdRouter::Log() const {
  std::ifstream in(folder_ + "/miniupnpd.log");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> MiniupnpdRouter::Forwards() const {
  std::vector<std::string> forwards;
  std::string rules;
  // A failed listing becomes an entry of its own, so that a test expecting no forwards cannot take
  // it for an empty chain.
  if (RunCommand({"ip", "netns", "exec", routerNamespace_, "nft", "list", "chain", "inet", "filter",
                  "prerouting_miniupnpd"},
                 &rules) != 0) {
    forwards.push_back("(the chain could not be listed: " + rules + ")");
    return forwards;
  }
  std::istringstream lines(rules);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("dnat") != std::string::npos) forwards.push_back("rule: " + line);
  }
  std::ifstream leases(folder_ + "/leases");
  for (std::string line; std::getline(leases, line);) {
    if (!line.empty()) forwards.push_back("lease: " + line);
  }
  return forwards;
}

bool MiniupnpdRouter::Start(const RouterNamespaces& namespaces, std::string& error) {
  routerNamespace_ = namespaces.Router();
  // The process id keeps parallel test processes apart, the counter several routers within one
  // process.
  static std::atomic<int> count{0};
  const char* scratch = std::getenv("TEST_TMPDIR");
  folder_ = std::string(scratch && *scratch ? scratch : "/tmp/") + "miniupnpd-" + std::to_string(getpid()) + "-" +
            std::to_string(count++);
  std::filesystem::remove_all(folder_);
  std::filesystem::create_directories(folder_);
  {
    // The inner scope closes the stream, so the text is on disk before nft reads it.
    std::ofstream chains(folder_ + "/chains.nft");
    chains << kChains;
  }
  std::string output;
  if (RunCommand({"ip", "netns", "exec", namespaces.Router(), "nft", "-f", folder_ + "/chains.nft"}, &output) != 0) {
    error = "nft: " + output;
    return false;
  }
  {
    std::ofstream config(folder_ + "/miniupnpd.conf");
    // The table and chain names must match kChains, where filtering and translation share the one
    // table "filter". The permission rules apply in order: a lan host may map port 5000, while
    // port 80 falls through to the deny.
    config << "ext_ifname=" << RouterNamespaces::kRouterOutsideInterface << "\n"
           << "listening_ip=" << RouterNamespaces::kRouterLanInterface << "\n"
           << "http_port=" << kHttpPort << "\n"
           << "enable_natpmp=yes\nenable_upnp=yes\nsecure_mode=yes\nsystem_uptime=no\n"
           << "lease_file=" << folder_ << "/leases\n"
           << "uuid=4d696e69-5550-6e50-0000-000000000044\n"
           << "upnp_table_name=filter\nupnp_nat_table_name=filter\nupnp_forward_chain=miniupnpd\n"
           << "upnp_nat_chain=prerouting_miniupnpd\nupnp_nat_postrouting_chain=postrouting_miniupnpd\n"
           << "allow 1024-65535 192.168.77.0/24 1024-65535\ndeny 0-65535 0.0.0.0/0 0-65535\n";
  }
  const std::string log = folder_ + "/miniupnpd.log";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Must follow the open: descriptor 2 copies what 1 is by then, so errors land in the log too.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::vector<std::string> arguments = {"ip",    "netns",
                                        "exec",  namespaces.Router(),
                                        kDaemon, "-d",
                                        "-f",    folder_ + "/miniupnpd.conf",
                                        "-P",    folder_ + "/miniupnpd.pid"};
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  // ip replaces itself with the daemon, and -d keeps that in the foreground, so pid_ is the
  // daemon's own and the signals and waits reach it.
  const int spawned = posix_spawnp(&pid_, "ip", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    pid_ = -1;
    error = "cannot start miniupnpd";
    return false;
  }
  // Ready once its HTTP port answers from the lan; it is given five seconds to get there.
  bool ready = false;
  for (int tries = 0; tries < 250 && !ready; ++tries) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      // The exit has just been collected, so the destructor must not signal this pid, which the
      // system may reuse.
      pid_ = -1;
      error = "miniupnpd ended: " + Log();
      return false;
    }
    RunInNetworkNamespace(namespaces.Lan(), [&] { ready = Connects(RouterNamespaces::kRouterLanAddress, kHttpPort); });
    if (!ready) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // pid_ stays set here, so the destructor still stops a daemon that runs without answering.
  if (!ready) error = "miniupnpd did not come up: " + Log();
  return ready;
}

}  // namespace testsupport
