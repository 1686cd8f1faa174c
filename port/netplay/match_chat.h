// A match's numbered chat lines, each said again until the other side acknowledges it, the lines
// heard from it, and the players' names. No screen of this program shows the lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "port/netplay/match_link.h"

namespace port {

class MatchChat {
 public:
  static constexpr size_t kHeardLimit = 256;  // lines kept until somebody takes them

  struct Line {
    uint32_t number;
    std::string text;
  };

  MatchChat(MatchLink& link, const std::string& ownName) : link_(link), ownName_(ownName) {}

  // A line for the other side, cleaned; nothing when it cleans to nothing.
  void Say(const std::string& text);
  // Sends the unacknowledged lines again when 250 ms passed since they last went.
  void Send(uint64_t now);
  // The other side's Chat datagram: kept when it is the next line, acknowledged in any case.
  void Take(const uint8_t* data, size_t size);
  // The other side's ChatAck: the lines before its number are dropped.
  void TakeAck(const uint8_t* data, size_t size);
  std::vector<std::string> TakeHeard();

  // A player's name as it may be shown: this side's or the other's.
  std::string Name(bool own) const;
  void SetPeerName(const std::string& name) { peerName_ = name; }
  const std::string& PeerName() const { return peerName_; }

  // The lines the other side has not acknowledged yet.
  const std::deque<Line>& Unacknowledged() const { return lines_; }
  // The number of the line the other side is to send next.
  uint32_t ExpectedNumber() const { return expectedNumber_; }
  size_t HeardCount() const { return heard_.size(); }

 private:
  MatchLink& link_;
  std::string ownName_;
  std::deque<Line> lines_;
  uint32_t nextNumber_ = 0;
  uint32_t expectedNumber_ = 0;
  uint64_t lastSend_ = 0;
  std::vector<std::string> heard_;
  std::string peerName_;
};

}  // namespace port
