// How a match ended: empty while it runs, else the text the player is shown, whether it was a
// fault, and the Stop this side sent the peer (said again when leaving).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace port {

class MatchEnd {
 public:
  static constexpr size_t kReasonLimit = 200;  // the longest Stop reason a peer may send

  // The first end holds; a later one changes nothing.
  void StopWith(const std::string& text, bool isFault) {
    if (!text_.empty()) return;
    text_ = text;
    fault_ = isFault;
  }
  // A finished set: the fault flag keeps its value, as a finished set is no failure.
  void Finish(const std::string& text) {
    if (text_.empty()) text_ = text;
  }
  bool Stopped() const { return !text_.empty(); }
  const std::string& Text() const { return text_; }
  bool Fault() const { return fault_; }

  void SentStop(const std::vector<uint8_t>& stop) { sentStop_ = stop; }
  const std::vector<uint8_t>& SentStop() const { return sentStop_; }

 private:
  std::string text_;
  bool fault_ = false;
  std::vector<uint8_t> sentStop_;
};

}  // namespace port
