// Whole matches between two game programs on the test disc, without a window: a host with the
// service off and a joiner by address, each playing its own movie through a simulated bad network,
// over IPv4 and IPv6 loopback; a joiner by code through the fake online service, directly and
// through a TURN relay; and a forwarder between them that changes the host's inputs, which both
// games must notice as a desync.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "port/netplay/datagrams.h"
#include "port/netplay/udp_socket.h"
#include "tests/support/coturn_server.h"
#include "tests/support/fake_online_service.h"
#include "tests/support/loopback_ports.h"
#include "tests/support/run_program.h"
#include "tests/support/scoped_variable.h"

namespace {

// The macro has to be a string literal, since it is joined to the path at compile time.
const std::string kProgram = KESTRUNE_BINARY_DIR "/bin/kestrune";
const std::string kDisc = KESTRUNE_BINARY_DIR "/tests/disc/testdisc.cue";

// Keeps one directory per test for the movies, hash logs and error output of both programs. Match
// and CodeMatch start the two sides, wait for them and load their output into hostErr and
// joinerErr; ExpectAgreement reads those strings and the hash logs, so it has to come after one of
// them.
class OnlineProgram : public testing::Test {
 protected:
  void SetUp() override {
    // The test's name and the process id keep tests that run at the same time out of each other's
    // files.
    dir = testing::TempDir() + "online-" + testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
          std::to_string(getpid());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // Changing inputs, the host's on pad 1 and the joiner's on pad 2.
    std::mt19937 random(11);
    const uint16_t words[] = {0, 0x0400, 0x8000, 0x0100, 0x4200, 0x0040};
    // Both streams close when SetUp returns, so the movies are complete on disk before a program
    // is started.
    std::ofstream host(dir + "/host-movie.txt"), joiner(dir + "/joiner-movie.txt");
    for (std::ofstream* movie : {&host, &joiner}) *movie << "# nemrecomp input movie: frame pad1 pad2 (pressed bits, hex)\n";
    char line[64];
    // One line every 9 frames, the last at 1296, so the inputs go on changing through the longest
    // counted match of 1200 frames.
    for (int f = 0; f < 1300; f += 9) {
      // Both movies draw from the one seeded generator in a fixed order, host first, so every run
      // plays the same inputs.
      const uint16_t w = words[random() % 6];
      std::snprintf(line, sizeof line, "%d %04x 0000\n", f, w);
      host << line;
      std::snprintf(line, sizeof line, "%d 0000 %04x\n", f, uint16_t(words[random() % 6]));
      joiner << line;
    }
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // The command line the two sides share. The name picks the files, so it must be host or joiner
  // to find a movie written by SetUp. The last option simulates a latency of 40, a jitter of 10
  // and a loss of 5.
  std::vector<std::string> Side(const std::string& name, const std::string& frames) {
    return {kProgram, "--disc", kDisc, "--headless", "--frames", frames, "--backup", dir + "/" + name + "-backup.bin",
            "--movie", dir + "/" + name + "-movie.txt", "--hash-log", dir + "/" + name + "-hashes.txt",
            "--net-fake", "40:10:5"};
  }

  // Runs the host and the joiner together; their statuses.
  std::pair<int, int> Match(const std::string& frames, int hostPort, const std::string& joinText) {
    std::vector<std::string> host = Side("host", frames);
    for (const char* a : {"--host", "", "--net-service", "off"}) host.push_back(a);
    // The four words just added end the list, so size minus 3 is the one after --host, and the
    // port goes there.
    host[host.size() - 3] = std::to_string(hostPort);
    std::vector<std::string> joiner = Side("joiner", frames);
    joiner.push_back("--join");
    joiner.push_back(joinText);
    const pid_t h = SpawnProgram(host, dir + "/host-err.txt");
    const pid_t j = SpawnProgram(joiner, dir + "/joiner-err.txt");
    EXPECT_GT(h, 0);
    EXPECT_GT(j, 0);
    // A failed start doesn't end this function, so it is reported as status -1 instead of being
    // waited for. Both programs are already running, so the order of the two waits doesn't matter
    // to the match.
    const int joinerStatus = j > 0 ? WaitProgram(j) : -1;
    const int hostStatus = h > 0 ? WaitProgram(h) : -1;
    // Read only after both programs have ended, when their output is complete.
    hostErr = Slurp(dir + "/host-err.txt");
    joinerErr = Slurp(dir + "/joiner-err.txt");
    return {hostStatus, joinerStatus};
  }

  // A host with the online service and a joiner by its code. The host's code is awaited before the
  // joiner starts: the service knows no match before that.
  std::pair<int, int> CodeMatch(const std::string& frames, int hostPort, const FakeOnlineService& service,
                                const std::vector<std::string>& both) {
    std::vector<std::string> host = Side("host", frames);
    for (const std::string& a : {std::string("--host"), std::to_string(hostPort)}) host.push_back(a);
    std::vector<std::string> joiner = Side("joiner", frames);
    // Lower case with a hyphen on purpose: the service holds ABCDEF, so the joiner has to bring
    // what was typed into that form.
    for (const char* a : {"--join", "abc-def"}) joiner.push_back(a);
    // Both sides get the same service and the caller's extra options, and neither asks for port
    // forwarding.
    for (std::vector<std::string>* side : {&host, &joiner}) {
      for (const std::string& a : {std::string("--net-service"), service.address(""), std::string("--net-forward"),
                                   std::string("off")})
        side->push_back(a);
      side->insert(side->end(), both.begin(), both.end());
    }
    const pid_t h = SpawnProgram(host, dir + "/host-err.txt");
    EXPECT_GT(h, 0);
    // Without the limit, a host that never gets a code would hang the test. After 30 seconds the
    // joiner starts anyway, and the statuses and output tell what happened.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (Slurp(dir + "/host-err.txt").find("online: the match's code is ABC-DEF") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const pid_t j = SpawnProgram(joiner, dir + "/joiner-err.txt");
    EXPECT_GT(j, 0);
    const int joinerStatus = j > 0 ? WaitProgram(j) : -1;
    const int hostStatus = h > 0 ? WaitProgram(h) : -1;
    hostErr = Slurp(dir + "/host-err.txt");
    joinerErr = Slurp(dir + "/joiner-err.txt");
    return {hostStatus, joinerStatus};
  }

  // Checks that both games computed the same hashes and that rollback was really at work. The
  // frames argument must be the count the match was run with, because it is searched for in the
  // output.
  void ExpectAgreement(size_t frames = 1200) {
    const auto a = Lines(Slurp(dir + "/host-hashes.txt")), b = Lines(Slurp(dir + "/joiner-hashes.txt"));
    // One log may be shorter than the other, so only the lines both have are compared. More than
    // eleven twelfths must be there: above 1100 of 1200, or above 550 of 600.
    const size_t both = std::min(a.size(), b.size());
    EXPECT_GT(both, frames - frames / 12);
    EXPECT_EQ(std::vector<std::string>(a.begin(), a.begin() + long(both)),
              std::vector<std::string>(b.begin(), b.begin() + long(both)));
    for (const std::string* err : {&hostErr, &joinerErr}) {
      // The last such line counts. The comma after the number keeps 600 from matching a longer
      // number such as 6000.
      const size_t line = err->rfind("online: frame " + std::to_string(frames) + ", ping ");
      ASSERT_NE(line, std::string::npos) << *err;
      // The space before the 0 matters: without it, 10 rollbacks would match too. A match with no
      // rollback would prove little about agreement.
      EXPECT_EQ(err->find(" 0 rollbacks", line), std::string::npos) << err->substr(line);
    }
  }

  std::string dir, hostErr, joinerErr;
};

TEST_F(OnlineProgram, HostAndJoinerAgreeOverIpv4) {
  const uint16_t port = testsupport::FreeUdpPort();
  const auto [host, joiner] = Match("1200", port, "127.0.0.1:" + std::to_string(port));
  EXPECT_EQ(host, 0) << hostErr;
  EXPECT_EQ(joiner, 0) << joinerErr;
  // No delay is given on the command line, so the 2 frames are the default.
  EXPECT_NE(hostErr.find("online: the match is on: you are player 1 (2 frames of delay)\n"), std::string::npos);
  ExpectAgreement();
  // Both sides stopped at the same frame, so both settled up to it.
  EXPECT_EQ(Lines(Slurp(dir + "/host-hashes.txt")).size(), 1200u);
  EXPECT_EQ(Lines(Slurp(dir + "/joiner-hashes.txt")).size(), 1200u);
}

TEST_F(OnlineProgram, HostAndJoinerAgreeOverIpv6) {
  const uint16_t port = testsupport::FreeUdpPort();
  // The brackets keep the colons of the address apart from the one before the port.
  const auto [host, joiner] = Match("1200", port, "[::1]:" + std::to_string(port));
  EXPECT_EQ(host, 0) << hostErr;
  EXPECT_EQ(joiner, 0) << joinerErr;
  ExpectAgreement();
}

// The fake service's two STUN servers stand in for the public ones, so nothing leaves loopback.
TEST_F(OnlineProgram, AJoinerByCodeMeetsTheHostThroughTheService) {
  FakeMatchService matches;
  // The program prints this code as ABC-DEF, the form CodeMatch waits for in the host's output.
  matches.code = "ABCDEF";
  matches.stun = true;
  FakeOnlineService service({}, matches);
  ASSERT_TRUE(service.running());
  // Set before CodeMatch starts the programs, since they take over the environment at their start.
  testsupport::ScopedVariable stun("NEMRECOMP_NET_STUN", service.stunSetting().c_str());
  testsupport::ScopedVariable relay("NEMRECOMP_NET_RELAY", nullptr);
  const auto [host, joiner] = CodeMatch("600", testsupport::FreeUdpPort(), service, {});
  EXPECT_EQ(host, 0) << hostErr;
  EXPECT_EQ(joiner, 0) << joinerErr;
  EXPECT_NE(hostErr.find("online: the network keeps one address"), std::string::npos) << hostErr;
  EXPECT_NE(joinerErr.find("online: match ABC-DEF: trying "), std::string::npos) << joinerErr;
  EXPECT_NE(hostErr.find("online: the match is on: you are player 1"), std::string::npos) << hostErr;
  EXPECT_NE(joinerErr.find("online: the match is on: you are player 2"), std::string::npos) << joinerErr;
  ExpectAgreement(600);
}

// Every datagram through the service's relay: each side offers only its relayed address.
TEST_F(OnlineProgram, AMatchByCodeGoesThroughTheRelay) {
  testsupport::CoturnServer coturn;
  ASSERT_TRUE(coturn.Ready()) << coturn.Error();
  FakeMatchService matches;
  matches.code = "ABCDEF";
  matches.stun = true;
  // The grant as JSON text: a list with the local relay's address, then the user name and
  // credential. It has to be complete before the service is built from matches.
  matches.relayGrant = "{\"servers\":[\"127.0.0.1:" + std::to_string(coturn.Port()) + "\"],\"username\":\"" +
                       coturn.Username() + "\",\"credential\":\"" + coturn.Password() + "\"}";
  FakeOnlineService service({}, matches);
  ASSERT_TRUE(service.running());
  testsupport::ScopedVariable stun("NEMRECOMP_NET_STUN", service.stunSetting().c_str());
  testsupport::ScopedVariable relay("NEMRECOMP_NET_RELAY", nullptr);
  // Given to both sides; otherwise they could meet directly over loopback.
  const auto [host, joiner] = CodeMatch("600", testsupport::FreeUdpPort(), service, {"--net-relay", "only"});
  EXPECT_EQ(host, 0) << hostErr;
  EXPECT_EQ(joiner, 0) << joinerErr;
  // Agreeing hashes would look the same over a direct path, so these lines are what shows that the
  // relay was used.
  for (const std::string* err : {&hostErr, &joinerErr}) {
    EXPECT_NE(err->find("(every packet through it)\n"), std::string::npos) << *err;
    EXPECT_NE(err->find("online: the match goes through a relay\n"), std::string::npos) << *err;
    EXPECT_EQ(err->find(coturn.Password()), std::string::npos) << "the credential is never printed";
  }
  ExpectAgreement(600);
}

// Between the joiner and the host: flips the X button in the host's inputs from frame 300 on.
class Forwarder {
 public:
  // The joiner is told to join joinerSide_, while the host sees hostSide_ as its peer. Port 0 lets
  // the system choose a free port for each. The thread starts last, because Run uses both
  // descriptors at once.
  explicit Forwarder(uint16_t hostPort) : host_(port::NetAddress::FromIpv4(0x7F000001, hostPort)) {
    std::string error;
    EXPECT_TRUE(joinerSide_.Open(0, error)) << error;
    EXPECT_TRUE(hostSide_.Open(0, error)) << error;
    thread_ = std::thread([this] { Run(); });
  }
  // Run sees the flag within about 10 ms, the timeout of its poll. Joining here, before the
  // members are destroyed, keeps the sockets open as long as the thread uses them.
  ~Forwarder() {
    stop_ = true;
    thread_.join();
  }
  uint16_t Port() const { return joinerSide_.LocalPort(); }

