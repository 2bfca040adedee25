// A comm gauge on a talking player ship: the ship-gauge fixture (cockpit,
// recording rasterizer, "Cockpit" strings, the font "ansi08") plus the comm
// module installed over builder-made data (the "Callsigns" and "Category"
// sections, a times table for comms 0 to 9 of pilots 1 to 3 and of special
// series 1, the pilots' language sections "line 0" to "line 9", the comm
// set "squad0"), the plaque queue, and ships under scripted powered
// controls: the player (pilot 1, squadron 0) and others (pilots 2 and 3;
// pilot 3 in squadron 9, which has no helmet video).
// Sounds go to a recorder (the sound layer has no device here; the speech
// files of the comms the tests hear exist, with no content) and comm
// movies are written with the data builder's movie encoder (no sound: one
// frame shows per update, so a movie of n frames ends after about n
// updates; they read ahead by the frame clock, set to frames of 0.1 s).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ShipGaugeFixture.h"
#include "databuild/CommWriter.h"
#include "databuild/LanguageWriter.h"
#include "databuild/MovieWriter.h"
#include "databuild/PilotWriter.h"
#include "engine/engine/Options.h"
#include "game/flight/Formation.h"
#include "game/flight/PoweredControlFixture.h"
#include "game/frontend/CPlaqueManager.h"
#include "game/frontend/CockpitIncomingComm.h"
#include "game/frontend/CockpitOutgoingComm.h"
#include "game/mission/Comm.h"
#include "game/mission/MessageObject.h"
#include "game/mission/PilotTable.h"
#include "host/Time.h"
#include "platform/win95/Clock.h"
#include "platform/win95/Wind.h"

// What the comm gauges played: "sample type".
inline std::vector<std::string>& playedSounds() {
  static std::vector<std::string> played;
  return played;
}

inline bool recordSound(int32_t sample, FileType type, int32_t, float, float) {
  playedSounds().push_back(std::to_string(sample) + " " + std::to_string(int32_t(type)));
  return true;
}

// A scripted powered control that hears every category without answering.
class QuietListener : public ScriptedControl {
 public:
  void handleComm(MessageObject*) override {}
};

class CommGaugeFixture : public ShipGaugeFixture {
 protected:
  static constexpr int32_t kPilots = 3;
  static constexpr int32_t kLines = 10;

  void SetUp() override {
    ShipGaugeFixture::SetUp();
    savedSpeech = gameOptions.noSpeech;
    playedSounds().clear();
    CockpitIncomingComm::playSound = &recordSound;
    CockpitOutgoingComm::playSound = &recordSound;
    CPlaqueManager::installForTest(640, 480);
    // Movies read ahead by the frame time: frames of 0.1 s on the virtual
    // clock.
    Clock::install(32.0f, 4.0f);
    Wind::setActivityState(Wind::kRunning);
    host::sleepMs(100);
    Clock::update();
    writeSection("callsign", "Callsigns", {"Ace", "Adder", "Anvil"});
    writeSection("category", "Category", {"chatter"});
    databuild::PilotsSource pilots = databuild::numberedPilots(kPilots);
    for (auto& pilot : pilots.pilots) pilot.valueA = 5;
    pilots.pilots[2].squadron = 9;  // no helmet for this one
    pilotBytes = databuild::pilotsFile(pilots);
    Iff file;
    file.setBuffer(false, pilotBytes.data(), int32_t(pilotBytes.size()));
    ASSERT_TRUE(PilotTable::load(file));
    std::vector<std::string> lines;
    for (int32_t n = 0; n < kLines; ++n) lines.push_back("line " + std::to_string(n));
    for (int32_t i = 1; i <= kPilots; ++i) {
      const std::string name = PilotTable::getName(i);
      writeSection("pilots/" + name, name, lines);
    }
    std::vector<std::string> special;
    for (int32_t n = 0; n < kLines; ++n) special.push_back("special " + std::to_string(n));
    writeSection("pilots/srs01", "Srs01", special);
    std::vector<std::pair<int32_t, float>> times;
    for (int32_t voice : {1, 2, 3, 501}) {
      for (int32_t n = 0; n < kLines; ++n) times.emplace_back(databuild::commKey(voice, n), float(n + 1));
    }
    writeFile(databuild::commTimesPath(), databuild::commTimesFile(times));
    // The recordings the gauges look for (the recorder plays nothing).
    for (int32_t key : {20002, 5010002, 10003}) writeFile("audio/speech/" + padded(key) + ".iff", {0});
    Comm::install();
  }
  void TearDown() override {
    ShipGaugeFixture::TearDown();
    Comm::remove();
    PilotTable::free();
    CPlaqueManager::clear();
    CPlaqueManager::remove();
    CockpitIncomingComm::stopVideo();
    CockpitIncomingComm::playSound = &Sound::play;
    CockpitOutgoingComm::playSound = &Sound::play;
    gameOptions.noSpeech = savedSpeech;
    playedSounds().clear();
  }

