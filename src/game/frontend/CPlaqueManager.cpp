#include "game/frontend/CPlaqueManager.h"

#include <new>

#include "engine/engine/MemoryBlockManager.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/GL.h"
#include "engine/ui/Font.h"
#include "engine/ui/LanguageManager.h"
#include "engine/ui/LanguageSection.h"
#include "engine/ui/String.h"

namespace {

constexpr const char* kSectionFile = "spacefli";
constexpr const char* kSectionName = "Spaceflight";
constexpr const char* kFontName = "ansi08";
constexpr int32_t kFontRed = 0;
constexpr int32_t kFontGreen = 255;
constexpr int32_t kFontBlue = 0;
constexpr int32_t kSpace = 32;

constinit MemoryBlockManager* pool = nullptr;
constinit PlaqueMessage* head = nullptr;
constinit PlaqueMessage* tail = nullptr;
constinit int32_t count = 0;
constinit LanguageSection* section = nullptr;
constinit Font* font = nullptr;
constinit Rect rect = {};
constinit int32_t screenHeight = 0;
constinit int32_t drawnCount = 0;
constinit const int32_t* openMenuCount = nullptr;
constinit CPlaqueManager::SoundStarter soundStarter = nullptr;
// A message's text with its long words cut (see cutLongWords).
constinit char cutText[Font::kMaxTextLength];

bool frozen() { return openMenuCount != nullptr && *openMenuCount > 0; }

void freeMessage(PlaqueMessage* message) {
  delete message->text;
  message->~PlaqueMessage();
  pool->free(message);
}

void installQueue(int32_t width, int32_t height) {
  static_assert(sizeof(PlaqueMessage) <= size_t(CPlaqueManager::kBlockSize));
  // Installing again starts a new queue: the old one's messages and pool go.
  if (pool != nullptr) {
    CPlaqueManager::clear();
    delete pool;
  }
  pool = new (MM_HERE) MemoryBlockManager("PlaqueMessage MBM", CPlaqueManager::kBlockSize,
                                          CPlaqueManager::kBlocksPerChunk, CPlaqueManager::kInitialChunks,
                                          CPlaqueManager::kMaxChunks, 0);
  head = nullptr;
  tail = nullptr;
  count = 0;
  drawnCount = 0;
  // The quarter is rounded first, so x1 is W minus the rounded quarter.
  rect.x0 = width / 4;
  rect.y0 = 3 * height / 16;
  rect.x1 = width - width / 4;
  rect.y1 = height;
  screenHeight = height;
}

// The font cannot place a word wider than its rectangle (its "cannot
// justify" fatal report), and a long name must never end the game. cutText
// gets the text with every such word cut into pieces, each as long as the
// width allows, and a space at each cut. The character after a piece never
// fits beside it, so the font breaks the line at every cut and drops that
// space: the word reads whole, one line after another. Answers false when
// no word needs a cut. The copy stops at the font's text limit, so the cuts
// never make a text too long for it.
bool cutLongWords(const char* text, int32_t width) {
  constexpr int32_t kRoom = Font::kMaxTextLength - 1;  // before the zero
  bool cut = false;
  int32_t length = 0;
  int32_t wordAdvance = 0;
  for (const char* c = text; *c != 0 && length < kRoom; ++c) {
    const int32_t code = uint8_t(*c);
    if (code == kSpace) {
      wordAdvance = 0;
    } else {
      const int32_t advance = font->pixelWidth(code);
      if (wordAdvance > 0 && wordAdvance + advance > width) {
        cutText[length++] = ' ';
        cut = true;
        wordAdvance = 0;
        if (length == kRoom) break;
      }
      wordAdvance += advance;
    }
    cutText[length++] = *c;
  }
  cutText[length] = 0;
  return cut;
}

void drawMessage(const String& text, const Rect& area, Rect* out) {
  const auto* bytes = static_cast<const char*>(text.getBuffer());
  if (text.getCharacterSize() == String::kBytes && bytes != nullptr &&
      cutLongWords(bytes, area.x1 - area.x0 + 1)) {
    font->putStr(cutText, area, CPlaqueManager::kJustification, out);
  } else {
    font->putStr(text, area, CPlaqueManager::kJustification, out);
  }
}

}  // namespace

