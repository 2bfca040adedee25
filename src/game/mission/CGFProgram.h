// CGFProgram: the script program of a front-end hotspot or room. On top of
// the core machine it executes the gameflow commands: open the front-end
// screens, change the room, play a movie, leave the rooms, and enable,
// disable or describe its hotspot. It never hands a command to its owner:
// any other word is a fatal report. A screen pushes itself and the program
// goes on at once; a screen that is not part of the program yet is skipped
// (CampaignHooks).
//
// A hotspot (CHotspot) makes its four programs through the factory that
// installHotspotFactory puts in place: each is a GameflowHotspotProgram, the
// hotspot's view of a CGFProgram bound to it. The room loader then starts
// them (CGFProgram::of) and binds them to its mission. Main thread only.
#pragma once

#include <cstdint>

#include "engine/ui/CHotspot.h"
#include "game/mission/CProgram.h"

class CMission;

class CGFProgram : public CProgram {
 public:
  static constexpr CommandWord kHotspotEnable = 0x00559900;
  static constexpr CommandWord kHotspotDisable = 0x81d83600;
  static constexpr CommandWord kHotspotSetDescription = 0xc01d2e04;
  static constexpr CommandWord kLoadRoom = 0x9e033204;
  static constexpr CommandWord kPlayMovie = 0x52969804;
  static constexpr CommandWord kExit = 0xf7910e00;
  static constexpr CommandWord kSaveGame = 0x193ce200;
  static constexpr CommandWord kLoadGame = 0x695c3c00;
  static constexpr CommandWord kHistory = 0xce4e7b00;
  static constexpr CommandWord kRunObjectViewer = 0x32ab5500;
  static constexpr CommandWord kRunKillboard = 0x68573700;
  static constexpr CommandWord kRunTrainingSimulator = 0xb255f800;
  static constexpr CommandWord kExitGame = 0xfe32fe00;
  static constexpr CommandWord kRunStellarMap = 0xf806fc00;

  CGFProgram() = default;

  // The gameflow commands; answers null (the program ended or failed).
  const CommandWord* process(CCodeBlock* block) override;

  void setHotspot(CHotspot* newHotspot) { hotspot = newHotspot; }
  CHotspot* getHotspot() const { return hotspot; }
  // The mission whose room the program belongs to (null: the running one).
  void setMission(CMission* newMission) { mission = newMission; }
  CMission* getMission() const { return mission; }

  // Hotspots make their programs as CGFPrograms from now on (Game::install).
  static void installHotspotFactory();
  // The CGFProgram of a hotspot's program (null for null).
  static CGFProgram* of(HotspotProgram* program);

 private:
  CMission* mission = nullptr;
  CHotspot* hotspot = nullptr;
};

// A hotspot's script as the hotspot sees it: a CGFProgram bound to it.
class GameflowHotspotProgram : public HotspotProgram {
 public:
  explicit GameflowHotspotProgram(CHotspot* hotspot) { program.setHotspot(hotspot); }

  bool holdsCode() const override { return program.hasCode(); }
  void reset() override { program.reset(); }
  bool run() override { return program.run() == nullptr; }

  CGFProgram program;
};
