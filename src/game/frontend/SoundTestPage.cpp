/*
 * Plays a timed list of sounds and shows its progress as text. update() adds up the frame time,
 * takes each step that has come due and moves the drone's object round its circle; restart() sets
 * the clock and the step count back to zero. The one-shot sounds are started and forgotten, while
 * the drone and the hum are kept as members and deleted by stopAll(). Sound objects may be
 * missing, so they are tested before use, and the clock and text go on without them.
 */
#include "game/frontend/SoundTestPage.h"

#include <cmath>
#include <cstdio>

#include "engine/engine/MemoryManager.h"
#include "engine/graphics/GL.h"
#include "engine/graphics/Object.h"
#include "engine/ui/Font.h"
#include "engine/ui/IoWinEvent.h"
#include "engine/ui/IoWinManager.h"
#include "engine/ui/LanguageManager.h"
#include "platform/win95/Clock.h"
#include "platform/win95/DirectSound.h"
#include "platform/win95/Sound.h"
#include "platform/win95/Sound3D.h"
#include "platform/win95/Sound3pt.h"
#include "platform/win95/SoundManager.h"

namespace {

constexpr int32_t kKeyEscape = 1;
constexpr int32_t kKeySpace = 57;
constexpr const char* kFont = "terminal";
constexpr int32_t kMargin = 24;
constexpr int32_t kTop = 24;
constexpr int32_t kLine = 16;
constexpr float kTwoPi = 6.2831853f;

// The demo's samples (tools/databuild/DemoSounds.h).
constexpr int32_t kBeep = 64;
constexpr int32_t kHotspotClick = 65;
constexpr int32_t kMenuClick = 3;
constexpr int32_t kChime = 15;
constexpr int32_t kHum = 200;
constexpr int32_t kDrone = 201;

// The values index kSteps, so both must keep the same order, with kStepCount last.
enum Step { kLeft, kCentre, kRight, kClicks, kMenu, kChimeStep, kThreeD, kEndHum, kDroneOff, kStepCount };

struct StepInfo {
  float at;  // seconds
  const char* text;
};

// The times must not decrease, since update() stops at the first step not yet due. The hum is
// ended 6 seconds after it starts, and the drone stops after 10, two and a half circles.
constexpr StepInfo kSteps[kStepCount] = {
    {0.0f, "beep from the left (pan -100)"},
    {0.6f, "beep in the centre"},
    {1.2f, "beep from the right (pan 100)"},
    {1.8f, "hotspot click"},
    {2.2f, "menu click"},
    {2.6f, "chime"},
    {3.2f, "drone circling the listener (3D), hum starts (three-part)"},
    {9.2f, "hum ends"},
    {13.2f, "drone stops"},
};

}  // namespace

// The push happens here and not in the constructor, so whoever makes a page directly must push it
// too.
void SoundTestPage::open() { IoWinManager::push(new (MM_HERE) SoundTestPage); }

SoundTestPage::SoundTestPage() : IoWin(kWindowName) {
  listenerObject = new (MM_HERE) Object(OBJECT_PLAIN, nullptr, nullptr, 0);
  droneObject = new (MM_HERE) Object(OBJECT_PLAIN, nullptr, nullptr, 0);
  // The player's listener, unless a flight holds one already.
  if (!Sound3D::listener()) {
    // The page keeps and later deletes only a listener it made itself; one that was already there
    // leaves the member null. A listener that cannot start listening is dropped again at once.
    listener = Sound3D::createListenerSound(listenerObject);
    if (listener && !listener->listen()) {
      delete listener;
      listener = nullptr;
    }
  }
  restart();
}

// The sounds and the listener were made with the two objects, so they are deleted before them.
SoundTestPage::~SoundTestPage() {
  stopAll();
  delete listener;
  delete droneObject;
  delete listenerObject;
}

// Clearing the pointers lets this run repeatedly, as restart() and the destructor both call it.
void SoundTestPage::stopAll() {
  delete drone;
  drone = nullptr;
  delete hum;
  hum = nullptr;
}

void SoundTestPage::restart() {
  stopAll();
  time = 0.0f;
  stepsTaken = 0;
}

