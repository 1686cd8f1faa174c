// Requests to the online service: each one run of the system's HTTP client program, its answer read
// from the program's output, and the two small readers that take members out of the service's
// compact JSON answers. Nothing here is shared, so a request may run on any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace port {

// One answer of the service: its HTTP status, 0 when no usable answer came (then the body is empty).
struct HttpAnswer {
  int32_t status = 0;
  std::string body;
};

// Runs one request ("GET" or "POST") through the HTTP client program within 10 seconds and blocks
// until it ends. The address and a non-empty body reach the program on its standard input, never
// on its command line, where any user of the machine could read the secrets they carry. With
// NEMRECOMP_NET_DEBUG set the exchange is logged, its secrets masked.
HttpAnswer CallService(const std::string& method, const std::string& url, const std::string& body);

// The program's command line for a request; the same for every request but its method.
std::vector<std::string> ServiceArguments(const std::string& method);
// What the program reads on its standard input: the address and, when there is one, the body, in
// its configuration syntax; empty when a text holds a byte that syntax cannot carry (a zero byte).
std::string ServiceInput(const std::string& url, const std::string& body);

// The answer in the program's output: the body, a line feed, then the status code. Status 0 with an
// empty body when the program failed or wrote no line feed.
HttpAnswer ReadServiceOutput(int exitStatus, const std::string& output);

// The text with the values of "secret" and "credential" members and of any "secret=" query
// parameter replaced by "***", however the members are spaced or their values escaped.
std::string MaskSecrets(const std::string& text);

// The value of the first string member `"key":"` (written exactly so, without spaces); a backslash
// keeps the character after it, even a double quote, and no other escape is decoded. Empty when
// absent.
std::string JsonText(const std::string& text, const std::string& key);

// The string items of the first array member `"key":[` (written exactly so), up to its own closing
// bracket: a backslash keeps the character after it, as in JsonText; items of nested arrays and
// objects are not its items. None when absent.
std::vector<std::string> JsonTexts(const std::string& text, const std::string& key);

// A text as a JSON string, quotes included: backslash and double quote escaped, bytes below 0x20
// left out.
std::string JsonString(const std::string& text);

}  // namespace port
