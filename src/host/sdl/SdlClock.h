// The sdl clock: SDL's performance counter and tick count, and its delay.
#pragma once

#include "host/Clock.h"

namespace host {

class SdlClock final : public Clock {
 public:
  uint64_t counter() override;
  uint64_t frequency() override;
  uint32_t ticks() override;
  void sleep(uint32_t milliseconds) override;
};

}  // namespace host
