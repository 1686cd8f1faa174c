// Requests through the HTTP client program: its command line and input, reading its output, the
// masked debug line, and the two JSON readers; the real program against the fake service.
#include "port/netplay/service_requests.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/fake_online_service.h"
#include "tests/support/loopback_ports.h"
#include "tests/support/scoped_variable.h"

namespace {

using port::HttpAnswer;

using testsupport::ScopedVariable;

// A nonzero exit gives status 0 and an empty body whatever was printed, so a cut-off answer is
// never read as a whole one. With exit 0, the last line feed is the split: "...}\n\n404" gives 404
// and a body that keeps its own first feed.
TEST(ServiceOutput, StatusFromTheLastLineAndTheBodyBeforeIt) {
  struct Case {
    const char* name;
    int exit;
    std::string output;
    int status;
    std::string body;
  };
  // Output without a line feed has no status line, so a bare "200" is not taken as a status.
  // Letters after the feed give status 0 but leave the body. Twenty nines come back as 999999999,
  // which still fits an int.
  const Case cases[] = {
      {"200", 0, "{\"code\":\"ABCDEF\",\"secret\":\"s\"}\n200", 200, "{\"code\":\"ABCDEF\",\"secret\":\"s\"}"},
      {"404 after a feed", 0, "{\"error\":\"not found\"}\n\n404", 404, "{\"error\":\"not found\"}\n"},
      {"time limit", 28, "{\"code\":\"AB", 0, ""},
      {"time limit with a status", 28, "{}\n000", 0, ""},
      {"not started", -1, "", 0, ""},
      {"no line feed", 0, "200", 0, ""},
      {"no digits", 0, "body\nxyz", 0, "body"},
      {"a huge status", 0, "\n99999999999999999999", 999999999, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HttpAnswer answer = port::ReadServiceOutput(c.exit, c.output);
    EXPECT_EQ(answer.status, c.status);
    EXPECT_EQ(answer.body, c.body);
  }
}

// "--config -" makes curl read the URL and body from standard input, which keeps them out of the
// process's argument list. The "-w" format prints the line feed and status that ReadServiceOutput
// splits off, and "--globoff" stops curl expanding brackets and braces in a URL.
TEST(ServiceRequest, NoSecretStandsOnTheCommandLine) {
  const std::vector<std::string> get = port::ServiceArguments("GET");
  const std::vector<std::string> expected = {"-sS", "--max-time", "10", "--globoff", "-X", "GET", "-H",
                                             "content-type: application/json", "-w", "\n%{http_code}", "--config", "-"};
  EXPECT_EQ(get, expected);
  // An unescaped quote in the URL would end the quoted config value early. An empty body writes no
  // data-raw line at all.
  EXPECT_EQ(port::ServiceInput("http://h/v1/host/ABCDEF?secret=a\"b", ""),
            "url = \"http://h/v1/host/ABCDEF?secret=a\\\"b\"\n");
  // The body's two backslashes become four, and its real line feed and tab become the
  // two-character forms \n and \t, so the value stays on one config line.
  EXPECT_EQ(port::ServiceInput("http://h/v1/host", "{\"a\":\"\\\\\"}\n\t"),
            "url = \"http://h/v1/host\"\ndata-raw = \"{\\\"a\\\":\\\"\\\\\\\\\\\"}\\n\\t\"\n");
  EXPECT_EQ(port::ServiceInput(std::string("http://h/\0x", 10), ""), "");
}

TEST(ServiceRequest, TheRealClientAgainstTheFakeService) {
  FakeOnlineService service({{"POST", "/v1/host", 200, "{\"code\":\"ABCDEF\",\"secret\":\"s\"}"},
                             {"GET", "/v1/relay", 404, "{\"error\":\"no relay\"}"}});
  ASSERT_TRUE(service.running());
  const std::string body = "{\"name\":\"@/etc/passwd\",\"addresses\":[]}";
  // The "@" in the body must arrive as plain text: data-raw gives it no file-reading meaning.
  HttpAnswer answer = port::CallService("POST", service.address("/v1/host"), body);
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.body, "{\"code\":\"ABCDEF\",\"secret\":\"s\"}");
  // With no data line, it is the "-X" argument that still makes this a POST.
  answer = port::CallService("POST", service.address("/v1/host"), "");
  EXPECT_EQ(answer.status, 200);
  // The route is listed without a query, yet it answers this address; the recorded path below
  // keeps the query.
  answer = port::CallService("GET", service.address("/v1/relay?game=T-1"), "");
  EXPECT_EQ(answer.status, 404);
  EXPECT_EQ(answer.body, "{\"error\":\"no relay\"}");

  const std::vector<FakeRequest> requests = service.requests();
  // Stops the test here if a call went missing, since the lines below index up to requests[2].
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].content_type, "application/json");
  EXPECT_EQ(requests[0].body, body);
  EXPECT_EQ(requests[1].method, "POST");
  EXPECT_EQ(requests[1].body, "");
  EXPECT_EQ(requests[2].method, "GET");
  EXPECT_EQ(requests[2].path, "/v1/relay?game=T-1");
  // The content type is part of the fixed arguments, so even a GET without a body carries it.
  EXPECT_EQ(requests[2].content_type, "application/json");
}

TEST(ServiceRequest, NoAnswerIsStatusZero) {
  testsupport::HeldUdpPort nothing;  // a UDP port: no TCP service listens on it
  // The refused connection makes curl exit nonzero, which reads as status 0. A caller can
  // therefore tell no answer from a service's own 404.
  const HttpAnswer answer =
      port::CallService("GET", "http://127.0.0.1:" + std::to_string(nothing.Port()) + "/v1/relay", "");
  EXPECT_EQ(answer.status, 0);
  EXPECT_EQ(answer.body, "");
}

