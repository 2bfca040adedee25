/*
 * Produces sound on request instead of from a device's own thread. catchUp converts the clock's
 * reading to output frames and mixes what is owed, while mixFrames takes a count from its caller;
 * both reach mixLocked, which feeds the inherited mixer block by block. One mutex covers the
 * mixing, the capture and the notification list, and notificationsFired relies on it being held
 * already.
 */
#include "host/headless/HeadlessAudio.h"

#include <algorithm>

#include "host/Clock.h"
#include "host/FloatingPoint.h"
#include "host/Sync.h"

namespace host {

namespace {

// Frames mixed by one call of the service's mixer.
constexpr int32_t kBlockFrames = 4096;

}  // namespace

HeadlessAudio::HeadlessAudio(Clock& clock) : clock_(clock) {}

HeadlessAudio::~HeadlessAudio() { releaseDevice(); }

bool HeadlessAudio::openDevice(int32_t* outputRate) {
  if (!driverAvailable_) return false;
  std::lock_guard guard(mixMutex_);
  scratch_.assign(2 * size_t{kBlockFrames}, 0);
  // Time before the device existed is not owed to it.
  clockFramesDone_ = clockFrame();
  open_ = true;
  *outputRate = kOutputRate;
  return true;
}

void HeadlessAudio::closeDevice() {
  std::lock_guard guard(mixMutex_);
  open_ = false;
}

// At 1,000,000 counts a second, a counter of 1,500,000 gives 44100 for the whole second plus 22050
// for the remainder, frame 66150.
uint64_t HeadlessAudio::clockFrame() const {
  const uint64_t counter = clock_.counter();
  const uint64_t frequency = clock_.frequency();
  // Split so that the product cannot overflow.
  return counter / frequency * kOutputRate + counter % frequency * kOutputRate / frequency;
}

void HeadlessAudio::mixLocked(int32_t frames) {
  if (!open_) return;
  // The mixer runs as on a sound library's thread: with the default
  // floating-point environment, whatever traps the game has unmasked.
  DefaultFloatingPointScope defaults;
  while (frames > 0) {
    const int32_t block = std::min(frames, kBlockFrames);
    // Set before mix because notificationsFired runs inside it and adds positions relative to this
    // block: position 100 in a block starting at 4096 is recorded as 4196.
    callStart_ = framesMixed_;
    mix(scratch_.data(), block);
    if (capturing_) capture_.insert(capture_.end(), scratch_.begin(), scratch_.begin() + 2 * block);
    framesMixed_ += static_cast<uint64_t>(block);
    frames -= block;
  }
}

void HeadlessAudio::mixFrames(int32_t frames) {
  std::lock_guard guard(mixMutex_);
  mixLocked(frames);
}

void HeadlessAudio::beforeReadingPlayState() { catchUp(); }

void HeadlessAudio::catchUp() {
  // Failing to get the lock leaves clockFramesDone_ alone, so the next catch-up still owes this
  // time.
  std::unique_lock guard(mixMutex_, std::try_to_lock);
  if (!guard.owns_lock() || !open_) return;
  const uint64_t now = clockFrame();
  if (now <= clockFramesDone_) return;
  const uint64_t owed = now - clockFramesDone_;
  // Advanced by the whole debt before the cap applies, so the excess is dropped, not postponed: a
  // 12 second sleep owes 529200 frames and mixes 441000.
  clockFramesDone_ = now;
  mixLocked(static_cast<int32_t>(std::min<uint64_t>(owed, kMaxCatchUpFrames)));
}

void HeadlessAudio::notificationsFired(const FiredNotification* fired, int32_t count) {
  // Runs inside mixLocked, so mixMutex_ is held.
  for (int32_t i = 0; i < count; ++i) notifications_.push_back({fired[i].buffer, fired[i].offset, callStart_ + fired[i].frame});
  if (!handshake_) return;
  // The mutex stays held during these waits, so a consumer must reset its event before calling a
  // method that locks, such as takeNotifications.
  for (int32_t i = 0; i < count; ++i) fired[i].event->waitUntilReset(kHandshakeMs);
}

void HeadlessAudio::setCapture(bool on) {
  std::lock_guard guard(mixMutex_);
  capturing_ = on;
}

std::vector<int16_t> HeadlessAudio::capture() {
  std::lock_guard guard(mixMutex_);
  return capture_;
}

void HeadlessAudio::clearCapture() {
  std::lock_guard guard(mixMutex_);
  capture_.clear();
}

std::vector<HeadlessAudio::Notification> HeadlessAudio::takeNotifications() {
  std::lock_guard guard(mixMutex_);
  std::vector<Notification> taken;
  taken.swap(notifications_);
  return taken;
}

uint64_t HeadlessAudio::framesMixed() {
  std::lock_guard guard(mixMutex_);
  return framesMixed_;
}

}  // namespace host
