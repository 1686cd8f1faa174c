/*
 * Forwards a UDP port through a router by way of its UPnP description. ForwardUpnp fetches the
 * description, has Services list the control URLs, drops those on another host or port, then tries
 * AddPortMapping on them in turn until one answers 200 and asks that same service for the outside
 * address. All its requests draw on one deadline, so a slow early step leaves less for the later
 * ones. ElementText reads both the description and the SOAP answers by plain text search.
 */
#include "port/netplay/portmap_upnp.h"

#include <algorithm>

#include "port/netplay/net_address.h"
#include "port/netplay/portmap_http.h"

namespace port::portmap {

namespace {

const char kEnvelopeNamespace[] = "http://schemas.xmlsoap.org/soap/envelope/";
const char kEncodingNamespace[] = "http://schemas.xmlsoap.org/soap/encoding/";

std::string Trimmed(const std::string& text) {
  const char* blanks = " \t\r\n";
  const size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Compares before subtracting because the numbers are unsigned: with a deadline of 5000 and a
// clock at 5200 it returns 0 rather than a wrapped difference.
int LeftOf(uint64_t deadline, const NetClock& clock) {
  const uint64_t now = clock.Milliseconds();
  return now >= deadline ? 0 : int(deadline - now);
}

// A control URL is only followed to the router whose description named it: anything else on the
// network could otherwise point the game's requests at another machine.
bool SameRouter(const UrlParts& description, const std::string& controlUrl) {
  const UrlParts control = SplitUrl(controlUrl);
  return control.usable && control.host == description.host && control.port == description.port;
}

}  // namespace

// Goes from one '<' to the next and compares each opening tag's name without its prefix, so
// "u:errorCode" answers to "errorCode". An empty result can mean a missing element or an empty
// one; end tells them apart, as it is written only when a whole element was found.
std::string ElementText(const std::string& xml, const std::string& name, size_t from, size_t* end) {
  size_t at = from;
  while (at < xml.size()) {
    const size_t open = xml.find('<', at);
    if (open == std::string::npos) return "";
    at = open + 1;
    if (at >= xml.size()) return "";
    const char first = xml[at];
    if (first == '/' || first == '?' || first == '!') continue;
    const size_t nameEnd = std::min(xml.find_first_of(" />", at), xml.size());
    const std::string fullName = xml.substr(at, nameEnd - at);
    const size_t colon = fullName.find(':');
    const std::string bare = colon == std::string::npos ? fullName : fullName.substr(colon + 1);
    if (bare != name) continue;
    const size_t close = xml.find('>', at);
    if (close == std::string::npos) return "";
    // A self-closing element has no text, but end still moves past it so that Services can go on
    // to the next one.
    if (xml[close - 1] == '/') {
      if (end) *end = close + 1;
      return "";
    }
    const std::string closing = "</" + fullName + ">";
    const size_t closingAt = xml.find(closing, close + 1);
    if (closingAt == std::string::npos) return "";
    if (end) *end = closingAt + closing.size();
    return Trimmed(xml.substr(close + 1, closingAt - close - 1));
  }
  return "";
}

std::vector<Service> Services(const std::string& description, const std::string& url) {
  // Relative control URLs are joined to URLBase or, without one, to the host and port the
  // description came from.
  std::string base = ElementText(description, "URLBase", 0);
  if (base.empty()) {
    const UrlParts parts = SplitUrl(url);
    if (parts.usable) base = "http://" + parts.host + ":" + std::to_string(parts.port);
  }
  while (!base.empty() && base.back() == '/') base.pop_back();

  std::vector<Service> ipServices, pppServices;
  size_t at = 0;
  while (at < description.size()) {
    size_t end = std::string::npos;
    const std::string service = ElementText(description, "service", at, &end);
    // end stays npos when no further whole service element exists; the second test makes sure each
    // round moves forward.
    if (end == std::string::npos || end <= at) break;
    at = end;
    Service found{ElementText(service, "controlURL", 0), ElementText(service, "serviceType", 0)};
    if (found.controlUrl.empty()) continue;
    if (found.controlUrl.compare(0, 7, "http://") != 0) {
      found.controlUrl = base + (found.controlUrl[0] == '/' ? "" : "/") + found.controlUrl;
    }
    if (found.serviceType.find(":WANIPConnection:") != std::string::npos) {
      ipServices.push_back(found);
    } else if (found.serviceType.find(":WANPPPConnection:") != std::string::npos) {
      pppServices.push_back(found);
    }
  }
  // ForwardUpnp tries the services in this order, so the PPP ones are reached only after the IP
  // ones failed.
  ipServices.insert(ipServices.end(), pppServices.begin(), pppServices.end());
  return ipServices;
}

std::string SoapEnvelope(const std::string& action, const std::string& serviceType, const SoapArguments& arguments) {
  std::string text = "<?xml version=\"1.0\"?>\r\n<s:Envelope xmlns:s=\"";
  text += kEnvelopeNamespace;
  text += "\" s:encodingStyle=\"";
  text += kEncodingNamespace;
  text += "\"><s:Body><u:" + action + " xmlns:u=\"" + serviceType + "\">";
  for (const auto& [name, value] : arguments) text += "<" + name + ">" + value + "</" + name + ">";
  text += "</u:" + action + "></s:Body></s:Envelope>\r\n";
  return text;
}

int SoapCall(const std::string& controlUrl, const std::string& serviceType, const std::string& action,
             const SoapArguments& arguments, int limitMs, std::string& answer, uint32_t* localAddress,
             const NetClock& clock) {
  // The type named here has to be the one the envelope declares for its u prefix, so both are
  // built from the same arguments.
  const std::string headers =
      "Content-Type: text/xml; charset=\"utf-8\"\r\nSOAPAction: \"" + serviceType + "#" + action + "\"\r\n";
  return HttpRequest(controlUrl, "POST", headers, SoapEnvelope(action, serviceType, arguments), limitMs, answer,
                     localAddress, clock);
}

Mapping ForwardUpnp(const std::string& url, uint16_t port, int limitMs, uint32_t localAddress, const NetClock& clock) {
  const uint64_t deadline = clock.Milliseconds() + uint64_t(std::max(limitMs, 0));
  Mapping mapping;
  mapping.method = "UPnP";
  const UrlParts where = SplitUrl(url);
  if (where.usable) mapping.router = where.host;

  std::string description;
  uint32_t connectionAddress = 0;
  const int status = HttpRequest(url, "GET", "", "", LeftOf(deadline, clock), description, &connectionAddress, clock);
  if (status != 200) {
    mapping.note = "UPnP: the router's description ";
    mapping.note += status == 0 ? "did not come" : "said HTTP " + std::to_string(status);
    return mapping;
  }
  // The address this connection used towards the router replaces the caller's value, since the
  // forward has to point back at this machine.
  if (connectionAddress != 0) localAddress = connectionAddress;
  std::vector<Service> services = Services(description, url);
  services.erase(std::remove_if(services.begin(), services.end(),
                                [&](const Service& service) { return !SameRouter(where, service.controlUrl); }),
                 services.end());
  if (services.empty()) {
    mapping.note = "UPnP: the router has no service that forwards ports";
    return mapping;
  }
  mapping.internalClient = DottedQuad(localAddress);
  mapping.internalPort = port;

  const Service* forwarding = nullptr;
  // Each service starts afresh with a two-hour lease and the same port outside as inside. Only a
  // taken port, error 718, uses up one of the four attempts; other refusals, apart from a first
  // 725, move on to the next service.
  for (const Service& service : services) {
    int lease = 7200;
    int attempt = 0;
    while (attempt < 4 && LeftOf(deadline, clock) > 0) {
      const uint64_t external =
          attempt == 0 ? port : (clock.Milliseconds() * 7919u + uint64_t(attempt) * 104729u) % 40000u + 20000u;
      const SoapArguments arguments = {{"NewRemoteHost", ""},
                                       {"NewExternalPort", std::to_string(external)},
                                       {"NewProtocol", "UDP"},
                                       {"NewInternalPort", std::to_string(port)},
                                       {"NewInternalClient", DottedQuad(localAddress)},
                                       {"NewEnabled", "1"},
                                       {"NewPortMappingDescription", "Pellanor online"},
                                       {"NewLeaseDuration", std::to_string(lease)}};
      std::string answer;
      const int added = SoapCall(service.controlUrl, service.serviceType, "AddPortMapping", arguments,
                                 LeftOf(deadline, clock), answer, nullptr, clock);
      if (added == 200) {
        mapping.made = true;
        mapping.externalPort = int32_t(external);
        mapping.controlUrl = service.controlUrl;
        mapping.serviceType = service.serviceType;
        forwarding = &service;
        break;
      }
      const std::string code = ElementText(answer, "errorCode", 0);
      // Error 725 means the router takes only permanent forwards, so the request is repeated with
      // lease 0. The lease test allows this once per service; a second 725 falls through to the
      // note.
      if (code == "725" && lease != 0) {
        lease = 0;
        continue;
      }
      mapping.note = "UPnP: AddPortMapping said ";
      mapping.note += code.empty() ? "HTTP " + std::to_string(added) : "error " + code;
      if (code == "718") mapping.note += " (the port is taken)";
      if (code == "606") mapping.note += " (not allowed: the router's UPnP is read-only)";
      if (code != "718") break;
      ++attempt;
    }
    if (forwarding) break;
  }
  if (!forwarding) return mapping;

  std::string answer;
  const int asked = SoapCall(forwarding->controlUrl, forwarding->serviceType, "GetExternalIPAddress", {},
                             LeftOf(deadline, clock), answer, nullptr, clock);
  const std::string outside = asked == 200 ? ElementText(answer, "NewExternalIPAddress", 0) : "";
  const uint32_t address = ParseDottedQuad(outside);
  // Zero covers both a failed request and text that is no usable address. made is already true
  // while ok stays false, so the caller can still see that a forward exists.
  if (address == 0) {
    mapping.note = "UPnP: the forward was made, but the router did not say its address outside";
    return mapping;
  }
  mapping.external = outside + ":" + std::to_string(mapping.externalPort);
  // A private address outside means another translator sits in front of this router, so external
  // is filled in but ok stays false.
  if (IsPrivate(address)) {
    mapping.note = "UPnP: the router's own address outside is " + outside + kPrivateOutsideSentence;
  } else {
    mapping.ok = true;
  }
  return mapping;
}

}  // namespace port::portmap
