#include "shared/service/http_client.h"

#include <gtest/gtest.h>

#include "tests/support/fake_online_service.h"

using launcher::json_post_arguments;
using launcher::plain_get_arguments;
using launcher::status_get_arguments;

TEST(HttpClient, ShapesKeepTheAddressOutOfOptionsAndTheBodyOffTheCommandLine) {
  using Words = std::vector<std::string>;
  const std::string address = "-o/tmp/x{a,b}";
  EXPECT_EQ(status_get_arguments(address),
            (Words{"-sS", "--max-time", "8", "-w", "\n%{http_code}", "--globoff", "--url", address}));
  EXPECT_EQ(plain_get_arguments(address), (Words{"-sS", "--max-time", "8", "--globoff", "--url", address}));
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
  EXPECT_EQ(launcher::get_with_status(service.address("/missing"), &answer), 0);
  EXPECT_EQ(answer, "{\"error\":\"no such match\"}\n404");
  EXPECT_EQ(launcher::plain_get(service.address("/v1/lobby/kestrune?protocol=3"), &answer), 0);
  EXPECT_EQ(answer, "{\"matches\":[]}");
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
  launcher::join_detached_posts();
  const std::vector<FakeRequest> seen = service.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].body, "{\"secret\":\"s\"}");
}
