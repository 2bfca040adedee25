// A briefing without its screen: the script machine's fixture, the series
// flags held by the series controller (so that a restart's flag copies can
// be seen), a briefing module set up from a builder-made FORM BREF, and
// actors made as the mission's loader makes them. Scripts are written in
// the assembler's text form; the flags of kFlags are the series flags.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "databuild/BrefWriter.h"
#include "engine/engine/Crc.h"
#include "engine/engine/Iff.h"
#include "game/frontend/BriefingActor.h"
#include "game/frontend/BriefingSystem.h"
#include "game/mission/CMcp.h"
#include "game/mission/CProgram.h"
#include "game/mission/ScriptFixture.h"

// Flags read and written through the series controller's list, which a
// briefing's restart replaces.
class SeriesResolver : public TestResolver {
 public:
  int32_t getFlagValue(uint32_t crc) override { return CMcp::getSeriesFlagList()->getValueByName(crc); }
  void setFlagValue(uint32_t crc, int32_t value) override {
    CMcp::getSeriesFlagList()->setFlagByName(crc, value);
  }
};

class BriefingFixture : public ScriptFixture {
 protected:
  static constexpr const char* kFlags =
      "flags\n"
      "  long Done 0\n  long Changed 0\n  long Other 0\n  long Self 0\n  long Nobody 12345\n"
      "  long Two 2\n  long Zero 0\n  long Hundred 100\n  long TwoHundred 200\n  long Minus 0\n"
      "end\n";

  void SetUp() override {
    ScriptFixture::SetUp();
    series = std::make_unique<SeriesResolver>();
    ScriptResolver::install(series.get());
    CFlagList* flags = flagList(kFlags);
    lists.pop_back();  // the series controller owns it
    CMcp::setSeriesFlagList(flags);
  }
  void TearDown() override {
    BriefingSystem::tearDown();
    CMcp::setSeriesFlagList(nullptr);
    ScriptResolver::install(nullptr);
    series.reset();
    ScriptFixture::TearDown();
  }

  void startBriefing(const databuild::BrefSource& source = {}) {
    bytes = databuild::briefingFile(source);
    Iff iff;
    iff.setBuffer(false, bytes.data(), int32_t(bytes.size()));
    BriefingSystem::setUp(iff);
  }
  // Functions the actors run; each name its own.
  void scripts(const std::string& text) { series->seriesCode = code(text); }
  CBriefingObject* actor(const char* name, const Vector& position, const char* functionName = nullptr) {
    auto* made = new (MM_HERE) CBriefingObject();
    made->setName(name);
    made->init(2, position, CBriefingObject::packColour(0, 255, 0));
    if (functionName != nullptr) made->getProgram()->start(series->findFunctionStart(crcString(functionName), "", ""));
    BriefingSystem::addObject(made);
    return made;
  }
  // The first frame fits the scene and runs no step.
  void fit() { BriefingSystem::runFrame(0.0f); }
  void steps(int32_t n) {
    for (int32_t i = 0; i < n; ++i) BriefingSystem::step();
  }
  static int32_t seriesFlag(const char* name) { return CMcp::getSeriesFlagList()->getValueByName(crcString(name)); }
  static void setSeriesFlag(const char* name, int32_t value) {
    CMcp::getSeriesFlagList()->setFlagByName(crcString(name), value);
  }
  static Vector positionOf(const Object* object) {
    Vector position;
    object->getWorld().getPosition(position);
    return position;
  }

  std::unique_ptr<SeriesResolver> series;
  std::vector<uint8_t> bytes;
};
