/*
 * Tests the curl-based client from its argument lists up to its behaviour against local servers.
 * Requests go to a fake service that records them, to a scripted server that answers with chosen
 * lengths, or to a bare socket that never answers. Detached posts run in the background, so a test
 * must join them before it reads what the service saw. The last test forks, because what it checks
 * is how a whole process ends.
 */
#include "shared/service/http_client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "shared/service/lobby.h"
#include "shared/service/room.h"
#include "tests/support/fake_online_service.h"
#include "tests/support/scripted_http_server.h"

using launcher::json_post_arguments;
using launcher::plain_get_arguments;
using launcher::status_get_arguments;

TEST(HttpClient, ShapesKeepTheAddressOutOfOptionsAndTheBodyOffTheCommandLine) {
  using Words = std::vector<std::string>;
  // An address that looks like curl's -o option and holds a brace list. As the value after --url
  // it cannot be read as an option, and --globoff stops curl from expanding {a,b} into two
  // addresses.
  const std::string address = "-o/tmp/x{a,b}";
  EXPECT_EQ(status_get_arguments(address),
            (Words{"-sS", "--max-time", "8", "-w", "\n%{http_code}", "--globoff", "--url", address}));
  EXPECT_EQ(plain_get_arguments(address), (Words{"-sS", "--max-time", "8", "--globoff", "--url", address}));
  // "@-" makes curl read the body from standard input, so secrets in it do not show up in the
  // process list.
  EXPECT_EQ(json_post_arguments(address),
            (Words{"-sS", "--max-time", "8", "-X", "POST", "-H", "content-type: application/json", "--data-binary",
                   "@-", "--globoff", "--url", address}));
}

TEST(HttpClient, CurlProgram) {
  EXPECT_EQ(launcher::curl_program(), ::access("/usr/bin/curl", F_OK) == 0 ? "/usr/bin/curl" : "curl");
}

TEST(HttpClient, EachShapeAgainstTheService) {
  FakeOnlineService service({{"GET", "/missing", 404, "{\"error\":\"no such match\"}"},
                             {"GET", "/v1/lobby/kestrune", 200, "{\"matches\":[]}"},
                             {"POST", "/v1/room", 200, "{\"ok\":true}"}});
  ASSERT_TRUE(service.running());

  // An HTTP error is still an answer: exit status 0, the body, then the status line.
  std::string answer;
  // The -w format adds a newline and the code after the body, which is why the answer ends in
  // "\n404".
  EXPECT_EQ(launcher::get_with_status(service.address("/missing"), &answer), 0);
  EXPECT_EQ(answer, "{\"error\":\"no such match\"}\n404");
  EXPECT_EQ(launcher::plain_get(service.address("/v1/lobby/kestrune?protocol=3"), &answer), 0);
  EXPECT_EQ(answer, "{\"matches\":[]}");
  // Quotes, braces and brackets must arrive byte for byte; seen[2].body is compared with this same
  // string.
  const std::string body = "{\"secret\":\"0123\",\"name\":\"A {b} [c]\"}";
  EXPECT_EQ(launcher::post_json(service.address("/v1/room"), body, &answer), 0);
  EXPECT_EQ(answer, "{\"ok\":true}");

  const std::vector<FakeRequest> seen = service.requests();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[1].path, "/v1/lobby/kestrune?protocol=3");
  EXPECT_EQ(seen[2].method, "POST");
  EXPECT_EQ(seen[2].content_type, "application/json");
  EXPECT_EQ(seen[2].body, body);
}

TEST(HttpClient, NoServiceIsNoAnswer) {
  // A port nothing listens on: taken from a service that has ended.
  std::string address;
  {
    // Leaving this block ends the service, so the copied address points at a port that was free a
    // moment ago and now refuses connections.
    FakeOnlineService gone({});
    address = gone.address("/v1/room");
  }
  std::string answer;
  EXPECT_NE(launcher::post_json(address, "{}", &answer), 0);
  EXPECT_NE(launcher::get_with_status(address, &answer), 0);
}

