// The UPnP half of a router forward: the router's description, its services that forward ports,
// and the SOAP actions AddPortMapping, GetExternalIPAddress and DeletePortMapping.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "port/netplay/net_clock.h"
#include "port/netplay/portmap.h"

namespace port::portmap {

using SoapArguments = std::vector<std::pair<std::string, std::string>>;

struct Service {
  std::string controlUrl;
  std::string serviceType;
};

// A forward by UPnP through the router whose description is at url.
Mapping ForwardUpnp(const std::string& url, uint16_t port, int limitMs, uint32_t localAddress,
                    const NetClock& clock = SteadyNetClock());

// The HTTP status of the action's answer, 0 when none came.
int SoapCall(const std::string& controlUrl, const std::string& serviceType, const std::string& action,
             const SoapArguments& arguments, int limitMs, std::string& answer, uint32_t* localAddress = nullptr,
             const NetClock& clock = SteadyNetClock());

// The request body of an action. Values go in as they are: every one used is digits, a dotted
// address, a fixed word or empty.
std::string SoapEnvelope(const std::string& action, const std::string& serviceType, const SoapArguments& arguments);

// The description's services that can forward ports, WANIPConnection ones before WANPPPConnection.
std::vector<Service> Services(const std::string& description, const std::string& url);

// The trimmed text of the first element of that name (namespace prefix ignored) at or after from;
// empty when there is none. end, when given, is set past the element.
std::string ElementText(const std::string& xml, const std::string& name, size_t from, size_t* end = nullptr);

}  // namespace port::portmap
