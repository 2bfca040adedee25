/*
 * Plays each new comm that the player's control hears, as speech or as a movie, and draws the
 * movie inside its frame quads. update compares the control's current message with the last one
 * seen and hands a new one to present, which picks the voice number, the text section and the
 * media. Further updates advance the movie and post its text once it plays. The movie sits in a
 * static slot shared by all instances, so the old one must be stopped before a new one is stored.
 */
#include "game/frontend/CockpitIncomingComm.h"

#include <cstdio>
#include <string>

#include "engine/engine/FileName.h"
#include "engine/engine/Iff.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Options.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/GL.h"
#include "engine/ui/LanguageManager.h"
#include "engine/ui/LanguageSection.h"
#include "game/flight/FlightObjectType.h"
#include "game/flight/ObjectRegistry.h"
#include "game/flight/PilotData.h"
#include "game/flight/PoweredControl.h"
#include "game/flight/SpaceObject.h"
#include "game/frontend/CPlaqueManager.h"
#include "game/frontend/GaugeForm.h"
#include "game/flight/Ship.h"
#include "game/mission/Comm.h"
#include "game/mission/MessageObject.h"
#include "game/mission/PilotTable.h"
#include "platform/win95/MoviePlayer.h"
#include "platform/win95/Sound.h"
#include "platform/win95/TreeFile.h"

namespace {

constexpr const char* kLoader = "CockpitIncomingComm::CockpitIncomingComm";
constexpr uint32_t kVcam = iffTag("VCAM");
constexpr int32_t kVcamValues = 4;

// Null for an object that is not powered or whose control is of another class; present then falls
// back to pilot 0.
PoweredControl* poweredControlOf(Object* object) {
  if (object == nullptr || object->asType(OBJECT_POWERED) == nullptr) return nullptr;
  return dynamic_cast<PoweredControl*>(object->getControl());
}

const char* nameOf(Object* object) {
  return object != nullptr && object->getName() != nullptr ? object->getName() : "(no name)";
}

String secondaryIdOf(Object* object) {
  SpaceObject* space = object != nullptr ? SpaceObject::from(object) : nullptr;
  return space != nullptr ? space->getSecondaryDisplayedVDUId() : String("");
}

// The pilot's own lines, loaded with his comm set (cached by name); null
// for a pilot without a name, whose comms then show no text.
LanguageSection* pilotSection(int32_t pilotIndex) {
  const char* name = PilotTable::getName(pilotIndex);
  if (name == nullptr) return nullptr;
  const std::string file = std::string("pilots\\") + name;
  return LanguageManager::loadSection(file.c_str(), name, 0, false, true);
}

// Comms nobody has recorded yet stay silent (their text still shows); a
// recording that is there but broken is a fatal report when it loads.
bool speechRecorded(int32_t number) { return TreeFile::exists(FileName(FT_SPEECH, number).get()); }

}  // namespace

CockpitIncomingComm::SoundPlayer CockpitIncomingComm::playSound = &Sound::play;

MoviePlayer* CockpitIncomingComm::commMovie = nullptr;

CockpitIncomingComm::CockpitIncomingComm(Cockpit* owner, Iff& iff) : Gauge(owner) {
  enabled = 0;
  // The slot is static, so it may still hold a movie started by an earlier instance.
  stopVideo();
  if (!GaugeForm::enter(iff, kLoader)) return;
  int32_t vcam[kVcamValues] = {};
  // The tests run in order and stop at the first failure. The VCAM points need the rectangle's
  // corner, so they are set only when all three reads succeed: an x of 12 with x1 = 100 gives 112.
  if (GaugeForm::readView(iff, kLoader, *this) && GaugeForm::readQuads(iff, kLoader, *this) &&
      GaugeForm::readInts(iff, kLoader, kVcam, vcam, kVcamValues)) {
    videoX = vcam[0] + x1;
    videoY = vcam[1] + y1;
    secondX = vcam[2] + x1;
    secondY = vcam[3] + y1;
  }
  iff.exitForm();
}

CockpitIncomingComm::~CockpitIncomingComm() {
  enabled = 0;
  stopVideo();
}

void CockpitIncomingComm::setRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  Gauge::setRect(left, top, right, bottom);
}

void CockpitIncomingComm::stopVideo() {
  // Deleting null does nothing, so repeated calls do no harm, and clearing the slot keeps later
  // tests from seeing a deleted movie.
  delete commMovie;
  commMovie = nullptr;
}

void CockpitIncomingComm::startMovie(MoviePlayer* movie) {
  // Takes ownership of the movie. The slot must be empty by now, which update ensures by calling
  // stopVideo before present. Clearing textShown lets this movie post its text.
  commMovie = movie;
  enabled = 1;
  textShown = 0;
}

