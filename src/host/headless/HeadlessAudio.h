// The headless audio device: the audio service's mixer at 44100 frames a
// second of 16-bit stereo, driven by the headless clock instead of a sound
// card. Whenever the clock has slept, and whenever the game reads a
// buffer's play state (status, position), the device first mixes up to the
// clock's present time, so a game run on the virtual clock hears time pass
// exactly as the clock says.
//
// Tests can also mix a given number of frames at once (mixFrames), keep
// what was mixed (the capture), record the bytes a buffer's play cursor
// passed (taps), read the notifications in the order they fired, make the
// device go missing (no driver), and hold the mixer after each notification
// until its event has been reset (the handshake): a consumer that resets a
// manual-reset event after refilling then keeps up exactly, as a real
// consumer keeps up with a real device.
//
// mixFrames and the clock's catching up never run at once: a catch-up that
// finds a mix running leaves the time to it.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "host/Audio.h"

namespace host {

class Clock;

class HeadlessAudio final : public Audio {
 public:
  static constexpr int32_t kOutputRate = 44100;
  // The longest stretch of the clock mixed in one catch-up; more time than
  // this is let go by in silence.
  static constexpr int32_t kMaxCatchUpFrames = 10 * kOutputRate;
  // How long the handshake waits for a consumer (real milliseconds).
  static constexpr int32_t kHandshakeMs = 10000;

  explicit HeadlessAudio(Clock& clock);
  ~HeadlessAudio() override;

  struct Notification {
    const SoundBuffer* buffer;
    uint32_t offset;
    uint64_t frame;  // output frames mixed before it fired
  };

  // --- Tests.
  // False: createDevice answers kSoundNoDriver.
  void setDriverAvailable(bool available) { driverAvailable_ = available; }
  // Mixes frames now (with the device open), keeping them in the capture
  // when it is on.
  void mixFrames(int32_t frames);
  void setCapture(bool on);
  // Interleaved left, right.
  std::vector<int16_t> capture();
  void clearCapture();
  void setTap(SoundBuffer* buffer, bool on) { Audio::setTap(buffer, on); }
  std::vector<uint8_t> tapped(SoundBuffer* buffer) { return Audio::tapped(buffer); }
  void setNotificationHandshake(bool on) { handshake_ = on; }
  // The notifications fired since the last call, in order.
  std::vector<Notification> takeNotifications();
  // Output frames mixed so far (by mixFrames and by the clock).
  uint64_t framesMixed();
  // Mixes up to the clock's present time, unless a mix is running (the
  // headless platform calls it after each sleep of its clock). Any thread.
  void catchUp();

 protected:
  bool openDevice(int32_t* outputRate) override;
  void closeDevice() override;
  void beforeReadingPlayState() override;
  void notificationsFired(const FiredNotification* fired, int32_t count) override;

 private:
  // Under mixMutex_.
  void mixLocked(int32_t frames);
  // The output frame the clock stands at.
  uint64_t clockFrame() const;

  Clock& clock_;
  bool driverAvailable_ = true;
  bool open_ = false;
  bool handshake_ = false;
  std::mutex mixMutex_;
  // Guarded by mixMutex_.
  bool capturing_ = false;
  std::vector<int16_t> capture_;
  std::vector<int16_t> scratch_;
  uint64_t framesMixed_ = 0;
  uint64_t callStart_ = 0;  // framesMixed_ when the current mix call began
  uint64_t clockFramesDone_ = 0;
  std::vector<Notification> notifications_;
};

}  // namespace host
