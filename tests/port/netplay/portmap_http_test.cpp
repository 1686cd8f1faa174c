// The router's HTTP client against a loopback server: the request as sent, the status and body,
// chunked answers, the 1 MiB cap, and the URLs it refuses before any traffic.
#include "port/netplay/portmap_http.h"

#include <gtest/gtest.h>

#include <string>

#include "port/netplay/portmap_upnp.h"
#include "tests/support/scripted_http_server.h"

namespace {

using namespace port::portmap;
using testsupport::ScriptedHttpServer;

constexpr uint32_t kLoopback = 0x7F000001;

// Call it only after Start: the tests ask for port 0, so the real port is known from the running
// server.
std::string UrlOf(const ScriptedHttpServer& server, const std::string& path) {
  return "http://127.0.0.1:" + std::to_string(server.Port()) + path;
}

// The answer has no Content-Length, so its body ends where the connection closes. The request is
// compared byte for byte, which fixes the order of the headers and the explicit zero length on a
// GET.
TEST(PortmapHttpRequest, SendsTheRequestAndReadsTheAnswer) {
  ScriptedHttpServer server;
  ASSERT_TRUE(server.Start(kLoopback, 0, [](const std::string&) {
    return std::string("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\n\r\n<root>description</root>");
  }));
  std::string answer;
  uint32_t local = 0;
  EXPECT_EQ(HttpRequest(UrlOf(server, "/rootDesc.xml"), "GET", "", "", 2000, answer, &local), 200);
  EXPECT_EQ(answer, "<root>description</root>");
  EXPECT_EQ(local, kLoopback);
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0], "GET /rootDesc.xml HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.Port()) +
                                      "\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
}

// A router reports a refused SOAP call with status 500 and the reason in the body, so SoapCall
// must hand back both. The chunk size 1a is hexadecimal for the 26 bytes of the errorCode element.
TEST(PortmapHttpRequest, SoapCallPostsTheEnvelopeWithItsHeaders) {
  ScriptedHttpServer server;
  ASSERT_TRUE(server.Start(kLoopback, 0, [](const std::string&) {
    return std::string(
        "HTTP/1.1 500 Internal Server Error\r\nTransfer-Encoding: chunked\r\n\r\n"
        "1a\r\n<errorCode>718</errorCode>\r\n0\r\n\r\n");
  }));
  const std::string type = "urn:schemas-upnp-org:service:WANIPConnection:1";
  const SoapArguments arguments = {{"NewExternalPort", "7846"}};
  std::string answer;
  EXPECT_EQ(SoapCall(UrlOf(server, "/ctl/IPConn"), type, "AddPortMapping", arguments, 2000, answer), 500);
  EXPECT_EQ(ElementText(answer, "errorCode", 0), "718");
  // Built by the same function the client uses, so this test pins the headers and the length, not
  // the wording of the envelope.
  const std::string envelope = SoapEnvelope("AddPortMapping", type, arguments);
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0], "POST /ctl/IPConn HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.Port()) +
                                      "\r\nConnection: close\r\nContent-Type: text/xml; charset=\"utf-8\"\r\n"
                                      "SOAPAction: \"" +
                                      type + "#AddPortMapping\"\r\nContent-Length: " + std::to_string(envelope.size()) +
                                      "\r\n\r\n" + envelope);
}

TEST(PortmapHttpRequest, AnAnswerPastOneMebibyteIsCut) {
  const std::string head = "HTTP/1.1 200 OK\r\n\r\n";
  ScriptedHttpServer server;
  ASSERT_TRUE(server.Start(kLoopback, 0, [&](const std::string&) { return head + std::string(2 << 20, 'x'); }));
  std::string answer;
  EXPECT_EQ(HttpRequest(UrlOf(server, "/big"), "GET", "", "", 5000, answer), 200);
  // The cap counts the head as well as the body. The head is 19 bytes, so 1048576 - 19 = 1048557
  // bytes of body remain of the 2 MiB sent, and the status is still 200.
  EXPECT_EQ(answer.size(), kHttpAnswerCap - head.size());
}

TEST(PortmapHttpRequest, RefusesWhatIsNotAnHttpAnswerOrAnAddress) {
  ScriptedHttpServer server;
  ASSERT_TRUE(server.Start(kLoopback, 0, [](const std::string&) { return std::string("SSH-2.0-nothing\r\n\r\n"); }));
  // Filled beforehand so that the check below proves a failed request clears the old answer.
  std::string answer = "left over";
  EXPECT_EQ(HttpRequest(UrlOf(server, "/"), "GET", "", "", 2000, answer), 0);
  EXPECT_EQ(answer, "");
  const size_t served = server.Requests().size();
  // Names are never looked up, and only a whole dotted address that is not 0.0.0.0 is dialled.
  const std::string port = std::to_string(server.Port());
  for (const std::string& url :
       {"http://localhost:" + port + "/", "http://0.0.0.0:" + port + "/", "http://127.0.0.1.5:" + port + "/",
        "https://127.0.0.1:" + port + "/", std::string("http://127.0.0.1:0/")}) {
    EXPECT_EQ(HttpRequest(url, "GET", "", "", 2000, answer), 0) << url;
  }
  // Most of these URLs carry the live server's port, so a lookup of localhost or a lax reading of
  // the address could reach it and raise the count.
  EXPECT_EQ(server.Requests().size(), served);
}

// The description URL names its host, which HttpRequest refuses, so the forward fails without a
// router being present. The host name still goes into the mapping, so the result can say which
// router was meant.
TEST(PortmapHttpRequest, ADescriptionNamedByHostNameDoesNotCome) {
  const Mapping mapping = ForwardUpnp("http://router.home:5000/rootDesc.xml", 7846, 2000, 0xC0A80102);
  EXPECT_FALSE(mapping.made);
  EXPECT_EQ(mapping.method, "UPnP");
  EXPECT_EQ(mapping.router, "router.home");
  EXPECT_EQ(mapping.note, "UPnP: the router's description did not come");
}

}  // namespace
