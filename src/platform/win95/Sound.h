// Sound: one playing instance of a Sample, on a duplicate of the sample's
// buffer, so many sounds of one sample play at once, each with its own
// volume and pan. The base of the 3D sound (Sound3D.h) and the three-part
// sound (Sound3pt.h).
//
// Two ways to use it:
// - fire and forget: Sound::play (a volume and a pan) and Sound::playAt
//   (volume and pan from where a source object stands to a listener
//   object) make a pooled sound that the sound manager deletes once it has
//   finished; nobody keeps a pointer to it;
// - owned: new Sound(...), set `looping` if wanted, start and stop it,
//   delete it when done.
//
// Every started sound is on the sound manager's live list (SoundManager.h),
// which limits how many sounds of a class play at once (2D: 8), evicts a
// sound of lower priority to make room (priority 3 may play beyond the
// limit), re-applies volumes after a master-volume change and reaps
// finished sounds once a frame.
//
// Laws: volume 0 to 100 reaches the device through the volume law
// (DirectSound::volumeToAttenuation) after scaling by the master volume;
// pan -100 to 100 through the pan law (panToDevice); a source at distance d
// from the listener has volume 100 x (1 - d / range) within the range
// (4000 units), 0 beyond it.
//
// With sound off a sound has no sample and no buffer: start answers false
// and the setters only record. A lost buffer is restored from its sample
// and the call repeated once; other device failures are fatal ("2D Sound
// Error: ..."). The pool holds at most 128 sounds ("Sound MBM"); a 129th is
// fatal. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/engine/FileName.h"
#include "host/Audio.h"

class MemoryBlockManager;
class Object;
class Sample;
class Vector;

class Sound {
 public:
  static constexpr int32_t kKind2d = 0;
  static constexpr int32_t kKind3d = 1;
  static constexpr int32_t kKind3pt = 2;
  static constexpr int32_t kLimit = 8;
  static constexpr int32_t kPoolBlocks = 128;
  static constexpr float kFullVolume = 100.0f;
  static constexpr float kFullPan = 100.0f;
  static constexpr float kDefaultRange = 4000.0f;
  // The priority that may play beyond its class's limit.
  static constexpr int32_t kPriorityBeyondLimit = 3;
  static constexpr const char* kErrorPrefix = "2D Sound Error: ";

  static void install();
  static void remove();
  static void adjustLimit(int32_t delta);
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* block);

  // The master volume of sound effects (the option screens set it).
  static void setGlobalVolume(float volume);
  static float getGlobalVolume();
  // Changed since the sound manager's last update.
  static bool masterVolumeChanged();
  static void clearMasterVolumeChanged();
  static void setRange(float range);
  static float getRange();

  static bool play(int32_t sampleNumber, FileType fileType, int32_t priority, float volume, float pan);
  static bool playAt(int32_t sampleNumber, Object* listener, Object* source, int32_t priority, int32_t panAndVolume,
                     FileType fileType);

  // The pan law: 0 for 0, else sign(p) x trunc(100 x 10^(min(|p|, 100) / 50)).
  static int32_t panToDevice(float pan);
  // The distance law, clamped to the minimum volume and 100.
  static float volumeAtDistance(float distance);

  Sound(int32_t sampleNumber, FileType fileType, bool deleteWhenDone);

  // The slots, in this order in every derived class.
  // 0: re-applies the volume after a master-volume change.
  virtual void applyVolume();
  // 1 to 3: the class's room and count of live sounds.
  virtual bool canStart();
  virtual void addActive();
  virtual void removeActive();
  // 4: stops the sound, takes it off the live list, releases its buffer and sample.
  virtual ~Sound();
  // 5: plays it from the start; false when it cannot (see SoundManager::addLive).
  virtual bool start();
  // 6: stops it if it plays and takes it off the live list.
  virtual void stop();
  // 7, 8.
  virtual int32_t getLimit();
  virtual int32_t getActive();

  Sound(const Sound&) = delete;
  Sound& operator=(const Sound&) = delete;

  bool stillPlaying();
  void setCurPos(uint32_t position);
  void setVolume(float volume);
  void setVolume(Object* listener, Object* source);
  void setVolume(const Vector& listener, const Vector& source);
  void setPan(float pan);
  void setPanVolume(Object* listener, Object* source);
  // The buffer's volume by the volume law from v alone (test sounds of the
  // audio screen).
  void setBufferVolume(float volume);
  float getVolume() const { return volume; }
  float getPan() const { return pan; }
  int32_t getSampleNumber() const;
  Sample* getSample() const { return sample; }
  host::SoundBuffer* getBuffer() const { return buffer; }
  // On the live list.
  bool isLive() const;

  // The pool's count of sounds made (tests).
  static int32_t pooledCount();

  Sample* sample = nullptr;
  host::SoundBuffer* buffer = nullptr;
  uint8_t deleteWhenDone = 0;
  uint8_t looping = 0;
  int32_t priority = 0;
  int32_t kind = kKind2d;
  Sound* previous = nullptr;
  Sound* next = nullptr;
  float volume = kFullVolume;
  float pan = 0.0f;

 protected:
  // A sound of a derived class: no sample or buffer yet.
  explicit Sound(int32_t kind, bool deleteWhenDone);

  // Sends the volume (scaled by the master volume) to the buffer.
  void sendVolume();
  // The start of a 2D or 3D sound once it is live: the volume, then play
  // from the current position unless the volume is 0.
  void playBuffer();
  // Runs a buffer call; a lost buffer is restored and the call repeated
  // once. False (after the fatal report) when it fails.
  template <typename Call>
  bool callBuffer(const char* what, Call call);
  // Releases the duplicate, restores the sample and duplicates it again.
  void restoreBuffer();
  // The status says playing or looping (lost-buffer handling included).
  bool statusPlaying(const char* what);
};
