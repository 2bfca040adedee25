/*
 * Displays one string of a language section at a time, in English and, if given, in a second
 * language for comparison. processEvent only notes key states in three tables indexed by scan
 * code; update passes the frame time to step, which turns held keys into calls of act, and act
 * moves the index or reloads. draw then shows whatever the index points at. Both languages share
 * that one index, so load insists on equal string counts.
 */
#include "game/frontend/LangShow.h"

#include <cstdio>
#include <cstring>

#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/GL.h"
#include "engine/ui/Font.h"
#include "engine/ui/IoWinEvent.h"
#include "engine/ui/IoWinManager.h"
#include "engine/ui/LanguageManager.h"
#include "engine/ui/LanguageSection.h"
#include "engine/ui/Rect.h"
#include "engine/ui/String.h"

namespace {

constexpr const char* kEnglish = "English";
constexpr int32_t kKeyEscape = 1;
constexpr int32_t kKeyL = 38;
constexpr int32_t kKeyHome = 199;
constexpr int32_t kKeyUp = 200;
constexpr int32_t kKeyEnd = 207;
constexpr int32_t kKeyDown = 208;

// The viewer keeps its own copies because load needs the names again on each reload. Null stays
// null, which for the second language means there is none.
char* copyOf(const char* text) {
  if (text == nullptr) return nullptr;
  const size_t length = std::strlen(text) + 1;
  auto* copy = static_cast<char*>(MemoryManager::alloc(length, MM_HERE));
  std::memcpy(copy, text, length);
  return copy;
}

// A timer fires when it has run its period, and starts again.
bool run(Timer& timer, float frameTime) {
  // The excess is dropped, not carried over: with a period of 0.1, 0.08 plus 0.05 fires once and
  // restarts at 0, losing 0.03. One long frame therefore fires once at most.
  timer.elapsed += frameTime;
  if (timer.elapsed < timer.period) return false;
  timer.elapsed = 0.0f;
  return true;
}

// Reads in the language that is current, so setLanguage must come first. The caller owns the
// result.
LanguageSection* loadSection(const char* file, const char* section) {
  auto* loaded = new (MM_HERE) LanguageSection();
  if (!loaded->load(file, section, 0)) {
    Fatal("LangShow::LangShow: cannot load language section '%s' from file '%s'.\n", section, file);
  }
  return loaded;
}

}  // namespace

LangShow::LangShow(const char* fileName, const char* sectionName, const char* secondLanguage) : IoWin(kWindowName) {
  file = copyOf(fileName);
  section = copyOf(sectionName);
  second = copyOf(secondLanguage);
  // Needs the three copies above, so it cannot move ahead of them.
  load();
  font = LanguageManager::getFont(kFont, 190, 120, 150);
  if (font == nullptr) Fatal("LangShow::LangShow: cannot get font.\n");
  down = static_cast<uint8_t*>(MemoryManager::alloc(kKeyCount, MM_HERE));
  acted = static_cast<uint8_t*>(MemoryManager::alloc(kKeyCount, MM_HERE));
  repeating = static_cast<uint8_t*>(MemoryManager::alloc(kKeyCount, MM_HERE));
  // step reads the whole of these tables, so they must start at zero or keys would seem held
  // before any event.
  std::memset(down, 0, kKeyCount);
  std::memset(acted, 0, kKeyCount);
  std::memset(repeating, 0, kKeyCount);
  delay = new (MM_HERE) Timer(kDelay, Timer::kPeriod);
  repeat = new (MM_HERE) Timer(kRepeat, Timer::kPeriod);
  // Last, so that the window joins the stack with its sections, font, tables and timers ready.
  IoWinManager::push(this);
}

LangShow::~LangShow() {
  freeSections();
  MemoryManager::free(file);
  MemoryManager::free(section);
  MemoryManager::free(second);
  MemoryManager::free(down);
  MemoryManager::free(acted);
  MemoryManager::free(repeating);
  delete delay;
  delete repeat;
}

// The pointers are cleared because load runs this before it has replacements, and getCount takes a
// null english as zero strings.
void LangShow::freeSections() {
  delete english;
  delete other;
  english = nullptr;
  other = nullptr;
}

void LangShow::load() {
  freeSections();
  LanguageManager::setLanguage(kEnglish);
  english = loadSection(file, section);
  if (second != nullptr) {
    LanguageManager::setLanguage(second);
    other = loadSection(file, section);
    if (other->getCount() != english->getCount()) {
      Fatal("LangShow::LangShow: English (%d) & %s (%d) language sections have different string counts.\n",
            english->getCount(), second, other->getCount());
    }
    // English is current again after each load, so the second language applies only while its
    // section is read.
    LanguageManager::setLanguage(kEnglish);
  }
  // A reload may bring fewer strings: index 35 with 30 strings left becomes 29, and an empty
  // section gives 0.
  if (index >= getCount()) index = getCount() > 0 ? getCount() - 1 : 0;
}

