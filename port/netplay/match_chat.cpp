#include "port/netplay/match_chat.h"

#include <algorithm>

#include "port/netplay/datagrams.h"

namespace port {

namespace {

constexpr size_t kChatLimit = 60;
constexpr size_t kNameLimit = 16;
constexpr uint64_t kChatEveryMs = 250;

}  // namespace

void MatchChat::Say(const std::string& text) {
  const std::string line = CleanText(text, kChatLimit);
  if (line.empty()) return;
  lines_.push_back(Line{nextNumber_++, line});
  // Time 0 passes the spacing test whenever a line went out before, so this one goes at once.
  Send(0);
}

void MatchChat::Send(uint64_t now) {
  if (lines_.empty() || now - lastSend_ < kChatEveryMs) return;
  for (const Line& line : lines_) {
    std::vector<uint8_t> out = NewDatagram(NetKind::kChat);
    PushU32(out, line.number);
    PushString(out, line.text);
    link_.Send(out);
  }
  lastSend_ = link_.Now();
}

void MatchChat::Take(const uint8_t* data, size_t size) {
  ReadString r(data, size);
  uint32_t number = 0;
  for (size_t i = 0; i < 4 && 5 + i < size; ++i) number |= uint32_t(data[5 + i]) << (8 * i);
  r.U32();
  const std::string text = r.String();
  const bool whole = r.ok;
  if (whole && number == expectedNumber_) {
    ++expectedNumber_;
    const std::string line = CleanText(text, kChatLimit);
    if (!line.empty()) {
      // Nothing in this program takes the lines; a chatty peer must not fill the memory.
      if (heard_.size() >= kHeardLimit) heard_.erase(heard_.begin());
      heard_.push_back(line);
    }
  }
  std::vector<uint8_t> ack = NewDatagram(NetKind::kChatAck);
  PushU32(ack, expectedNumber_);
  link_.Send(ack);
}

void MatchChat::TakeAck(const uint8_t* data, size_t size) {
  if (size < 9 || lines_.empty()) return;
  ReadString r(data, size);
  const uint32_t next = r.U32();
  // Lines past the last one given were never sent: such an acknowledgement would drop lines the
  // peer never had.
  if (next > nextNumber_) return link_.Refused();
  while (!lines_.empty() && lines_.front().number < next) lines_.pop_front();
}

std::vector<std::string> MatchChat::TakeHeard() {
  std::vector<std::string> lines;
  lines.swap(heard_);
  return lines;
}

std::string MatchChat::Name(bool own) const { return CleanText(own ? ownName_ : peerName_, kNameLimit); }

}  // namespace port