 private:
  // Passes datagrams both ways on its own thread. Only the host's inputs on their way to the
  // joiner are changed, so the host plays its true inputs and the joiner different ones. The
  // joiner's address is learned from what it sends; until then, datagrams from the host are
  // dropped.
  void Run() {
    std::vector<uint8_t> buffer(2048);
    port::NetAddress from, joiner;
    bool joinerKnown = false;
    pollfd fds[2] = {{joinerSide_.Descriptor(), POLLIN, 0}, {hostSide_.Descriptor(), POLLIN, 0}};
    while (!stop_) {
      // The result isn't needed: both sockets are drained below in any case, until Receive gives a
      // negative number. The timeout lets the loop look at stop_ when nothing arrives.
      poll(fds, 2, 10);
      for (long n; (n = joinerSide_.Receive(buffer.data(), buffer.size(), from)) >= 0;) {
        joiner = from;
        joinerKnown = true;
        hostSide_.Send(host_, buffer.data(), size_t(n));
      }
      for (long n; (n = hostSide_.Receive(buffer.data(), buffer.size(), from)) >= 0;) {
        // 18 bytes are the least that make the first frame number (bytes 13 to 16) and the count
        // (byte 17) readable.
        if (n >= 18 && port::IsNetDatagram(buffer.data(), size_t(n)) && buffer[4] == uint8_t(port::NetKind::kInputs)) {
          // Lowest byte first: 2C 01 00 00 gives 300. The top byte is widened before the shift, so
          // it can't run into the sign bit of an int.
          const uint32_t first = uint32_t(buffer[13] | buffer[14] << 8 | buffer[15] << 16 | uint32_t(buffer[16]) << 24);
          // Two bytes per input from byte 18 on, and the second bound keeps both inside what was
          // received, whatever the count says. With first 298 and count 4, frames 298 and 299 stay
          // as they are, and bytes 22 and 24 are flipped for 300 and 301. The frame number
          // decides, so an input sent again is changed the same way each time.
          for (uint32_t i = 0; i < buffer[17] && 19 + 2 * i < size_t(n); ++i)
            if (first + i >= 300) buffer[18 + 2 * i] ^= 0x40;
        }
        if (joinerKnown) joinerSide_.Send(joiner, buffer.data(), size_t(n));
      }
    }
  }

