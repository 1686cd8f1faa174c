// Numbered chat lines: each repeated every 250 ms until the other side acknowledges it. No screen
// of this program says or shows them; the service answers and keeps what a peer sends.
#include <algorithm>

#include "port/netplay/netplay.h"

namespace port {

namespace {

constexpr size_t kChatLimit = 60;
constexpr size_t kNameLimit = 16;
constexpr uint64_t kChatEveryMs = 250;

}  // namespace

void Netplay::Say(const std::string& text) {
  const std::string line = CleanText(text, kChatLimit);
  if (line.empty()) return;
  chat.push_back(ChatLine{nextChatNumber++, line});
  // Time 0 passes the spacing test whenever a line went out before, so this one goes at once.
  SendChat(0);
}

void Netplay::SendChat(uint64_t now) {
  if (chat.empty() || now - lastChatSend < kChatEveryMs) return;
  for (const ChatLine& line : chat) {
    std::vector<uint8_t> out = NewDatagram(NetKind::kChat);
    PushU32(out, line.number);
    PushString(out, line.text);
    Send(out);
  }
  lastChatSend = clock.Milliseconds();
}

std::vector<std::string> Netplay::TakeHeard() {
  std::vector<std::string> lines;
  lines.swap(heard);
  return lines;
}

std::string Netplay::Name(int slot) const {
  return CleanText(slot == ownSlot ? settings.name : peerName, kNameLimit);
}

}  // namespace port
