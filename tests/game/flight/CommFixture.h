// A flight test of comms: the powered-control fixture plus the comm module
// installed over builder-made data (the "Callsigns" and "Category"
// sections, a times table, the pilots' language sections, comm sets), and
// ships under controls that record every comm they hear or drop.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "databuild/CommWriter.h"
#include "databuild/LanguageWriter.h"
#include "databuild/PilotWriter.h"
#include "engine/ui/LanguageManager.h"
#include "game/flight/PoweredControlFixture.h"
#include "game/mission/Comm.h"
#include "game/mission/CommOList.h"
#include "game/mission/MessageObject.h"

// A scripted control that answers every category by noting it.
class ListeningControl : public ScriptedControl {
 public:
  void handleComm(MessageObject* message) override { heard.emplace_back(message->category, message->commNumber); }
  std::vector<std::pair<int32_t, int32_t>> heard;  // category, comm number
};

class CommFixture : public PoweredControlFixture {
 protected:
  static constexpr int32_t kPilots = 3;

  void SetUp() override {
    PoweredControlFixture::SetUp();
    LanguageManager::install();
    writeSection("callsign", "Callsigns", {"Ace", "Adder", "Anvil"});
    writeSection("category", "Category", {"chatter"});
    databuild::PilotsSource pilots = databuild::numberedPilots(kPilots);
    // Chatty pilots: no chatter is cancelled by chance.
    for (auto& pilot : pilots.pilots) pilot.valueA = 5;
    loadPilots(pilots);
    for (int32_t i = 1; i <= kPilots; ++i) {
      const std::string name = PilotTable::getName(i);
      writeSection("pilots/" + name, name, {"line 0", "line 1", "line 2"});
    }
  }
  void TearDown() override {
    // The controls delete their messages before the pools go.
    SpaceflightWorld::remove();
    Comm::remove();
    PoweredControlFixture::TearDown();
  }

  void writeSection(const std::string& file, const std::string& section, const std::vector<std::string>& texts) {
    databuild::LanguageSectionSource source;
    source.language = "English";
    source.section = section;
    for (const std::string& text : texts) source.strings.push_back({text});
    writeFile("language/" + file + ".eng", databuild::languageFile({source}));
  }
  void writeTimes(const std::vector<std::pair<int32_t, float>>& times) {
    writeFile(databuild::commTimesPath(), databuild::commTimesFile(times));
  }
  void writeCommSet(const std::string& name, const std::vector<databuild::CommTemplateSource>& templates) {
    writeFile(databuild::commSetPath(name), databuild::commSetFile({templates, false}));
  }
  // Times for comms 0 to 9 of every pilot and of special series 1: pilot p's
  // comm n lasts (n + 1) seconds (+ 0.1 at load).
  void writeStandardTimes() {
    std::vector<std::pair<int32_t, float>> times;
    for (int32_t voice : {1, 2, 3, 501}) {
      for (int32_t n = 0; n < 10; ++n) times.emplace_back(databuild::commKey(voice, n), float(n + 1));
    }
    writeTimes(times);
  }
  static databuild::CommTemplateSource chatter(int32_t category, int32_t comm, uint32_t priority = 1,
                                               uint32_t filter = Comm::kEveryone) {
    databuild::CommTemplateSource t;
    t.category = category;
    t.comm = comm;
    t.priority = priority;
    t.filter = filter;
    return t;
  }

  // A ship under a listening control, in world list 0, on a side.
  Ship* talker(const char* name, int32_t side, Vector position, int32_t pilot = 1) {
    const std::string file = "talker" + std::to_string(files++);
    writeShip(file, fighterSource());
    auto* ship = new (MM_HERE) Ship(file.c_str(), nullptr);
    place(ship, name, side, position);
    auto* listener = new (MM_HERE) ListeningControl;
    ship->setControl(listener);
    if (resolver->missionCode == nullptr) missionCode(kIdleScript);
    listener->getProgram()->start(function("Idle"));
    listener->setPilotIndex(pilot);
    EXPECT_TRUE(SpaceflightWorld::addObject(ship, SpaceflightWorld::kShips));
    return ship;
  }
  static ListeningControl* listenerOf(Object* ship) { return static_cast<ListeningControl*>(ship->getControl()); }

  static std::vector<Object*> chainOf(CommOList* chain) {
    std::vector<Object*> out;
    for (CommOList* node = chain; node != nullptr; node = node->next) out.push_back(node->recipient);
    CommOList::freeChain(chain);
    return out;
  }
};
