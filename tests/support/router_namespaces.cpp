/*
 * Builds a small private network out of named network namespaces by running the ip tool as child
 * processes, and lets test code run inside one of them. Make creates the namespaces, lays links,
 * addresses and routes between them, then reads the interface listing back to check where each
 * link ends. It returns at the first failed step, and the destructor deletes whatever had been
 * created by then. Both hold the same machine-wide file lock while they work.
 */
#include "tests/support/router_namespaces.h"

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <set>
#include <sstream>
#include <thread>

extern char** environ;

namespace testsupport {

const char kNoNamespacesLine[] = "network namespaces cannot be made here: router tests skipped";

// Both output streams go into one pipe, so an error message is caught along with normal output. A
// child that exits with 2 gives 2; a failed pipe, spawn or wait, or an end by signal, gives -1.
int RunCommand(const std::vector<std::string>& arguments, std::string* output) {
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The copies dup2 makes are not close-on-exec, so the child keeps descriptors 1 and 2 while the
  // pipe's own two ends vanish at exec.
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 2);
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t child = -1;
  const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end has to go before the read loop, which would otherwise never see end of
  // file.
  close(pipeEnds[1]);
  std::string text;
  char piece[4096];
  // Drained before waitpid: a child that writes more than the pipe holds blocks until someone
  // reads, and would never exit.
  for (ssize_t count; (count = read(pipeEnds[0], piece, sizeof piece)) > 0;) text.append(piece, size_t(count));
  close(pipeEnds[0]);
  if (output) *output = text;
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool RunInNetworkNamespace(const std::string& name, const std::function<void()>& work) {
  bool joined = false;
  // setns moves just the calling thread, so a thread of its own leaves the caller's namespace as
  // it was. The join below also keeps the captured references alive for as long as work runs.
  std::thread thread([&] {
    const int descriptor = open(("/run/netns/" + name).c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor == -1) return;
    joined = setns(descriptor, CLONE_NEWNET) == 0;
    close(descriptor);
    if (joined) work();
  });
  thread.join();
  return joined;
}

namespace {

std::atomic<int> namespaceCount{0};

// ip names a link's other namespace by going through every named namespace, and stumbles when
// another test makes or deletes one meanwhile: test programs on this machine take turns.
class NamespaceTurn {
 public:
  // flock waits here until the holder lets go. The lock belongs to the open file, which spawned
  // commands would share if they inherited it; O_CLOEXEC keeps it with this process, so one close
  // releases it.
  NamespaceTurn() : descriptor_(open("/run/lock/kestrune-router-namespaces.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
    if (descriptor_ != -1) flock(descriptor_, LOCK_EX);
  }
  ~NamespaceTurn() {
    if (descriptor_ != -1) close(descriptor_);
  }
  NamespaceTurn(const NamespaceTurn&) = delete;
  NamespaceTurn& operator=(const NamespaceTurn&) = delete;

 private:
  int descriptor_;
};

}  // namespace

RouterNamespaces::~RouterNamespaces() {
  NamespaceTurn turn;
  // Deleting a namespace also destroys the veth ends inside it, so links need no step of their
  // own.
  for (const std::string& name : made_) RunCommand({"ip", "netns", "delete", name});
}

bool RouterNamespaces::Make(bool lanRouteOut, std::string& error) {
  if (geteuid() != 0) {
    error = "not root";
    return false;
  }
  NamespaceTurn turn;
  // The process id separates test programs and the counter separates objects within one: process
  // 4321 names its first lan kr4321-0-lan.
  const std::string stem = "kr" + std::to_string(getpid()) + "-" + std::to_string(namespaceCount++);
  lan_ = stem + "-lan";
  router_ = stem + "-router";
  outside_ = stem + "-outside";
  for (const std::string& name : {lan_, router_, outside_}) {
    std::string output;
    if (RunCommand({"ip", "netns", "add", name}, &output) != 0) {
      error = "ip netns add: " + output;
      return false;
    }
    // Recorded at once, so if the third add fails the destructor still deletes the first two.
    made_.push_back(name);
  }
  // Each link is made inside a namespace with its other end in another: nothing of it ever
  // stands in the machine's own namespace.
  std::vector<std::vector<std::string>> steps = {
      {"ip", "-n", lan_, "link", "add", "lan0", "type", "veth", "peer", "name", kRouterLanInterface, "netns", router_},
      {"ip", "-n", router_, "link", "add", kRouterOutsideInterface, "type", "veth", "peer", "name", "out0", "netns",
       outside_},
      {"ip", "-n", lan_, "addr", "add", "192.168.77.2/24", "dev", "lan0"},
      {"ip", "-n", router_, "addr", "add", "192.168.77.1/24", "dev", kRouterLanInterface},
      {"ip", "-n", router_, "addr", "add", "45.77.0.1/24", "dev", kRouterOutsideInterface},
      {"ip", "-n", outside_, "addr", "add", "45.77.0.2/24", "dev", "out0"},
      {"ip", "netns", "exec", router_, "sysctl", "-q", "-w", "net.ipv4.ip_forward=1"},
  };
  // Interfaces in a new namespace start down, loopback included.
  for (const auto& [name, interface] :
       std::vector<std::pair<std::string, std::string>>{{lan_, "lo"},
                                                        {lan_, "lan0"},
                                                        {router_, "lo"},
                                                        {router_, kRouterLanInterface},
                                                        {router_, kRouterOutsideInterface},
                                                        {outside_, "lo"},
                                                        {outside_, "out0"}}) {
    steps.push_back({"ip", "-n", name, "link", "set", interface, "up"});
  }
  // Comes after the links are up, since the kernel refuses a gateway it cannot reach directly.
  if (lanRouteOut) steps.push_back({"ip", "-n", lan_, "route", "add", "default", "via", "192.168.77.1"});
  for (const auto& step : steps) {
    std::string output;
    if (RunCommand(step, &output) != 0) {
      // Every step has at least four words, which these indexes rely on.
      error = step[0] + " " + step[1] + " " + step[2] + " " + step[3] + ": " + output;
      return false;
    }
  }

  // Before anything runs in them: every interface is one of the expected ones, and every link's
  // other end lies in one of these namespaces.
  const std::set<std::string> ours = {lan_, router_, outside_};
  const std::vector<std::pair<std::string, std::set<std::string>>> expected = {
      {lan_, {"lo", "lan0"}},
      {router_, {"lo", kRouterLanInterface, kRouterOutsideInterface}},
      {outside_, {"lo", "out0"}}};
  for (const auto& [name, interfaces] : expected) {
    std::string listing;
    if (RunCommand({"ip", "-n", name, "-o", "link", "show"}, &listing) != 0) {
      error = "ip link show: " + listing;
      return false;
    }
    std::istringstream lines(listing);
    std::set<std::string> seen;
    for (std::string line; std::getline(lines, line);) {
      const size_t nameStart = line.find(": ");
      if (nameStart == std::string::npos) continue;
      // For "2: lan0@if3: ..." nameStart is 1, so the name begins at 3 and ends before the @ at 7:
      // "lan0".
      const size_t nameEnd = line.find_first_of("@:", nameStart + 2);
      const std::string interface = line.substr(nameStart + 2, nameEnd - nameStart - 2);
      seen.insert(interface);
      if (interface == "lo") continue;
      const size_t peer = line.find("link-netns ");
      const std::string peerNamespace =
          peer == std::string::npos ? "" : line.substr(peer + 11, line.find(' ', peer + 11) - peer - 11);
      // 11 is the length of "link-netns ". A link without that field yields an empty name, which
      // is not in ours and so is refused as well.
      if (!ours.count(peerNamespace)) {
        error = "the link " + interface + " of " + name + " leads out of the test's namespaces";
        return false;
      }
    }
    // Comparing whole sets catches a missing interface as well as an extra one.
    if (seen != interfaces) {
      error = "unexpected interfaces in " + name;
      return false;
    }
  }
  return true;
}

}  // namespace testsupport