TEST(HttpClient, DetachedPostReturnsAndArrives) {
  FakeOnlineService service({{"POST", "/v1/room/leave", 200, "{}"}});
  launcher::post_json_detached(service.address("/v1/room/leave"), "{\"secret\":\"s\"}");
  // Waits for the background post; without it the request list could be read before the post
  // arrives.
  launcher::join_detached_posts();
  const std::vector<FakeRequest> seen = service.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].body, "{\"secret\":\"s\"}");
}

TEST(HttpClient, AnswersLongerThanTheServiceMeansAreNoAnswer) {
  // A well-formed answer that every reader would take, padded to the length its path asks for.
  const auto answer_of = [](size_t length) {
    std::string body = R"({"game":"kestrune","matches":[{"code":"AB12"}],"players":[{"id":"p1"}],"pad":")";
    // The 2 leaves room for the closing quote and brace, so the result is exactly length bytes.
    // Sizes are unsigned, so length must be at least the opening text plus 2.
    body.append(length - body.size() - 2, 'x');
    return body + "\"}";
  };
  // One byte over the cap must be refused. The short answer stays 64 below it, which leaves room
  // for the status line that lookup_code's request adds to the body.
  const size_t cap = launcher::kLongestServiceAnswer;
  testsupport::ScriptedHttpServer server;
  ASSERT_TRUE(server.Start(0x7F000001, 0, [&](const std::string& request) {
    const std::string body = answer_of(request.find(" /long") != std::string::npos ? cap + 1 : cap - 64);
    return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
  }));
  const std::string base = "http://127.0.0.1:" + std::to_string(server.Port());
  launcher::RoomCheckIn check_in;
  check_in.secret = "00ff";
  for (const char* path : {"/short", "/long"}) {
    // The bodies differ in length alone, so a refusal of "/long" comes from its size and not from
    // its content. Refused answers read as no answer: no matches, not ok, status 0.
    const bool taken = std::string(path) == "/short";
    const std::string address = base + path;
    std::vector<launcher::OpenMatch> matches;
    EXPECT_EQ(launcher::fetch_lobby(address, matches), taken) << path;
    EXPECT_EQ(matches.size(), taken ? 1u : 0u) << path;
    EXPECT_EQ(launcher::room_check_in(address, check_in).ok, taken) << path;
    const launcher::CodeLookup lookup = launcher::lookup_code(address);
    EXPECT_EQ(lookup.status, taken ? 200 : 0) << path;
    EXPECT_EQ(lookup.game, taken ? "kestrune" : "") << path;
  }
}

TEST(HttpClient, ExitIsNotHeldByAPostThatGetsNoAnswer) {
  // A service that takes the connection and never answers.
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in where{};
  where.sin_family = AF_INET;
  where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof where;
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&where), sizeof where), 0);
  ASSERT_EQ(::listen(listener, 4), 0);
  // The port was left at 0 for bind, so the real one is known only after asking the socket.
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&where), &length), 0);
  const std::string address = "http://127.0.0.1:" + std::to_string(ntohs(where.sin_port)) + "/v1/room/leave";

  // The listener is already listening, so the child's connection is queued even if it comes before
  // accept4 is reached.
  const pid_t program = ::fork();
  ASSERT_GE(program, 0);
  if (program == 0) {
    launcher::post_json_detached(address, "{\"secret\":\"s\"}");
    // Ends the child here; returning would run the rest of the test a second time in the copied
    // process.
    std::exit(0);  // the way a closed launcher ends, with its exit handlers
  }
  // Blocks until the post connects, which proves that it outlived or preceded the child's exit.
  const int connection = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  ASSERT_GE(connection, 0) << "the post never reached the service";
  int status = 0;
  ASSERT_EQ(::waitpid(program, &status, 0), program);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  // The program has ended while its client still waits for the answer (it would give up only after
  // its 8 seconds): the connection is still open.
  ::fcntl(connection, F_SETFL, O_NONBLOCK);
  char bytes[4096];
  ssize_t got;
  // Reads away the request first. A result of 0 would mean the client had closed its end; with the
  // socket non-blocking, an open but silent connection gives EAGAIN instead.
  while ((got = ::recv(connection, bytes, sizeof bytes, 0)) > 0) {
  }
  EXPECT_TRUE(got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) << "the program waited for its post to end";
  ::close(connection);
  ::close(listener);
}