void CPlaqueManager::setOpenMenuCount(const int32_t* menuCount) { openMenuCount = menuCount; }

void CPlaqueManager::setSoundStarter(SoundStarter starter) { soundStarter = starter; }

void CPlaqueManager::install() {
  installQueue(GL::getScreenWidth(), GL::getScreenHeight());
  section = LanguageManager::loadSection(kSectionFile, kSectionName, 0, false, true);
  if (section == nullptr) {
    Fatal("CPlaqueManager::install: cannot load languageSection <%s>.\n", kSectionName);
    return;
  }
  font = LanguageManager::getFont(kFontName, kFontRed, kFontGreen, kFontBlue);
  if (font == nullptr || !font->isLoaded()) {
    Fatal("CPlaqueManager::install: cannot load font <%s>.\n", kFontName);
    font = nullptr;
    return;
  }
  font->setProportional(true);
}

void CPlaqueManager::installForTest(int32_t width, int32_t height, Font* testFont) {
  installQueue(width, height);
  font = testFont;
}

void CPlaqueManager::remove() {
  if (pool == nullptr) return;
  clear();
  delete pool;
  pool = nullptr;
  section = nullptr;
  font = nullptr;
}

bool CPlaqueManager::installed() { return pool != nullptr; }

void CPlaqueManager::addMessageString(const String& speaker, const String& text, float seconds) {
  if (frozen()) return;
  if (pool == nullptr) {
    Fatal("CPlaqueManager::addMessageString - plaque not installed\n");
    return;
  }
  void* block = pool->alloc();
  if (block == nullptr) return;
  String* line = new (MM_HERE) String("[");
  *line += speaker;
  *line += String("] ");
  *line += text;
  *line += String("\n");
  auto* message = new (block) PlaqueMessage{seconds, Timer(seconds, Timer::kPeriod), line, nullptr};
  if (tail != nullptr) {
    tail->next = message;
  } else {
    head = message;
  }
  tail = message;
  ++count;
  if (soundStarter != nullptr) soundStarter(kSoundSample, kSoundFileType);
}

void CPlaqueManager::addMessage(const char* speaker, const String& text, float seconds) {
  addMessageString(String(speaker), text, seconds);
}

void CPlaqueManager::addMessageId(const char* speaker, int32_t textNumber, float seconds) {
  if (section == nullptr) {
    Fatal("CPlaqueManager::install: cannot load languageSection <%s>.\n", kSectionName);
    return;
  }
  const String* text = section->getStr(textNumber);
  if (text == nullptr) return;
  addMessage(speaker, *text, seconds);
}

PlaqueMessage* CPlaqueManager::pop() {
  if (head == nullptr) return nullptr;
  PlaqueMessage* oldest = head;
  head = oldest->next;
  if (head == nullptr) tail = nullptr;
  --count;
  freeMessage(oldest);
  return head;
}

void CPlaqueManager::clear() {
  while (head != nullptr) pop();
  tail = nullptr;
  count = 0;
}

void CPlaqueManager::update() {
  if (count == 0 || frozen()) return;
  const float frameTime = Clock::frameTime();
  // A message whose time is up takes the oldest one off the plaque, which
  // may be itself or an older, longer one; the walk steps on before the pop
  // so it never touches the freed record.
  for (PlaqueMessage* message = head; message != nullptr;) {
    message->timer.elapsed += frameTime;
    if (message->timer.elapsed >= message->timer.period) {
      message->timer.elapsed = 0.0f;
      message = message->next;
      pop();
    } else {
      message = message->next;
    }
  }

  drawnCount = 0;
  Rect area = rect;
  for (const PlaqueMessage* message = head; message != nullptr && drawnCount < kMaxDrawn;
       message = message->next) {
    if (font != nullptr) {
      // The font cannot place text in less than one line: stop for this
      // frame rather than report it.
      if (area.y1 - area.y0 + 1 < font->getLineHeight()) break;
      Rect out;
      drawMessage(*message->text, area, &out);
      area.y0 = out.y1;
      area.y1 = screenHeight;
    }
    ++drawnCount;
  }
}

int32_t CPlaqueManager::getCount() { return count; }

const PlaqueMessage* CPlaqueManager::getHead() { return head; }

Rect CPlaqueManager::getRect() { return rect; }

int32_t CPlaqueManager::getDrawnCount() { return drawnCount; }
