// The router forward's readers and texts: URLs, the description's services, XML elements, SSDP
// answers, notes, the SOAP body, NAT-PMP answers and the outside address taken from STUN.
#include "port/netplay/portmap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "port/netplay/portmap_http.h"
#include "port/netplay/portmap_upnp.h"

namespace {

using namespace port::portmap;

// A refused URL still hands back the parts that were read: port 65536 comes out as 65536 with
// usable false, while 99999999999 comes out as 0. Callers have to look at usable before they use
// the host or port.
TEST(PortmapUrl, SplitsHostPortAndPath) {
  struct Case {
    const char* url;
    bool usable;
    const char* host;
    int port;
    const char* path;
  };
  // An absent port reads as 80 and an absent path as "/", but a colon with nothing after it is
  // refused. The scheme matches in lower case only. The accepted ports end at 65535, with 65536
  // and 0 refused on either side.
  const Case cases[] = {
      {"http://192.168.1.1:5000/rootDesc.xml", true, "192.168.1.1", 5000, "/rootDesc.xml"},
      {"http://192.168.1.1/desc", true, "192.168.1.1", 80, "/desc"},
      {"http://192.168.1.1", true, "192.168.1.1", 80, "/"},
      {"http://192.168.1.1:49152", true, "192.168.1.1", 49152, "/"},
      {"http://router.lan:8080/a/b?c", true, "router.lan", 8080, "/a/b?c"},
      {"http://h:1:2/x", false, "h", 0, "/x"},
      {"HTTP://192.168.1.1/", false, "", 80, "/"},
      {"https://192.168.1.1/", false, "", 80, "/"},
      {"http:///path", false, "", 80, "/path"},
      {"http://192.168.1.1:0/", false, "192.168.1.1", 0, "/"},
      {"http://192.168.1.1:65536/", false, "192.168.1.1", 65536, "/"},
      {"http://192.168.1.1:65535/", true, "192.168.1.1", 65535, "/"},
      {"http://192.168.1.1:/", false, "192.168.1.1", 0, "/"},
      {"http://192.168.1.1:99999999999/", false, "192.168.1.1", 0, "/"},
  };
  for (const Case& c : cases) {
    const UrlParts parts = SplitUrl(c.url);
    EXPECT_EQ(parts.usable, c.usable) << c.url;
    // Rows refused with an empty expected host check the refusal alone, so their port and path
    // columns are not compared. The other refused rows go on to the full comparison.
    if (!c.usable && std::string(c.host).empty()) continue;
    EXPECT_EQ(parts.host, c.host) << c.url;
    EXPECT_EQ(parts.port, c.port) << c.url;
    EXPECT_EQ(parts.path, c.path) << c.url;
  }
}

// Names must match whole once the namespace prefix is left out. NewExternalIPAddresses stands
// first in the answer with the text "no", so a search that stopped at the start of a name would
// return that instead of the address, and "New" would find something too.
TEST(PortmapXml, ElementTextFindsNamesWithoutPrefixes) {
  const std::string answer =
      "<?xml version=\"1.0\"?>\r\n<!DOCTYPE envelope><NewExternalIPAddresses>no</NewExternalIPAddresses>"
      "<s:Envelope><s:Body><u:GetExternalIPAddressResponse xmlns:u=\"x\">"
      "<NewExternalIPAddress>\r\n\t 203.0.113.9 \n</NewExternalIPAddress>"
      "</u:GetExternalIPAddressResponse></s:Body></s:Envelope>";
  struct Case {
    const char* name;
    const char* text;
  };
  // White space is cut from both ends of the text only. Markup inside an element comes back as it
  // was written, prefixes and inner line breaks included, as the Body row shows.
  const Case cases[] = {
      {"NewExternalIPAddress", "203.0.113.9"},
      {"GetExternalIPAddressResponse", "<NewExternalIPAddress>\r\n\t 203.0.113.9 \n</NewExternalIPAddress>"},
      {"Body",
       "<u:GetExternalIPAddressResponse xmlns:u=\"x\"><NewExternalIPAddress>\r\n\t 203.0.113.9 \n"
       "</NewExternalIPAddress></u:GetExternalIPAddressResponse>"},
      {"Missing", ""},
      {"New", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ElementText(answer, c.name, 0), c.text) << c.name;
  }

  // A self-closing element is empty and ends just past its ">"; an unclosed one is empty.
  const std::string xml = "<a><URLBase/><b>one</b><b>two</b><c>open";
  // The same variable is the output of one search and the start of the next, which is how a caller
  // walks through repeated elements. Here it goes from 13, just past the self-closed URLBase, to
  // 23 after the first b and 33 after the second.
  size_t end = 0;
  EXPECT_EQ(ElementText(xml, "URLBase", 0, &end), "");
  EXPECT_EQ(end, xml.find("<b>"));
  EXPECT_EQ(ElementText(xml, "b", end, &end), "one");
  EXPECT_EQ(ElementText(xml, "b", end, &end), "two");
  EXPECT_EQ(end, xml.find("<c>"));
  EXPECT_EQ(ElementText(xml, "c", 0), "");
  // Input cut off inside a tag has to end the search with an empty text and no read past the end.
  EXPECT_EQ(ElementText("<b", "b", 0), "");
  EXPECT_EQ(ElementText("<", "b", 0), "");
}

// Builds a device description around the given services, each a pair of type and control URL. The
// base goes in as raw markup, so a case can pass a full URLBase, a self-closed one or none;
// nothing is escaped.
std::string Description(const std::string& base, const std::vector<std::pair<std::string, std::string>>& services) {
  std::string xml =
      "<?xml version=\"1.0\"?><root xmlns=\"urn:schemas-upnp-org:device-1-0\">" + base + "<device><serviceList>";
  for (const auto& [type, control] : services) {
    xml +=
        "<service>\n  <serviceType>" + type + "</serviceType>\n  <controlURL>" + control + "</controlURL>\n</service>";
  }
  return xml + "</serviceList></device></root>";
}

// Services takes the WANIPConnection entries ahead of the WANPPPConnection ones whatever their
// order in the document. It drops other service types and entries whose control URL is empty, so
// the row with four services expects two.
TEST(PortmapDescription, ServicesJoinTheBaseAndPutWanIpFirst) {
  const std::string ip = "urn:schemas-upnp-org:service:WANIPConnection:1";
  const std::string ppp = "urn:schemas-upnp-org:service:WANPPPConnection:1";
  const std::string other = "urn:schemas-upnp-org:service:Layer3Forwarding:1";
  const std::string url = "http://192.168.1.1:5000/rootDesc.xml";
  struct Case {
    std::string base;
    std::vector<std::pair<std::string, std::string>> services;
    // The order within a pair is the reverse of the one in services, which holds the type first.
    std::vector<std::pair<std::string, std::string>> expected;  // control URL, type
  };
  const std::vector<Case> cases = {
      {"<URLBase>http://192.168.1.1:80//</URLBase>", {{ip, "ctl/IPConn"}}, {{"http://192.168.1.1:80/ctl/IPConn", ip}}},
      {"<URLBase>http://192.168.1.1:80/</URLBase>", {{ip, "/ctl/IPConn"}}, {{"http://192.168.1.1:80/ctl/IPConn", ip}}},
      {"<URLBase/>", {{ip, "/ctl/IPConn"}}, {{"http://192.168.1.1:5000/ctl/IPConn", ip}}},
      {"", {{ip, "ctl"}}, {{"http://192.168.1.1:5000/ctl", ip}}},
      {"",
       {{ppp, "/ppp"}, {other, "/l3f"}, {ip, "/ip"}, {ip, ""}},
       {{"http://192.168.1.1:5000/ip", ip}, {"http://192.168.1.1:5000/ppp", ppp}}},
      {"", {{ip, "http://192.168.1.1:6000/abs"}}, {{"http://192.168.1.1:6000/abs", ip}}},
  };
  for (const Case& c : cases) {
    const std::vector<Service> found = Services(Description(c.base, c.services), url);
    // This has to stop the test on a mismatch, because the loop below indexes expected by the size
    // of found.
    ASSERT_EQ(found.size(), c.expected.size()) << c.base;
    for (size_t i = 0; i < found.size(); ++i) {
      EXPECT_EQ(found[i].controlUrl, c.expected[i].first) << c.base;
      EXPECT_EQ(found[i].serviceType, c.expected[i].second) << c.base;
    }
  }
}

TEST(PortmapHttp, ChunkedBodiesDecodeUpToWhatCame) {
  struct Case {
    const char* chunked;
    const char* decoded;
  };
  // A chunk counts only when all its bytes came: with size 5 and just "abcd" left, the result is
  // "Wiki" and not "Wikiabcd". Twenty f digits need 80 bits, so the size must not wrap round to a
  // small number that seems to fit. Sizes are hexadecimal, "A" being ten bytes, and anything after
  // a semicolon is skipped.
  const Case cases[] = {
      {"4\r\nWiki\r\n0\r\n\r\n", "Wiki"},
      {"4\r\nWiki\r\n5\r\npedia\r\n0\r\n\r\n", "Wikipedia"},
      {"4;ext=1\r\nWiki\r\n0\r\n\r\n", "Wiki"},
      {"A\r\n0123456789\r\n0\r\n\r\n", "0123456789"},
      {"4\r\nWiki\r\n5\r\nabcd", "Wiki"},  // one past the data: the chunks before it
      {"4\r\nWiki\r\nffffffffffffffffffff\r\nab", "Wiki"},
      {"zz\r\nWiki\r\n", ""},
      {"4\r\nWi", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeChunked(c.chunked), c.decoded) << c.chunked;

  // The return value is the HTTP status, or 0 when the header has no closing blank line or the
  // answer is not HTTP. A status of 500 still delivers its body, since the UPnP error code is in
  // there. The "Chunked" value is matched in any case.
  std::string body;
  EXPECT_EQ(ReadHttpAnswer("HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked\r\n\r\n4\r\nWiki\r\n0\r\n\r\n", body), 200);
  EXPECT_EQ(body, "Wiki");
  EXPECT_EQ(ReadHttpAnswer("HTTP/1.0 500 Internal\r\nX: y\r\n\r\n<errorCode>718</errorCode>", body), 500);
  EXPECT_EQ(body, "<errorCode>718</errorCode>");
  EXPECT_EQ(ReadHttpAnswer("HTTP/1.1 200 OK\r\n", body), 0);
  EXPECT_EQ(ReadHttpAnswer("SIP/2.0 200 OK\r\n\r\n", body), 0);
}

TEST(PortmapSsdp, LocationOfReadsTheHeaderInAnyCase) {
  struct Case {
    const char* answer;
    const char* location;
  };
  // The header name has to start its line, so X-LOCATION does not match. A line may end in a bare
  // "\n" or with the answer itself, and spaces and tabs around the value are cut.
  const Case cases[] = {
      {"HTTP/1.1 200 OK\r\nCACHE-CONTROL: max-age=120\r\nLOCATION: http://192.168.1.1:5000/rootDesc.xml\r\n\r\n",
       "http://192.168.1.1:5000/rootDesc.xml"},
      {"HTTP/1.1 200 OK\nLocation:\t  http://10.0.0.1/d.xml \t\r\n", "http://10.0.0.1/d.xml"},
      {"HTTP/1.1 200 OK\r\nlocation:http://a/b", "http://a/b"},
      {"HTTP/1.1 200 OK\r\nLOCATION:\r\nLOCATION: http://second/\r\n", ""},  // the first one counts
      {"HTTP/1.1 200 OK\r\nLOCATION:   \r\n", ""},
      {"HTTP/1.1 200 OK\r\nX-LOCATION: http://no/\r\n", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(LocationOf(c.answer), c.location) << c.answer;
}

// Empty notes and notes already in the text leave it unchanged, so the last four calls add nothing
// and no stray "; " appears.
TEST(PortmapNotes, AddNoteJoinsOnceEach) {
  std::string text;
  AddNote(text, "");
  EXPECT_EQ(text, "");
  AddNote(text, "UPnP: no use");
  EXPECT_EQ(text, "UPnP: no use");
  AddNote(text, "NAT-PMP: no answer");
  AddNote(text, "UPnP: no use");
  AddNote(text, "");
  AddNote(text, "NAT-PMP: no answer");
  EXPECT_EQ(text, "UPnP: no use; NAT-PMP: no answer");
}

// The whole text is compared byte by byte, so the arguments must keep the order they were given
// in. An argument with an empty value still gets both its tags, and so does an action with no
// arguments.
TEST(PortmapSoap, EnvelopeIsExact) {
  const std::string type = "urn:schemas-upnp-org:service:WANIPConnection:1";
  EXPECT_EQ(SoapEnvelope("DeletePortMapping", type,
                         {{"NewRemoteHost", ""}, {"NewExternalPort", "7846"}, {"NewProtocol", "UDP"}}),
            "<?xml version=\"1.0\"?>\r\n"
            "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
            "s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><s:Body>"
            "<u:DeletePortMapping xmlns:u=\"urn:schemas-upnp-org:service:WANIPConnection:1\">"
            "<NewRemoteHost></NewRemoteHost><NewExternalPort>7846</NewExternalPort><NewProtocol>UDP</NewProtocol>"
            "</u:DeletePortMapping></s:Body></s:Envelope>\r\n");
  EXPECT_EQ(SoapEnvelope("GetExternalIPAddress", type, {}),
            "<?xml version=\"1.0\"?>\r\n"
            "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
            "s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><s:Body>"
            "<u:GetExternalIPAddress xmlns:u=\"urn:schemas-upnp-org:service:WANIPConnection:1\">"
            "</u:GetExternalIPAddress></s:Body></s:Envelope>\r\n");
}

// Opcode 128 needs 12 bytes and opcode 129 needs 16; one byte less is refused, as are opcode 130
// and a first byte other than 0. An answer with a result other than 0 is still read, so callers
// check result apart from the return value. Numbers are big-endian: 0x1E 0xA6 is 30 * 256 + 166 =
// 7846.
TEST(PortmapNatPmp, AnswersAreReadByLengthAndOpcode) {
  struct Case {
    std::vector<uint8_t> bytes;
    bool read;
    uint8_t opcode;
    uint16_t result;
    uint32_t address;
    uint16_t internalPort;
    uint16_t mappedPort;
  };
  const std::vector<Case> cases = {
      {{0, 128, 0, 0, 0, 0, 0, 9, 203, 0, 113, 9}, true, 128, 0, 0xCB007109, 0, 0},
      {{0, 128, 0, 3, 0, 0, 0, 9, 0, 0, 0, 0}, true, 128, 3, 0, 0, 0},
      {{0, 128, 0, 0, 0, 0, 0, 9, 203, 0, 113}, false, 0, 0, 0, 0, 0},
      {{0, 129, 0, 0, 0, 0, 0, 9, 0x1E, 0xA6, 0x1E, 0xA7, 0, 0, 0x1C, 0x20}, true, 129, 0, 0, 7846, 7847},
      {{0, 129, 0, 2, 0, 0, 0, 9, 0x1E, 0xA6, 0, 0, 0, 0, 0, 0}, true, 129, 2, 0, 7846, 0},
      {{0, 129, 0, 0, 0, 0, 0, 9, 0x1E, 0xA6, 0x1E, 0xA7, 0, 0, 0x1C}, false, 0, 0, 0, 0, 0},
      {{1, 128, 0, 0, 0, 0, 0, 9, 203, 0, 113, 9}, false, 0, 0, 0, 0, 0},
      {{0, 130, 0, 0, 0, 0, 0, 9, 203, 0, 113, 9, 0, 0, 0, 0}, false, 0, 0, 0, 0, 0},
      {{0, 128, 0}, false, 0, 0, 0, 0, 0},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    // The fields are compared for refused answers as well, so a refusal has to leave a new
    // NatPmpAnswer with all of them at zero.
    NatPmpAnswer answer;
    EXPECT_EQ(ReadNatPmpAnswer(c.bytes.data(), c.bytes.size(), answer), c.read) << i;
    EXPECT_EQ(answer.opcode, c.opcode) << i;
    EXPECT_EQ(answer.result, c.result) << i;
    EXPECT_EQ(answer.externalAddress, c.address) << i;
    EXPECT_EQ(answer.internalPort, c.internalPort) << i;
    EXPECT_EQ(answer.mappedPort, c.mappedPort) << i;
  }
}

TEST(PortmapAddresses, DottedQuadsAndPrivateNetworks) {
  struct Case {
    const char* text;
    uint32_t address;
    bool isPrivate;
  };
  const Case cases[] = {
      {"203.0.113.9", 0xCB007109, false},
      {"10.0.0.1", 0x0A000001, true},
      {"172.16.0.1", 0xAC100001, true},
      {"172.32.0.1", 0xAC200001, false},
      {"192.168.77.1", 0xC0A84D01, true},
      {"100.64.0.1", 0x64400001, true},
      {"100.128.0.1", 0x64800001, false},
      {"127.0.0.1", 0x7F000001, true},
      {"169.254.3.4", 0xA9FE0304, true},
      {"0.0.0.0", 0, false},
      {"1.2.3", 0, false},
      {"1.2.3.4.", 0, false},
      {"1.2.3.256", 0, false},
      {"1.2.3.4 ", 0, false},
      {"01.2.3.4", 0x01020304, false},
      {"1234.2.3.4", 0, false},
      {"a.b.c.d", 0, false},
      {"", 0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseDottedQuad(c.text), c.address) << c.text;
    if (c.address != 0) {
      EXPECT_EQ(IsPrivate(c.address), c.isPrivate) << c.text;
    }
  }
}

TEST(PortmapSeenAs, AForwardWithoutItsOutsideAddressTakesStunsPublicOne) {
  Mapping unnamed;
  unnamed.made = true;
  unnamed.method = "UPnP";
  unnamed.externalPort = 20001;
  unnamed.note = "UPnP: the forward was made, but the router did not say its address outside";
  struct Case {
    const char* seenAs;
    bool completed;
  };
  const Case cases[] = {{"203.0.113.7:50000", true}, {"10.1.2.3:50000", false}, {"", false}, {"nonsense", false}};
  for (const Case& c : cases) {
    // Each row works on its own copy, because a completed mapping has an external address and
    // would be refused in the next row.
    Mapping mapping = unnamed;
    EXPECT_EQ(CompleteFromSeenAs(mapping, c.seenAs), c.completed) << c.seenAs;
    EXPECT_EQ(mapping.ok, c.completed) << c.seenAs;
    EXPECT_EQ(mapping.external, c.completed ? "203.0.113.7:20001" : "") << c.seenAs;
    EXPECT_EQ(mapping.method, c.completed ? "UPnP (its address outside as the STUN servers saw it)" : "UPnP");
  }
  // Two preconditions: the forward must have been made, and it must not have an external address
  // yet. An address the router named is enough for a refusal, even a private one.
  Mapping notMade = unnamed;
  notMade.made = false;
  EXPECT_FALSE(CompleteFromSeenAs(notMade, "203.0.113.7:50000"));
  Mapping named = unnamed;
  named.external = "10.0.0.1:20001";
  EXPECT_FALSE(CompleteFromSeenAs(named, "203.0.113.7:50000"));
}

}  // namespace
