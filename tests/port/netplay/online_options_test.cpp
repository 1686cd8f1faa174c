// The online options as the entry reads them: each word offered in turn, the index moved past what
// an option takes, the settings they leave; and the same words inside the whole command line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "port/command_line.h"
#include "port/netplay/netplay.h"
#include "tests/support/run_program.h"

using port::Netplay;

namespace {

// What Offer leaves behind for one list of words. The settings start at their defaults, and
// accepted turns false at the first refused word, where the offering also ends.
struct Parsed {
  bool accepted = true;  // every word was an online option
  Netplay::Settings settings;
  bool online = false;
  // A gap in these indices shows a word taken as an argument: --net-relay only --net-relay on
  // gives 0 and 2.
  std::vector<int> offered;  // the indices the words were offered at
  // Filled for a refused port; a word of no option leaves it empty.
  std::string error;
};

// Offers the words as the entry does: from index 0, one word after the last one an option took.
Parsed Offer(const std::vector<std::string>& words) {
  // The pointers lead into the caller's strings, which outlive this function and aren't changed by
  // it.
  std::vector<const char*> argv;
  for (const std::string& w : words) argv.push_back(w.c_str());
  Parsed p;
  // Option leaves i on the last word it took, and ++i steps to the next one. With --host 9000, i
  // goes from 0 to 1 inside the call, then to 2, which ends the loop.
  for (int i = 0; i < int(argv.size()); ++i) {
    // Noted before the call, because Option may move i.
    p.offered.push_back(i);
    // Copied anew for each word, so the check on a refusal covers that word alone: --net-list
    // before --net-bogus stays in force.
    const Netplay::Settings before = p.settings;
    if (!Netplay::Option(int(argv.size()), argv.data(), i, p.settings, p.online, &p.error)) {
      p.accepted = false;
      EXPECT_EQ(p.settings, before) << "a refused word changes nothing";
      break;
    }
  }
  return p;
}

}  // namespace

