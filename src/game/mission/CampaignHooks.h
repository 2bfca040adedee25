// CampaignHooks: what the series controller, the missions and the gameflow
// commands ask of screens and modules that are not part of the program yet.
// Each is a named hook that the module installs when it joins (usually from
// Game::install); until then the call does nothing but say so in a debug
// message (a screen that cannot be made is skipped, as when its memory could
// not be had), or answers the neutral value given below.
//
// Screens (CampaignHooks::open):
//   kMovie             the movie screen MoviePlaceholder (argument: movie)
//   kSaveGame          SaveGameMenu        kLoadGame   LoadGameMenu
//   kHistory           HistoryScreen       kObjectViewer  ObjectViewer
//   kKillBoard         KillBoard           kSimulator  SimulatorMenu
//   kExitMenu          ExitMenu            kStellarMap StellarMapPlaceholder
//   kObjectivesViewer  the objectives viewer (the debriefing state)
//   kTakeoffSequence   the takeoff sequence (argument: the base ship number)
//
// Services (CampaignHooks::services()): the death-movie queue, sound-effect
// preloading, the pilot table and the mission statistics.
//
// Main thread only.
#pragma once

#include <cstdint>

namespace CampaignHooks {

enum Screen : int32_t {
  kMovie,
  kSaveGame,
  kLoadGame,
  kHistory,
  kObjectViewer,
  kKillBoard,
  kSimulator,
  kExitMenu,
  kStellarMap,
  kObjectivesViewer,
  kTakeoffSequence,
  kEscapeMenu,  // EscapeMenu (argument: 1 over a flight, 0 over the rooms)
  kScreenCount,
};

// Makes the screen, which pushes itself; the argument is the screen's number
// (the movie, the ship), 0 where there is none.
using Opener = void (*)(int32_t argument);
void setOpener(Screen screen, Opener opener);
// False (after a debug message) when the screen's module has not installed
// its opener.
bool open(Screen screen, int32_t argument);
const char* screenName(Screen screen);

struct Services {
  void (*deathMovieQueueAdd)(int32_t movie) = nullptr;      // DeathMovieQueue
  void (*deathMovieQueueClear)() = nullptr;
  void (*preloadSoundEffect)(int32_t sample) = nullptr;     // Sample::preload (FT_SOUNDFX)
  void (*loadPilots)() = nullptr;                           // the pilot table "pilots"
  void (*freePilots)() = nullptr;
  void (*resetStatistics)() = nullptr;                      // StatisticsTracker
  void (*startMissionStatistics)(const char* missionFile) = nullptr;
  void (*endMissionStatistics)() = nullptr;
  // 0 undecided, 1 failure, 2 success; null answers 0.
  int32_t (*missionResult)() = nullptr;
};
// The installed services; fields are filled one by one as modules join.
Services& services();
// Back to no screens and no services (tests).
void reset();

}  // namespace CampaignHooks
