// The non-blocking UDP socket every datagram of online play goes through: IPv6 with IPv4 where the
// system allows it, else IPv4 alone. Used by the main thread only; Resolve and Split hold no state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "port/netplay/net_address.h"

namespace port {

class UdpSocket {
 public:
  UdpSocket() = default;
  virtual ~UdpSocket();
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;

  // Binds the port (0: one the system chooses) on every address, non-blocking. False with
  // "cannot use UDP port N (is another copy of the game using it?)" when neither kind binds.
  bool Open(uint16_t port, std::string& error);

  // Makes the next Open skip the dual-stack socket, as a system that refuses it would, so the
  // IPv4-only path can be exercised anywhere.
  void RefuseDualStack() { refuseDualStack_ = true; }
  bool RefusesDualStack() const { return refuseDualStack_; }

  // Host name or address text and port to an address, the first answer only; IPv4 answers in the
  // mapped form with their IPv4 form. False with "cannot find HOST" (the record left as it was).
  static bool Resolve(const std::string& host, uint16_t port, NetAddress& address, std::string& error,
                      bool ipv4Only);

  // "host:port", "[v6]:port", "[v6]" or a bare host; the port is left as it was when the text
  // carries none, and a port colon with no digits gives 0.
  static void Split(const std::string& text, std::string& host, int& port);

  // The bound port as the system reports it; 0 when it cannot tell.
  uint16_t LocalPort() const;

  // One datagram; the system's result (bytes sent, or negative). The first failure of this socket
  // is written to standard error, later ones are not.
  long Send(const NetAddress& to, const void* data, size_t count);

  // One waiting datagram of at most size bytes and its sender; -1 when nothing waits or on error.
  long Receive(void* buffer, size_t size, NetAddress& from);

  // The socket's name in messages ("the game's", "the relay's"); a constant text.
  void SetName(const char* name) { name_ = name; }
  const char* Name() const { return name_; }

  bool IsOpen() const { return descriptor_ != -1; }
  // For waiting on the socket with poll or select; -1 while closed.
  int Descriptor() const { return descriptor_; }
  bool DualStack() const { return dualStack_; }

 private:
  void Close();

  const char* name_ = "the game's";
  int descriptor_ = -1;
  bool dualStack_ = false;
  bool sendFailureReported_ = false;
  bool refuseDualStack_ = false;
};

}  // namespace port
