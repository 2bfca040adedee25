// The credits reader on untrusted bytes: the input is a credits file (FORM
// CRED of TITL and NAME lines), read into a credits screen whose language
// section "Credits" comes from the seed writer's file set
// (FUZZ_CREDITS_FILES). What loads is then scrolled as the screens scroll
// it: restarted, advanced and moved frame by frame until every line has
// gone or the frames run out. A broken file must end in the fatal report
// (which returns under the fuzzer) and never in a crash, a hang or a read
// outside the input.
#include <cstdint>

#include "FuzzSupport.h"
#include "engine/ui/LanguageManager.h"
#include "game/frontend/Credits.h"
#include "platform/win95/Clock.h"

namespace {

constexpr int32_t kFrames = 64;

// The screen without fonts or a window stack: only its reading and its
// lines' movement.
class FuzzCredits : public Credits {
 public:
  void move() {
    for (Line* line = lines; line != nullptr; line = line->next) {
      int32_t moved = 0;
      if (!__builtin_add_overflow(line->y, line->dy, &moved)) line->y = moved;
    }
  }
  Line* head() { return lines; }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  installFuzzReporters();
  installFuzzFileLayer(FUZZ_CREDITS_FILES);
  LanguageManager::install();
  Clock::install(32.0f, 4.0f);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzzIffImage(data, size, [](Iff& iff) {
    FuzzCredits credits;
    credits.readLines(iff);
    int32_t counted = 0;
    for (const Credits::Line* line = credits.getLines(); line != nullptr; line = line->next) ++counted;
    if (counted != credits.getLineCount()) __builtin_trap();
    for (int32_t frame = 0; frame < kFrames; ++frame) {
      credits.advance();
      credits.move();
    }
    credits.restart();
  });
}