void SoundTestPage::takeStep(int32_t step) {
  switch (step) {
    case kLeft:
      Sound::play(kBeep, FT_SOUNDFX, 0, Sound::kFullVolume, -Sound::kFullPan);
      break;
    case kCentre:
      Sound::play(kBeep, FT_SOUNDFX, 0, Sound::kFullVolume, 0.0f);
      break;
    case kRight:
      Sound::play(kBeep, FT_SOUNDFX, 0, Sound::kFullVolume, Sound::kFullPan);
      break;
    case kClicks:
      Sound::play(kHotspotClick, FT_SOUNDFX, 0, Sound::kFullVolume, 0.0f);
      break;
    case kMenu:
      Sound::play(kMenuClick, FT_SOUNDFX, 0, Sound::kFullVolume, 0.0f);
      break;
    case kChimeStep:
      Sound::play(kChime, FT_SOUNDFX, 0, Sound::kFullVolume, 0.0f);
      break;
    case kThreeD:
      drone = Sound3D::create(kDrone, droneObject, FT_SOUNDFX, false);
      if (drone) {
        // Set before the start, so that the sound plays as a loop from its beginning.
        drone->looping = 1;
        drone->start();
      }
      hum = Sound3pt::create(kHum, FT_SOUNDFX);
      if (hum) hum->start();
      break;
    case kEndHum:
      // Only asks for the end. The object stays until stopAll(), so the hum can finish by itself.
      if (hum) hum->end();
      break;
    case kDroneOff:
      delete drone;
      drone = nullptr;
      break;
    default:
      break;
  }
}

IoWinResult SoundTestPage::processEvent(IoWinEvent* event) {
  if (event->type == IWE_SHUTDOWN) return IWR_DELETE_PASS;
  if (event->type != IWE_KEY_DOWN) return IWR_HANDLED;
  if (event->code == kKeyEscape) return IWR_DELETE_STOP;
  if (event->code == kKeySpace) restart();
  return IWR_HANDLED;
}

IoWinResult SoundTestPage::update() {
  // After a long frame the loop below takes every overdue step at once: a first frame of 1 second
  // plays the beeps due at 0.0 and 0.6 together.
  time += Clock::frameTime();
  while (stepsTaken < kStepCount && time >= kSteps[stepsTaken].at) takeStep(stepsTaken++);
  // The drone flies round the listener, which looks along +z.
  const float angle = kTwoPi * time / kOrbitSeconds;
  // At time 0 the drone is straight ahead at (0, 0, 40), and one second later, a quarter of the
  // circle on, at (40, 0, 0). It starts sounding at 3.2 seconds, at about (-38, 0, 12).
  const Vector place(kOrbitRadius * std::sin(angle), 0.0f, kOrbitRadius * std::cos(angle));
  Vector now;
  droneObject->getWorld().getPosition(now);
  // Moving by the difference from the present position puts the object on the circle without
  // errors adding up, also after a restart has set the time back.
  droneObject->moveBy(place - now);
  return IWR_HANDLED;
}

void SoundTestPage::draw() {
  if (!GL::current()) return;
  Font* font = LanguageManager::getFont(kFont, 255, 255, 255);
  int32_t y = kTop;
  font->putStrAt(DirectSound::primaryExists() ? "Sound test page  (Space: again, Escape: close)"
                                              : "Sound test page: sound is off  (Escape: close)",
                 kMargin, y);
  // One line stays empty under the title: the steps start at y = 56, the nine of them end at 200,
  // and the status stands at 216.
  y += 2 * kLine;
  for (int32_t step = 0; step < kStepCount; ++step) {
    char line[128];
    std::snprintf(line, sizeof line, "%s %5.1f s  %s", step < stepsTaken ? ">" : " ", double(kSteps[step].at),
                  kSteps[step].text);
    font->putStrAt(line, kMargin, y);
    y += kLine;
  }
  char status[128];
  std::snprintf(status, sizeof status, "%5.1f s   live sounds %d", double(time), int(SoundManager::liveCount()));
  font->putStrAt(status, kMargin, y + kLine);
}