  void writeSection(const std::string& file, const std::string& section, const std::vector<std::string>& texts) {
    const std::string language = LanguageManager::getLanguage() != nullptr ? LanguageManager::getLanguage() : "English";
    databuild::LanguageSectionSource source;
    source.language = language;
    source.section = section;
    for (const std::string& text : texts) source.strings.push_back({text, 0, 0});
    writeFile("language/" + file + "." + databuild::languageCode(LanguageManager::getLanguage()),
              databuild::languageFile({source}));
  }
  // The comm set "squad0" of the templates, loaded for every talker.
  void writeCommSet(const std::vector<databuild::CommTemplateSource>& templates) {
    writeFile(databuild::commSetPath("squad0"), databuild::commSetFile({templates, false}));
  }
  static databuild::CommTemplateSource comm(int32_t category, int32_t number, int32_t media = 0,
                                            uint32_t filter = Comm::kEveryone) {
    databuild::CommTemplateSource t;
    t.category = category;
    t.comm = number;
    t.media = media;
    t.priority = 300;
    t.filter = filter;
    return t;
  }

  // A ship under a scripted powered control with a pilot and the set.
  Ship* talker(const char* name, int32_t side, Vector position, int32_t pilot) {
    auto* ship = new (MM_HERE) Ship("fighter", nullptr);
    place(ship, name, side, position);
    auto* control = new (MM_HERE) QuietListener;
    ship->setControl(control);
    if (resolver->missionCode == nullptr) missionCode(kIdleScript);
    control->getProgram()->start(function("Idle"));
    control->setPilotIndex(pilot);
    control->commSetId = Comm::loadCommSet("squad0", pilot);
    EXPECT_TRUE(SpaceflightWorld::addObject(ship, SpaceflightWorld::kShips));
    return ship;
  }
  // The player (pilot 1, side 0) with the cockpit over it.
  Ship* talkingPlayer() {
    player = talker("player", 0, {0, 0, 0}, 1);
    CSpaceflight::setPlayerShip(player);
    cockpit = view(new (MM_HERE) Cockpit(player, 2, CStarCamera::kViewListCapacity, nullptr));
    return player;
  }
  static PoweredControl* controlOf(Object* ship) { return static_cast<PoweredControl*>(ship->getControl()); }

  // A movie of the frames (no audio) at the path, as a single file or as
  // the audio and video halves of a pair.
  void writeCommMovie(const std::string& path, int32_t frames) {
    writeFile(path, databuild::writeMovie(movieSpec(frames)));
  }
  void writeCommPair(const std::string& audioPath, const std::string& videoPath, int32_t frames) {
    databuild::MoviePair pair = databuild::writeMoviePair(movieSpec(frames));
    writeFile(audioPath, pair.audio);
    writeFile(videoPath, pair.video);
  }
  static databuild::MovieSpec movieSpec(int32_t frames) {
    databuild::MovieSpec spec;
    spec.frames = databuild::movingShapes(32, 32, frames);
    spec.audio = databuild::movieTone(double(frames) / spec.framesPerSecond);
    return spec;
  }
  static std::string commAudioPath(int32_t number) { return "ifcomms/" + padded(number) + ".xa"; }
  static std::string commMoviePath(int32_t number) { return "ifcomms/" + padded(number) + ".wve"; }
  static std::string commVideoPath(const std::string& name) { return "ifcomms/" + name + ".uv2"; }
  static std::string padded(int32_t number) {
    char text[16];
    std::snprintf(text, sizeof text, "%08d", int(number));
    return text;
  }

  // The queued plaque lines ("[speaker] text\n"), then an empty queue.
  static std::vector<std::string> plaqueLines() {
    std::vector<std::string> texts;
    for (const PlaqueMessage* message = CPlaqueManager::getHead(); message != nullptr; message = message->next)
      texts.push_back(static_cast<const char*>(message->text->getBuffer()));
    CPlaqueManager::clear();
    return texts;
  }
  static std::vector<std::string> takeSounds() {
    std::vector<std::string> sounds = playedSounds();
    playedSounds().clear();
    return sounds;
  }

  std::vector<uint8_t> pilotBytes;
  int32_t savedSpeech = 0;
};
