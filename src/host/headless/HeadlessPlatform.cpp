#include "host/headless/HeadlessPlatform.h"

namespace host {

HeadlessPlatform::HeadlessPlatform(const PlatformSettings& settings, HeadlessClock::Kind clock)
    : clock_(clock),
      events_(settings.headlessFrames, settings.headlessScript),
      display_(events_),
      dialogs_(events_) {}

}  // namespace host
