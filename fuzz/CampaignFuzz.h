// What the campaign's fuzz targets share: the series controller's lookups
// as the script resolver (as a running controller installs them), and a few
// runs of a program with its owner's commands counting as done.
#pragma once

#include "game/mission/CMcp.h"
#include "game/mission/CProgram.h"
#include "game/mission/ScriptResolver.h"

class CampaignFuzzResolver : public ScriptResolver {
 public:
  int32_t getFlagValue(uint32_t crc) override { return CMcp::getFlagValue(crc); }
  void setFlagValue(uint32_t crc, int32_t value) override { CMcp::setFlagValue(crc, value); }
  uint32_t* findFunctionStart(uint32_t crc, const char* functionText, const char* objectText) override {
    return CMcp::findFunctionStart(crc, functionText, objectText);
  }
  const char* crcToName(uint32_t crc) override { return CMcp::crcToName(crc); }
};

inline void runFewTimes(CProgram* program) {
  for (int i = 0; program != nullptr && i < 6 && !program->hasFailed(); ++i) {
    if (program->run() == nullptr) break;
  }
}
