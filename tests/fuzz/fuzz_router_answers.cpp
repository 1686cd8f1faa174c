// Reads arbitrary bytes as what a router sends back: an HTTP answer (chunked or not), the XML of a
// description or a SOAP answer, an SSDP answer's LOCATION, and a NAT-PMP answer.
#include <cstdint>
#include <string>
#include <vector>

#include "port/netplay/portmap.h"
#include "port/netplay/portmap_http.h"
#include "port/netplay/portmap_upnp.h"
#include "tests/support/fuzz_seeds.h"

namespace {

// A literal passed here ends at its first zero byte, so the NAT-PMP seeds, which hold zeros, are
// written as byte lists instead.
std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

}  // namespace

std::vector<std::vector<uint8_t>> FuzzSeeds() {
  return {
      Bytes("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nWiki\r\n0\r\n\r\n"),
      Bytes("HTTP/1.1 200 OK\r\nLOCATION: http://192.168.1.1:5000/rootDesc.xml\r\n\r\n<root><URLBase/><service>"
            "<serviceType>urn:schemas-upnp-org:service:WANIPConnection:1</serviceType><controlURL>ctl</controlURL>"
            "</service></root>"),
      Bytes("HTTP/1.1 500 Internal\r\n\r\n<s:Envelope><s:Body><s:Fault><detail><UPnPError><errorCode>718"
            "</errorCode></UPnPError></detail></s:Fault></s:Body></s:Envelope>"),
      {0, 128, 0, 0, 0, 0, 0, 9, 203, 0, 113, 9},
      {0, 129, 0, 0, 0, 0, 0, 9, 0x1E, 0xA6, 0x1E, 0xA6, 0, 0, 0x1C, 0x20},
  };
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string body;
  const int status = port::portmap::ReadHttpAnswer(text, body);
  if (status < 0 || body.size() > size) __builtin_trap();
  // Decoding only takes the chunk framing away, so the result can't outgrow its input.
  if (port::portmap::DecodeChunked(text).size() > size) __builtin_trap();

  size_t end = 0;
  const std::string element = port::portmap::ElementText(text, "errorCode", 0, &end);
  if (element.size() > size || end > size) __builtin_trap();
  for (size_t at = 0; at < text.size();) {
    // Reset on each pass, so a next left at npos means no further element. The test for next <= at
    // makes every pass move forward, which is what ends the loop.
    size_t next = std::string::npos;
    port::portmap::ElementText(text, "service", at, &next);
    if (next == std::string::npos || next <= at) break;
    at = next;
  }
  for (const auto& service : port::portmap::Services(text, "http://192.168.1.1:5000/rootDesc.xml")) {
    if (service.controlUrl.empty() || service.serviceType.size() > size) __builtin_trap();
  }

  const std::string location = port::portmap::LocationOf(text);
  if (location.size() > size) __builtin_trap();
  // Without a LOCATION the whole input is split as an address, so SplitUrl meets arbitrary bytes
  // as well. Host and port are held to their rules only when the parts are marked usable.
  const port::portmap::UrlParts parts = port::portmap::SplitUrl(location.empty() ? text : location);
  if (parts.usable && (parts.host.empty() || parts.port < 1 || parts.port > 65535)) __builtin_trap();
  port::portmap::ParseDottedQuad(parts.host);

  // A heap copy of just the input's size lets AddressSanitizer catch a read past the answer's end.
  std::vector<uint8_t> exact(data, data + size);
  port::portmap::NatPmpAnswer answer;
  // The opcode is looked at only after the reader accepts the answer; a refused one may leave
  // anything there.
  if (port::portmap::ReadNatPmpAnswer(exact.data(), exact.size(), answer) && answer.opcode != 128 &&
      answer.opcode != 129) {
    __builtin_trap();
  }
  return 0;
}
