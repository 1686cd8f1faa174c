// A display link that only remembers the refresh record it would feed, so a test calls it back by
// hand; and a window pointer the fed links never look into.
#pragma once

#include <memory>

#include "shared/sdl/refresh_clock.h"

class FedLinks final : public recomp::sdl::DisplayLinks {
 public:
  bool present = true;
  bool makes = true;
  mutable std::shared_ptr<recomp::sdl::RefreshRecord> record;
  bool Present() const override { return present; }
  std::unique_ptr<recomp::sdl::DisplayLink> Follow(SDL_Window*,
                                                   std::shared_ptr<recomp::sdl::RefreshRecord> r) const override {
    if (!makes) return nullptr;
    record = std::move(r);
    return std::make_unique<recomp::sdl::DisplayLink>();
  }
};

inline SDL_Window* SomeWindow() {
  static int stand_in;
  return reinterpret_cast<SDL_Window*>(&stand_in);
}
