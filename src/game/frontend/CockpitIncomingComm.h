// CockpitIncomingComm (cockpit tag ICOM, own kind, always updated): what the
// player hears. Whenever the player's control starts hearing a new comm the
// gauge plays it as speech, as the speaker in a helmet view, as a full video
// or as a conference view; when the picture starts it posts the comm's text
// on the message plaque under the speaker's call sign and restarts the
// comm's listening time (PoweredControl::getCurrentComm), so the receiver
// hears the whole comm from the moment its picture shows. A speech-only comm
// posts no plaque line from here.
//
// There is one comm video for the whole program (a static slot): a new comm
// stops the old video at once, and the flight screen stops it (stopVideo)
// when a screen opens over the flight; the gauge hides on its next update.
// The cockpit keeps updating the gauge while the gauges are hidden, so the
// video ends and its text is posted whatever the display state.
//
// FORM ICOM: VIEW (unscaled), FORM QUAD (the frame around the video), CHUNK
// VCAM {x, y, x2, y2}: the video position and a second point, relative to
// the rectangle's corner. Missing blocks and records of the wrong size are
// fatal reports at load. A comm number below 0, an unknown media type, a
// helmet of an unknown squadron and a special comm naming a pilot without
// an object are fatal in flight. Main thread only.
#pragma once

#include <cstdint>

#include "engine/engine/FileName.h"
#include "engine/ui/String.h"
#include "game/frontend/Gauge.h"

class Iff;
class LanguageSection;
class MessageObject;
class MoviePlayer;

class CockpitIncomingComm : public Gauge {
 public:
  // Media types of a comm.
  static constexpr int32_t kSpeech = 0;
  static constexpr int32_t kHelmet = 1;
  static constexpr int32_t kFullVideo = 2;
  static constexpr int32_t kFullVideoAlt = 3;
  static constexpr int32_t kConference = 4;
  static constexpr int32_t kConferenceAlt = 5;
  // The helmet video of each squadron (the pilot record's squadron word).
  static constexpr int32_t kSquadronCount = 6;
  static constexpr const char* kHelmetVideos[kSquadronCount] = {"dbhelm1", "wphelm1", "bwhelm1",
                                                                "kilhel8", "aliencom", "genhelm1"};
  static constexpr const char* kConferenceVideo = "conf";
  static constexpr const char* kSpecialTexts = "pilots\\srs%02d";
  static constexpr int32_t kSpeechFlags = 3;
  static constexpr float kSpeechVolume = 100.0f;
  static constexpr uint32_t kMovieFlags = 32;

  // How the gauge starts its sounds: Sound::play (tests put a recorder
  // here, the sound layer having no device in tests).
  using SoundPlayer = bool (*)(int32_t sample, FileType type, int32_t flags, float volume, float pan);
  static SoundPlayer playSound;

  CockpitIncomingComm(Cockpit* cockpit, Iff& iff);
  ~CockpitIncomingComm() override;

  void setRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
  void update(float dt) override;
  // While a comm video plays: the frame quads, then the picture.
  void draw() override;

  // Deletes the comm video (screens opened over the flight).
  static void stopVideo();
  static MoviePlayer* getCommMovie() { return commMovie; }

  int32_t getCommNumber() const { return commNumber; }
  float getDuration() const { return duration; }
  const String& getSpeaker() const { return speaker; }
  bool isTextShown() const { return textShown != 0; }
  int32_t getVideoX() const { return videoX; }
  int32_t getVideoY() const { return videoY; }
  int32_t getSecondX() const { return secondX; }
  int32_t getSecondY() const { return secondY; }

 private:
  // A new current comm: what to play and where its text comes from.
  void present(const MessageObject& message);
  void startMovie(MoviePlayer* movie);

  const MessageObject* lastMessage = nullptr;
  String speaker{""};
  LanguageSection* textSection = nullptr;
  int32_t commNumber = -1;
  float duration = 0.0f;
  int32_t videoX = 0;
  int32_t videoY = 0;
  int32_t secondX = 0;
  int32_t secondY = 0;
  uint8_t textShown = 0;

  static MoviePlayer* commMovie;
};
