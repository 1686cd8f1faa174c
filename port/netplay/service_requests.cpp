#include "port/netplay/service_requests.h"

#include <cstdio>
#include <cstdlib>

#include "shared/service/child_program.h"
#include "shared/service/http_client.h"
#include "shared/service/service_json.h"

namespace port {

namespace {

constexpr char kMask[] = "***";

// A value in double quotes as the HTTP client's configuration syntax reads it.
bool AppendConfigText(std::string& out, const std::string& text) {
  out += '"';
  for (const char c : text) {
    switch (c) {
      case '\0': return false;
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\v': out += "\\v"; break;
      default: out += c;
    }
  }
  out += '"';
  return true;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Masks the value of every member named `key`, a string up to its unescaped closing quote or any
// other value up to the next separator.
void MaskMember(std::string& text, const std::string& key) {
  const std::string quoted = "\"" + key + "\"";
  size_t from = 0;
  while ((from = text.find(quoted, from)) != std::string::npos) {
    size_t at = from + quoted.size();
    from = at;
    while (at < text.size() && IsBlank(text[at])) ++at;
    if (at >= text.size() || text[at] != ':') continue;
    ++at;
    while (at < text.size() && IsBlank(text[at])) ++at;
    if (at >= text.size()) continue;
    size_t begin = at;
    size_t end = at;
    if (text[at] == '"') {
      begin = end = at + 1;
      while (end < text.size() && text[end] != '"') end += text[end] == '\\' ? 2 : 1;
      if (end > text.size()) end = text.size();
    } else {
      while (end < text.size() && text[end] != ',' && text[end] != '}' && text[end] != ']' && !IsBlank(text[end])) {
        ++end;
      }
    }
    text.replace(begin, end - begin, kMask);
    from = begin + sizeof kMask - 1;
  }
}

void MaskQuerySecret(std::string& text) {
  const std::string name = "secret=";
  size_t from = 0;
  while ((from = text.find(name, from)) != std::string::npos) {
    const size_t begin = from + name.size();
    size_t end = begin;
    while (end < text.size() && text[end] != '&' && text[end] != '#' && text[end] != '"' && !IsBlank(text[end])) ++end;
    text.replace(begin, end - begin, kMask);
    from = begin + sizeof kMask - 1;
  }
}

}  // namespace

std::vector<std::string> ServiceArguments(const std::string& method) {
  return {"-sS",
          "--max-time",
          "10",
          "--globoff",
          "-X",
          method,
          "-H",
          "content-type: application/json",
          "-w",
          "\n%{http_code}",
          "--config",
          "-"};
}

std::string ServiceInput(const std::string& url, const std::string& body) {
  std::string input = "url = ";
  if (!AppendConfigText(input, url)) return {};
  input += '\n';
  if (!body.empty()) {
    // data-raw: a body that begins with "@" is sent as it is, never read as a file's name.
    input += "data-raw = ";
    if (!AppendConfigText(input, body)) return {};
    input += '\n';
  }
  return input;
}

HttpAnswer ReadServiceOutput(int exitStatus, const std::string& output) {
  HttpAnswer answer;
  const size_t feed = output.rfind('\n');
  if (exitStatus != 0 || feed == std::string::npos) return answer;
  int32_t status = 0;
  for (size_t at = feed + 1; at < output.size() && output[at] >= '0' && output[at] <= '9'; ++at) {
    // Held below the 32-bit limit: no status is that long, and a longer run must not overflow.
    status = status >= 100000000 ? status : status * 10 + (output[at] - '0');
  }
  answer.status = status;
  answer.body = output.substr(0, feed);
  return answer;
}

HttpAnswer CallService(const std::string& method, const std::string& url, const std::string& body) {
  const std::string input = ServiceInput(url, body);
  std::string output;
  const int exitStatus =
      input.empty() ? -1 : launcher::run_program(launcher::curl_program(), ServiceArguments(method), &output, &input);
  if (std::getenv("NEMRECOMP_NET_DEBUG")) {
    std::string shownUrl = url;
    MaskQuerySecret(shownUrl);
    std::fprintf(stderr, "online: %s %s: curl %d: %s\n", method.c_str(), shownUrl.c_str(), exitStatus,
                 MaskSecrets(output).c_str());
  }
  return ReadServiceOutput(exitStatus, output);
}

std::string MaskSecrets(const std::string& text) {
  std::string masked = text;
  MaskMember(masked, "secret");
  MaskMember(masked, "credential");
  MaskQuerySecret(masked);
  return masked;
}

std::string JsonText(const std::string& text, const std::string& key) { return launcher::json_text(text, key); }

namespace {

// Reads the string that opens at `at` (its quote) up to its closing quote, a backslash keeping the
// character after it; false when the text ends first. `at` is left past the closing quote.
bool ReadJsonString(const std::string& text, size_t& at, std::string& out) {
  out.clear();
  for (++at; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '"') {
      ++at;
      return true;
    }
    if (c == '\\') {
      if (++at >= text.size()) return false;
      out += text[at];
    } else {
      out += c;
    }
  }
  return false;
}

}  // namespace

std::vector<std::string> JsonTexts(const std::string& text, const std::string& key) {
  std::vector<std::string> items;
  const std::string pattern = "\"" + key + "\":[";
  const size_t found = text.find(pattern);
  if (found == std::string::npos) return items;
  // One pass to the array's own closing bracket: brackets and quotes inside strings are text, and
  // the strings of nested arrays and objects are not items of this one.
  int depth = 0;
  std::string item;
  for (size_t at = found + pattern.size(); at < text.size();) {
    const char c = text[at];
    if (c == '"') {
      if (!ReadJsonString(text, at, item)) break;
      if (depth == 0) items.push_back(item);
      continue;
    }
    if (c == '[' || c == '{') {
      ++depth;
    } else if (c == ']' || c == '}') {
      if (depth == 0) break;
      --depth;
    }
    ++at;
  }
  return items;
}

std::string JsonString(const std::string& text) { return launcher::json_quoted(text); }

}  // namespace port