  port::NetAddress host_;
  port::UdpSocket joinerSide_, hostSide_;
  // Atomic because the destructor sets it on the test's thread while Run reads it on its own.
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

TEST_F(OnlineProgram, ChangedInputsStopBothGames) {
  const uint16_t port = testsupport::FreeUdpPort();
  // Lives until the test ends, so it forwards for as long as the two programs run.
  Forwarder forwarder(port);
  const auto [host, joiner] = Match("1200", port, "127.0.0.1:" + std::to_string(forwarder.Port()));
  EXPECT_EQ(host, 1) << hostErr;
  EXPECT_EQ(joiner, 1) << joinerErr;
  // The inputs differ from frame 300 on, but the desync is expected at frame 360, and both sides
  // must name that same frame.
  const std::string text = "online: The two games came apart (a desync at frame 360): the match is stopped.\n";
  EXPECT_NE(hostErr.find(text), std::string::npos) << hostErr;
  EXPECT_NE(joinerErr.find(text), std::string::npos) << joinerErr;
}

// SIGTERM or SIGINT to a headless side is that player's leave: the other side hears the Leave and
// ends without a fault, and the side that was told to go still writes its hash log whole.
TEST_F(OnlineProgram, ASignalIsTheLeaveOfThatPlayer) {
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
    // Both rounds use one directory. A log left by the first round would already hold 600 lines,
    // and the wait below would end before the second match had begun.
    std::filesystem::remove(dir + "/host-hashes.txt");
    std::filesystem::remove(dir + "/joiner-hashes.txt");
    const uint16_t port = testsupport::FreeUdpPort();
    // Far more frames than are played before the signal, so the match can't end by its frame count
    // first.
    std::vector<std::string> host = Side("host", "100000");
    for (const std::string& a : {std::string("--host"), std::to_string(port), std::string("--net-service"),
                                 std::string("off")})
      host.push_back(a);
    std::vector<std::string> joiner = Side("joiner", "100000");
    joiner.push_back("--join");
    joiner.push_back("127.0.0.1:" + std::to_string(port));
    const pid_t h = SpawnProgram(host, dir + "/host-err.txt");
    const pid_t j = SpawnProgram(joiner, dir + "/joiner-err.txt");
    ASSERT_GT(h, 0);
    ASSERT_GT(j, 0);
    // Well into the match: its hash log holds more than one buffer's worth of lines.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (Lines(Slurp(dir + "/host-hashes.txt")).size() < 600 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Sent to the host alone, so the joiner can learn of the end only over the network.
    kill(h, signal);
    const int joinerStatus = WaitProgram(j);
    const int hostStatus = WaitProgram(h);
    hostErr = Slurp(dir + "/host-err.txt");
    joinerErr = Slurp(dir + "/joiner-err.txt");
    // Status 0 means the program handled the signal and ended in its own way.
    EXPECT_EQ(hostStatus, 0) << hostErr;
    EXPECT_EQ(joinerStatus, 0) << joinerErr;
    EXPECT_NE(joinerErr.find("online: The other player left.\n"), std::string::npos) << joinerErr;
    EXPECT_NE(hostErr.find("online: left the match on a signal\n"), std::string::npos) << hostErr;
    const std::string log = Slurp(dir + "/host-hashes.txt");
    const std::vector<std::string> lines = Lines(log);
    // Also fails the test if the wait above ran out of time, and makes sure that log isn't empty
    // before back() is called.
    ASSERT_GT(lines.size(), 600u);
    EXPECT_EQ(log.back(), '\n') << "the last line is whole";
    // Each line begins with its frame number, counted from 1, so a lost, repeated or torn line
    // shows up as a wrong number at its place.
    for (size_t i = 0; i < lines.size(); ++i)
      ASSERT_EQ(lines[i].substr(0, lines[i].find(' ')), std::to_string(i + 1)) << "line " << i + 1;
  }
}

// --shot-every writes its pictures in a match without a window too, of the frames shown.
TEST_F(OnlineProgram, ShotsAreWrittenInAMatchWithoutAWindow) {
  const uint16_t port = testsupport::FreeUdpPort();
  std::vector<std::string> host = Side("host", "120");
  // One word holds the interval and the start of the path. The program adds the frame number in
  // six digits and the ending, which gives shot-000060.png and shot-000120.png.
  for (const std::string& a : {std::string("--shot-every"), "60:" + dir + "/shot-", std::string("--host"),
                               std::to_string(port), std::string("--net-service"), std::string("off")})
    host.push_back(a);
  std::vector<std::string> joiner = Side("joiner", "120");
  joiner.push_back("--join");
  joiner.push_back("127.0.0.1:" + std::to_string(port));
  const pid_t h = SpawnProgram(host, dir + "/host-err.txt");
  const pid_t j = SpawnProgram(joiner, dir + "/joiner-err.txt");
  ASSERT_GT(h, 0);
  ASSERT_GT(j, 0);
  EXPECT_EQ(WaitProgram(j), 0) << Slurp(dir + "/joiner-err.txt");
  EXPECT_EQ(WaitProgram(h), 0) << Slurp(dir + "/host-err.txt");
  // 120 is also the last frame of the match, so the picture due at the very end is checked as
  // well.
  for (const char* name : {"/shot-000060.png", "/shot-000120.png"}) {
    const std::string png = Slurp(dir + name);
    // Stops here on a missing or empty picture, before substr is asked for a position the text may
    // not have.
    ASSERT_GT(png.size(), 8u) << name;
    // A PNG file opens with one byte that isn't text, followed by these three letters.
    EXPECT_EQ(png.substr(1, 3), "PNG") << name;
  }
}

}  // namespace