void CockpitIncomingComm::present(const MessageObject& message) {
  Object* sender = message.getSender();
  Object* speakerObject = sender;
  int32_t voiceBase = 0;
  if (message.category != MessageObject::kSpecialCategory) {
    PoweredControl* control = poweredControlOf(sender);
    const int32_t pilot = control != nullptr ? control->getPilotIndex() : 0;
    const PilotData* record = PilotTable::getPilot(pilot);
    // The pilot's number selects a block of comm numbers; a pilot without a record uses the block
    // at 0.
    voiceBase = record != nullptr ? record->ids[PilotTable::kNumberId] * Comm::kVoiceScale : 0;
    textSection = pilotSection(pilot);
  } else {
    // A special comm takes its voice and its texts from the message instead of the sender's pilot:
    // voice 7 reads the section pilots\srs07.
    voiceBase = (message.voice + Comm::kSpecialVoiceBase) * Comm::kVoiceScale;
    char file[32];
    std::snprintf(file, sizeof file, kSpecialTexts, int(message.voice));
    textSection = LanguageManager::loadSection(file, nullptr, 0, false, true);
    // A non-zero parameter names someone other than the sender as speaker. That changes the call
    // sign and the helmet's squadron, but not the voice or the texts chosen above.
    if (message.parameter != 0) {
      speakerObject = ObjectRegistry::findByExtraId(message.parameter);
      if (speakerObject == nullptr) {
        Fatal("Sending special comm FROM pilot #%d: no object exists with this pilot.  SRS=%d Comm=%d\n",
              int(message.parameter), int(message.voice), int(message.commNumber));
        return;
      }
    }
  }
  speaker = secondaryIdOf(speakerObject);
  PoweredControl* speakerControl = poweredControlOf(speakerObject);
  const PilotData* speakerRecord = PilotTable::getPilot(speakerControl != nullptr ? speakerControl->getPilotIndex() : 0);
  commNumber = message.commNumber;
  const int32_t number = voiceBase + commNumber;

  switch (message.mediaType) {
    case kSpeech:
      // No movie is made here, so update returns before the step that posts text.
      if (gameOptions.noSpeech == 0 && speechRecorded(number)) playSound(number, FT_SPEECH, kSpeechFlags, kSpeechVolume, 0.0f);
      textShown = 0;
      return;
    case kHelmet:
    case kConference:
    case kConferenceAlt: {
      const char* video = kConferenceVideo;
      if (message.mediaType == kHelmet) {
        // A missing record gives -1, which the range test rejects before the table is indexed.
        const int32_t squadron = speakerRecord != nullptr ? speakerRecord->ids[PilotTable::kSquadronId] : -1;
        if (squadron < 0 || squadron >= kSquadronCount) {
          Fatal("CockpitIncomingComm::update illegal squadron");
          return;
        }
        video = kHelmetVideos[squadron];
      }
      // The sound is the comm's own, while the picture is a fixed clip, one per squadron or the
      // single conference one.
      const FileName audioFile(FT_COMM_AUDIO, number);
      const FileName videoFile(FT_COMM_VIDEO, video);
      startMovie(new (MM_HERE) MoviePlayer(audioFile.get(), videoFile.get(), kMovieFlags, videoX, videoY));
      return;
    }
    case kFullVideo:
    case kFullVideoAlt:
      // The temporary FileName lives until the whole expression ends, so its string stays valid
      // while the constructor runs.
      startMovie(new (MM_HERE) MoviePlayer(FileName(FT_COMM_MOVIE, number).get(), kMovieFlags, videoX, videoY));
      return;
    default:
      Fatal("Unknown video type on comm Content#%d send from %s.", int(message.category), nameOf(sender));
      return;
  }
}

void CockpitIncomingComm::update(float) {
  // A finished movie is dropped before the message is looked at, so the slot is already free if no
  // new comm follows.
  if (commMovie != nullptr && commMovie->isFinished()) {
    enabled = 0;
    stopVideo();
  }
  Ship* owner = getShip();
  if (owner == nullptr) return;
  PoweredControl* control = poweredControlOf(owner);
  const MessageObject* m = control != nullptr ? control->getCurrentIncoming() : nullptr;
  // Messages are told apart by address, so one that stays current is started only once. A message
  // without a sender is remembered below but not played.
  if (m != lastMessage && m != nullptr && m->getSender() != nullptr) {
    stopVideo();
    // Set before the checks that can fail, so a bad message is not reported again at the next
    // update.
    lastMessage = m;
    commNumber = -1;
    duration = m->duration;
    if (m->commNumber < 0) {
      Fatal("media_id < 0");
      return;
    }
    present(*m);
  } else {
    lastMessage = m;
    if (m == nullptr) stopVideo();
    // Hides the gauge in the same update in which the video was stopped, whether just above or
    // from outside through stopVideo.
    if (commMovie == nullptr || commMovie->isFinished()) enabled = 0;
  }
  if (commMovie == nullptr) return;
  commMovie->update();
  // The state is read after the movie's own update, so the text goes out in the same call in which
  // playing starts. textShown then holds it to one posting per movie.
  if (commMovie->getState() == MoviePlayer::kStatePlaying && textShown == 0 && commNumber != -1) {
    textShown = 1;
    const String* line = textSection != nullptr ? textSection->getStr(commNumber) : nullptr;
    if (line != nullptr) CPlaqueManager::addMessageString(speaker, *line, duration);
    // The result is dropped; the call is made for its effect on the listening time.
    if (control != nullptr) control->getCurrentComm();
  }
}

void CockpitIncomingComm::draw() {
  // A movie can exist before it plays, and the frame is held back until then so that it does not
  // stand empty.
  if (enabled == 0 || commMovie == nullptr || commMovie->getState() != MoviePlayer::kStatePlaying) return;
  drawQuads();
  commMovie->draw();
}
