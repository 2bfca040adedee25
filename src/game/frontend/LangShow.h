// LangShow ("LangShow"): a developer's viewer of one language section, the
// English string beside the same string of a second language. Home, Up,
// Down and End move through the strings (Up and Down repeat while held:
// one step at once, then one every 0.1 s after 0.25 s); L loads the
// sections again; Escape (on release) closes it.
//
// The key tables are indexed by scan code: codes outside 0 to 255 are
// ignored. A section that cannot be loaded, sections of different counts,
// or a missing font are fatal reports. Main thread only.
#pragma once

#include <cstdint>

#include "engine/ui/IoWin.h"
#include "platform/win95/Clock.h"

class Font;
class LanguageSection;

class LangShow : public IoWin {
 public:
  static constexpr int32_t kKeyCount = 256;
  static constexpr float kDelay = 0.25f;
  static constexpr float kRepeat = 0.1f;
  static constexpr const char* kWindowName = "LangShow";
  static constexpr const char* kFont = "mikity12";

  // The second language may be null.
  LangShow(const char* file, const char* section, const char* secondLanguage);
  ~LangShow() override;

  IoWinResult processEvent(IoWinEvent* event) override;
  IoWinResult update() override;
  void draw() override;

  // One frame of the given length (update passes the frame time).
  void step(float frameTime);
  int32_t getIndex() const { return index; }
  int32_t getCount() const;

 private:
  void load();
  void act(int32_t code);
  void freeSections();

  char* file = nullptr;
  char* section = nullptr;
  char* second = nullptr;
  LanguageSection* english = nullptr;
  LanguageSection* other = nullptr;
  int32_t index = 0;
  Font* font = nullptr;
  uint8_t* down = nullptr;
  uint8_t* acted = nullptr;
  uint8_t* repeating = nullptr;
  Timer* delay = nullptr;
  Timer* repeat = nullptr;
};