TEST(ServiceRequest, TheDebugLineMasksSecrets) {
  FakeOnlineService service({{"POST", "/v1/host", 200, "{\"code\":\"ABCDEF\",\"secret\":\"hunter2\"}"}});
  ASSERT_TRUE(service.running());
  // The variable has to be set before the call, and the capture has to surround it, for the debug
  // line to end up in the string.
  ScopedVariable debug("NEMRECOMP_NET_DEBUG", "1");
  testing::internal::CaptureStderr();
  port::CallService("POST", service.address("/v1/host?secret=hunter2&x=1"), "{}");
  const std::string line = testing::internal::GetCapturedStderr();
  // The same secret is in the request's query and in the answer, so this one search covers both.
  EXPECT_EQ(line.find("hunter2"), std::string::npos) << line;
  EXPECT_NE(line.find("online: POST http://127.0.0.1:"), std::string::npos) << line;
  // Masking the query value stops at "&", so x=1 stays readable. The number after "curl" is the
  // exit code, and the raw output follows with its status line.
  EXPECT_NE(line.find("/v1/host?secret=***&x=1: curl 0: {\"code\":\"ABCDEF\",\"secret\":\"***\"}\n200"),
            std::string::npos)
      << line;
}

TEST(MaskSecrets, AnySpacingEscapesAndQueries) {
  // An escaped quote does not end a value, while the quote after a doubled backslash does. A
  // number is masked without gaining quotes, an unended value is masked to the end of the text,
  // and "secretary" stays because the whole key must match.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"secret":"abc"})", R"({"secret":"***"})"},
      {R"({"secret" :  "a\"b\\"})", R"({"secret" :  "***"})"},
      {"{\"credential\":\n\"pw\",\"username\":\"u\"}", "{\"credential\":\n\"***\",\"username\":\"u\"}"},
      {R"({"secret":12345,"x":1})", R"({"secret":***,"x":1})"},
      {R"({"secret":"a","y":{"secret":"b"}})", R"({"secret":"***","y":{"secret":"***"}})"},
      {R"({"secret":"unended)", R"({"secret":"***)"},
      {R"({"secret":"tail\)", R"({"secret":"***)"},
      {"/v1/host/ABCDEF?secret=abc%2B", "/v1/host/ABCDEF?secret=***"},
      {R"({"url":"http://h/?a=1&secret=xyz"})", R"({"url":"http://h/?a=1&secret=***"})"},
      {R"({"secretary":"kept","code":"ABCDEF"})", R"({"secretary":"kept","code":"ABCDEF"})"},
  };
  for (const auto& [text, masked] : cases) EXPECT_EQ(port::MaskSecrets(text), masked) << text;
}

TEST(JsonText, CompactStringMembersOnly) {
  // A space after the colon, a number and a missing key all give "", so callers cannot tell them
  // apart. An escape just loses its backslash, which turns a\nb into "anb", and an unended string
  // gives what is there.
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {R"({"code":"ABCDEF","secret":"x"})", "code", "ABCDEF"},
      {R"({"error":"say \"no\" here"})", "error", R"(say "no" here)"},
      {R"({"error":"a\nb"})", "error", "anb"},
      {R"({"error":"ends\)", "error", "ends\\"},
      {R"({"code": "ABCDEF"})", "code", ""},
      {R"({"code":12})", "code", ""},
      {R"({"other":"x"})", "code", ""},
      {R"({"code":"unended)", "code", "unended"},
      {R"({"xcode":"A","code":"B"})", "code", "B"},
  };
  for (const auto& [text, key, value] : cases) EXPECT_EQ(port::JsonText(text, key), value) << text;
}

TEST(JsonTexts, StringItemsOfAnArrayUnchanged) {
  using List = std::vector<std::string>;
  // Only strings directly in the array count: [1,"x",{"y":"]"},["z"],"w"] gives x and w. A bracket
  // inside a string does not close the array, a\"b comes back as a"b, and an unended last item is
  // dropped, where JsonText would return it.
  const std::tuple<const char*, const char*, List> cases[] = {
      {R"({"addresses":["203.0.113.7:50000","192.168.1.5:7846"]})", "addresses",
       List{"203.0.113.7:50000", "192.168.1.5:7846"}},
      {R"({"addresses":[]})", "addresses", List{}},
      {R"({"other":["a"]})", "addresses", List{}},
      {R"({"addresses": ["a"]})", "addresses", List{}},
      {R"({"addresses":["a\"b"]})", "addresses", List{"a\"b"}},
      {R"({"addresses":["a"],"x":["b"]})", "addresses", List{"a"}},
      {R"({"addresses":["a","b)", "addresses", List{"a"}},
      {R"({"addresses":["[2001:db8::1]:7846","c"]})", "addresses", List{"[2001:db8::1]:7846", "c"}},
      {R"({"addresses":["a]b","c"],"more":["d"]})", "addresses", List{"a]b", "c"}},
      {R"({"servers":[1,"x",{"y":"]"},["z"],"w"]})", "servers", List{"x", "w"}},
  };
  for (const auto& [text, key, items] : cases) EXPECT_EQ(port::JsonTexts(text, key), items) << text;
}

TEST(JsonString, EscapesQuotesAndBackslashesAndDropsControlBytes) {
  // The tab is removed rather than escaped, so the quote and "by" end up side by side.
  EXPECT_EQ(port::JsonString("Al \"Tab\"\tby\\"), R"("Al \"Tab\"by\\")");
  // Non-ASCII bytes are negative where char is signed, so a plain "less than space" test for
  // control bytes would drop them.
  EXPECT_EQ(port::JsonString("ÿé"), "\"ÿé\"");
}

}  // namespace