// Each row's words run through Offer, and the result is held against fresh defaults with the row's
// own change applied. A field the row doesn't mention must therefore still have its default. The
// delay rows pin a range of 0 to 8: 12 gives 8, -3 gives 0.
TEST(OnlineOptions, EachOptionAndItsArgument) {
  using S = Netplay::Settings;
  const struct {
    const char* name;
    std::vector<std::string> words;
    // An empty function says the words leave the settings at their defaults, as --net-relay only
    // followed by --net-relay on does.
    std::function<void(S&)> expect;  // applied to the defaults
    // True in the rows where --host or --join is accepted as an option. As the argument of
    // --net-name, --host is just a name, and a refused port for --host leaves this false.
    bool online;
    std::vector<int> offered;
    // The defaults let a row of accepted words leave off the last two fields. A refused row writes
    // false, and adds the error only when a message is expected.
    bool accepted = true;
    std::string error = "";
  } cases[] = {
      {"--host alone hosts on 7846", {"--host"}, [](S& s) { s.host = true; }, true, {0}},
      {"--host with a port", {"--host", "9000"}, [](S& s) { s.host = true, s.port = 9000; }, true, {0}},
      {"--host takes no option for its port", {"--host", "--net-name", "Ann"},
       [](S& s) { s.host = true, s.name = "Ann"; }, true, {0, 1}},
      {"--host takes a word that is no number: port 0", {"--host", "abc"}, [](S& s) { s.host = true, s.port = 0; }, true, {0}},
      {"--host as the last word", {"--net-list", "--host"}, [](S& s) { s.listed = true, s.host = true; }, true, {0, 1}},
      {"--join takes the next word", {"--join", "ABCDEF"}, [](S& s) { s.join = "ABCDEF"; }, true, {0}},
      {"--join after --host joins", {"--host", "--join", "127.0.0.1:9"}, [](S& s) { s.join = "127.0.0.1:9"; }, true, {0, 1}},
      {"--join as the last word", {"--join"}, [](S&) {}, true, {0}},
      {"--net-port", {"--net-port", "9100"}, [](S& s) { s.port = 9100; }, false, {0}},
      {"--net-delay 12 gives 8", {"--net-delay", "12"}, [](S& s) { s.delay = 8; }, false, {0}},
      {"--net-delay -3 gives 0", {"--net-delay", "-3"}, [](S& s) { s.delay = 0; }, false, {0}},
      {"--net-delay as the last word gives 0", {"--net-delay"}, [](S& s) { s.delay = 0; }, false, {0}},
      {"--net-delay reads leading digits", {"--net-delay", " 5x"}, [](S& s) { s.delay = 5; }, false, {0}},
      {"--net-delay of many digits", {"--net-delay", "99999999999999999999999"}, [](S& s) { s.delay = 8; }, false, {0}},
      {"--net-relay only", {"--net-relay", "only"}, [](S& s) { s.relayMode = 1; }, false, {0}},
      {"--net-relay off", {"--net-relay", "off"}, [](S& s) { s.relayMode = -1; }, false, {0}},
      {"--net-relay on", {"--net-relay", "only", "--net-relay", "on"}, [](S&) {}, false, {0, 2}},
      {"--net-relay ONLY", {"--net-relay", "ONLY"}, [](S&) {}, false, {0}},
      {"--net-relay with no word", {"--net-relay", "off", "--net-relay"}, [](S&) {}, false, {0, 2}},
      {"--net-service off", {"--net-service", "off"}, [](S& s) { s.service = "off"; }, false, {0}},
      {"--net-service as it is", {"--net-service", "http://127.0.0.1:9/x"}, [](S& s) { s.service = "http://127.0.0.1:9/x"; },
       false, {0}},
      {"--net-forward off", {"--net-forward", "off"}, [](S& s) { s.forward = false; }, false, {0}},
      {"--net-forward any other word", {"--net-forward", "off", "--net-forward", "no"}, [](S&) {}, false, {0, 2}},
      {"--net-list", {"--net-list"}, [](S& s) { s.listed = true; }, false, {0}},
      {"--net-name takes a word beginning with -", {"--net-name", "--host"}, [](S& s) { s.name = "--host"; }, false, {0}},
      {"--net-name as the last word", {"--net-name"}, [](S&) {}, false, {0}},
      {"--net-invite without a colon", {"--net-invite", "ABCDEF"}, [](S& s) { s.invitationCode = "ABCDEF"; }, false, {0}},
      {"--net-invite splits at the first colon", {"--net-invite", "ABC:Ann:x"},
       [](S& s) { s.invitationCode = "ABC", s.invitationSender = "Ann:x"; }, false, {0}},
      {"--net-invite-name", {"--net-invite-name", "Bea"}, [](S& s) { s.invitedName = "Bea"; }, false, {0}},
      {"--net-arcade takes no argument", {"--net-arcade", "--net-list"}, [](S& s) { s.listed = true; }, false, {0, 1}},
      {"--net-fake one number", {"--net-fake", "100"}, [](S& s) { s.latency = 100; }, false, {0}},
      {"--net-fake three numbers", {"--net-fake", "100:20:5"}, [](S& s) { s.latency = 100, s.jitter = 20, s.loss = 5; }, false, {0}},
      {"--net-fake keeps what it cannot read", {"--net-fake", "1:2:3", "--net-fake", "7:x:9"},
       [](S& s) { s.latency = 7, s.jitter = 2, s.loss = 3; }, false, {0, 2}},
      {"--net-fake of no number", {"--net-fake", "lag"}, [](S&) {}, false, {0}},
      {"a word of no option", {"--net-list", "--net-bogus", "--host"}, [](S& s) { s.listed = true; }, false, {0, 1}, false},
      {"words compare with their case", {"--Host"}, [](S&) {}, false, {0}, false},
      {"a port beyond 16 bits", {"--net-port", "70000"}, [](S&) {}, false, {0}, false,
       "--net-port takes a port from 1 to 65535, not '70000'"},
      {"a negative port", {"--net-port", "-1"}, [](S&) {}, false, {0}, false, "--net-port takes a port from 1 to 65535, not '-1'"},
      {"--host with a port beyond 16 bits", {"--host", "65536"}, [](S&) {}, false, {0}, false,
       "--host takes a port from 1 to 65535, not '65536'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Parsed p = Offer(c.words);
    // Built in the same environment as the settings in Offer, so a service address set outside the
    // test is the same on both sides.
    S want;
    c.expect(want);
    EXPECT_EQ(p.accepted, c.accepted);
    EXPECT_TRUE(p.settings == want);
    EXPECT_EQ(p.online, c.online);
    // Catches an option that takes a word too many or too few even when the settings come out
    // right.
    EXPECT_EQ(p.offered, c.offered);
    EXPECT_EQ(p.error, c.error);
  }
}

// Settings reads the variable when it is constructed, so each check makes a new object after
// changing the environment.
TEST(OnlineOptions, ServiceAddressFromTheEnvironment) {
  const char* saved = std::getenv("NEMRECOMP_NET_SERVICE");
  // Copied before the first change, since the pointer from getenv may not survive setenv or
  // unsetenv.
  const std::string keep = saved ? saved : "";
  unsetenv("NEMRECOMP_NET_SERVICE");
  const std::string builtIn = Netplay::Settings().service;
  // rfind with position 0 can match only at the start, so this is a test for the prefix.
  EXPECT_EQ(builtIn.rfind("https://", 0), 0u) << builtIn;
  setenv("NEMRECOMP_NET_SERVICE", "http://127.0.0.1:9", 1);
  EXPECT_EQ(Netplay::Settings().service, "http://127.0.0.1:9");
  setenv("NEMRECOMP_NET_SERVICE", "", 1);
  EXPECT_EQ(Netplay::Settings().service, builtIn) << "an empty variable counts as none";
  // The checks above don't end the test when they fail, so the old state comes back in any case. A
  // variable that was absent is removed, not set to an empty text.
  if (saved) setenv("NEMRECOMP_NET_SERVICE", keep.c_str(), 1);
  else unsetenv("NEMRECOMP_NET_SERVICE");
}

// The port's own options and the online ones in one command line.
TEST(OnlineOptions, InTheWholeCommandLine) {
  const struct {
    const char* name;
    std::vector<std::string> words;
    port::ParsedCommandLine::Action action;
    std::string disc, netName, error;
    bool match;
  } cases[] = {
      {"the entry reads on after an online option", {"--net-name", "Ann", "--disc", "x"},
       port::ParsedCommandLine::Action::Run, "x", "Ann", "", false},
      {"a match", {"--disc", "x", "--host", "--headless"}, port::ParsedCommandLine::Action::Run, "x", "", "", true},
      {"an online option missing its word is no usage error", {"--disc", "x", "--net-name"},
       port::ParsedCommandLine::Action::Run, "x", "", "", false},
      {"a word no parser knows", {"--disc", "x", "--net-bogus"}, port::ParsedCommandLine::Action::Usage, "x", "", "unknown option '--net-bogus'", false},
      {"a refused port", {"--net-port", "99999", "--disc", "x"}, port::ParsedCommandLine::Action::Usage, "x", "",
       "--net-port takes a port from 1 to 65535, not '99999'", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The program's name takes index 0, as in main, so the row's words begin at index 1.
    std::vector<std::string> words = {"kestrune"};
    words.insert(words.end(), c.words.begin(), c.words.end());
    std::vector<char*> argv;
    // Taken only once words is complete: growing the vector afterwards could move the strings and
    // leave these pointers dangling.
    for (std::string& w : words) argv.push_back(w.data());
    port::CommandLine options;
    port::ParsedCommandLine parsed;
    port::ParseCommandLine(int(argv.size()), argv.data(), options, parsed);
    EXPECT_EQ(parsed.action, c.action);
    // The last row puts --disc behind the refused port and still expects x, so parsing has to read
    // on after a refusal.
    EXPECT_EQ(options.disc, c.disc);
    EXPECT_EQ(parsed.net.name, c.netName);
    EXPECT_EQ(parsed.error, c.error);
    EXPECT_EQ(parsed.match, c.match);
  }
  // The same refusal through the real program: it must end with status 2 and print the error and
  // the usage text to its error output.
  const ProgramResult unknown =
      RunProgram({KESTRUNE_BINARY_DIR "/bin/kestrune", "--disc", "x", "--net-bogus", "--headless"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_NE(unknown.err.find("command line: unknown option '--net-bogus'\n"), std::string::npos) << unknown.err;
  EXPECT_NE(unknown.err.find("Usage: "), std::string::npos) << unknown.err;
}