int32_t LangShow::getCount() const { return english != nullptr ? english->getCount() : 0; }

IoWinResult LangShow::processEvent(IoWinEvent* event) {
  if (event == nullptr) return IWR_HANDLED;
  if (event->type == IWE_SHUTDOWN) return IWR_DELETE_PASS;
  // Handled before the key tables are touched; pressing Escape only marks it as down.
  if (event->type == IWE_KEY_UP && event->code == kKeyEscape) return IWR_DELETE_PASS;
  // Only scan codes the tables have room for.
  if (event->code < 0 || event->code >= kKeyCount) return IWR_HANDLED;
  // Further down events for a key already held are ignored, so they cannot restart the delay. A
  // newly pressed key does restart it, and the timer is shared by all keys.
  if (event->type == IWE_KEY_DOWN && down[event->code] == 0) {
    down[event->code] = 1;
    acted[event->code] = 0;
    repeating[event->code] = 0;
    delay->elapsed = 0.0f;
  } else if (event->type == IWE_KEY_UP) {
    down[event->code] = 0;
    acted[event->code] = 0;
    repeating[event->code] = 0;
  }
  return IWR_HANDLED;
}

IoWinResult LangShow::update() {
  step(Clock::frameTime());
  return IWR_HANDLED;
}

// Handles at most one waiting key and one repeating key per frame, the lowest scan code of each,
// since the timers are shared. With 0.15 s frames a held Down acts in frame 1, turns to repeating
// in frame 2 (0.30 reaches 0.25) without acting, and acts again in frame 3.
void LangShow::step(float frameTime) {
  int32_t started = -1;
  for (int32_t code = 0; code < kKeyCount; ++code) {
    if (down[code] == 0 || repeating[code] != 0) continue;
    // The first action does not wait for the delay, and acted keeps it from happening again while
    // the delay runs.
    if (acted[code] == 0) {
      acted[code] = 1;
      act(code);
    }
    if (run(*delay, frameTime)) {
      repeating[code] = 1;
      repeat->elapsed = 0.0f;
      started = code;
    }
    // Other waiting keys get their turn once this one repeats or is released.
    break;
  }
  // The repeat timer starts when the delay ends: the frame that ended it
  // does not count toward the first repeat.
  for (int32_t code = 0; code < kKeyCount; ++code) {
    if (down[code] == 0 || repeating[code] == 0) continue;
    if (code != started && run(*repeat, frameTime)) act(code);
    break;
  }
}

void LangShow::act(int32_t code) {
  // For an empty section last is 0, so End and Down leave the index at 0.
  const int32_t last = getCount() > 0 ? getCount() - 1 : 0;
  switch (code) {
    case kKeyL:
      load();
      break;
    case kKeyHome:
      index = 0;
      break;
    case kKeyUp:
      if (index > 0) --index;
      break;
    case kKeyEnd:
      index = last;
      break;
    case kKeyDown:
      if (index < last) ++index;
      break;
    default:
      break;
  }
}

void LangShow::draw() {
  char line[256];
  font->putStrAt("Velmorin Keldrane: Language Section Debugging Screen.", 10, 10);
  std::snprintf(line, sizeof line, "Language file: %s", file);
  font->putStrAt(line, 10, 20);
  std::snprintf(line, sizeof line, "Language section: %s", section);
  font->putStrAt(line, 10, 30);
  std::snprintf(line, sizeof line, "String index: %d", index);
  font->putStrAt(line, 10, 40);
  font->putStrAt("English text:", 10, 60);
  GL* gl = GL::current();
  const uint16_t red = GL::packRGB(255, 0, 0);
  // Without a current GL the frames are left out but the text calls still run.
  if (gl != nullptr) gl->drawRect(10, 80, 610, 250, red, false);
  // Index 0 is also the value for an empty section, so the count has to be checked before the
  // lookup. The text area lies 2 units inside the frame.
  if (getCount() > 0) {
    if (String* text = english->getStr(index)) font->putStr(*text, Rect{12, 82, 608, 248}, 0, nullptr);
  }
  if (other == nullptr) return;
  std::snprintf(line, sizeof line, "%s text:", second);
  font->putStrAt(line, 10, 280);
  if (gl != nullptr) gl->drawRect(10, 300, 610, 470, red, false);
  // The English count serves for the second section too, because load demanded that they match.
  if (getCount() > 0) {
    if (String* text = other->getStr(index)) font->putStr(*text, Rect{12, 302, 608, 468}, 0, nullptr);
  }
}
