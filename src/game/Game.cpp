#include "game/Game.h"

#include <cstdio>

#include "engine/engine/CommandLine.h"
#include "engine/engine/ExitChain.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Options.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/Appearance.h"
#include "engine/graphics/AppearanceInstance.h"
#include "engine/graphics/GL.h"
#include "engine/graphics/LensFlare.h"
#include "engine/graphics/ParticleSystem.h"
#include "engine/graphics/QuadAppear.h"
#include "engine/ui/Font.h"
#include "engine/ui/IoWinManager.h"
#include "engine/ui/LanguageManager.h"
#include "engine/ui/MenuElement.h"
#include "engine/ui/SpaceflightMenu.h"
#include "game/frontend/CChangeCD.h"
#include "game/frontend/CPlaqueManager.h"
#include "game/frontend/DeathMovieQueue.h"
#include "game/frontend/FlightMenuHooks.h"
#include "game/frontend/DeveloperScreens.h"
#include "game/frontend/MenuInit.h"
#include "game/frontend/MenuMain.h"
#include "game/frontend/Credits.h"
#include "game/frontend/OptionsScreen.h"
#include "game/frontend/MoviePlaceholder.h"
#include "game/frontend/Options.h"
#include "game/frontend/SplashScreen.h"
#include "game/frontend/CViewerObjectManager.h"
#include "game/frontend/KillBoard.h"
#include "game/frontend/ObjectViewer.h"
#include "game/frontend/SimulatorMenu.h"
#include "game/frontend/EscapeMenu.h"
#include "game/frontend/ExitMenu.h"
#include "game/frontend/ObjectivesViewer.h"
#include "game/frontend/StellarMapPlaceholder.h"
#include "game/frontend/LoadGameMenu.h"
#include "game/frontend/SaveGameMenu.h"
#include "game/flight/AIPriorityList.h"
#include "game/flight/Bullet.h"
#include "game/flight/CCollisionManager.h"
#include "game/flight/CapitalShip.h"
#include "game/flight/ExplodingObject.h"
#include "game/flight/FighterControl.h"
#include "game/flight/FormationManager.h"
#include "game/flight/HardpointList.h"
#include "game/flight/Maneuver.h"
#include "game/flight/Missile.h"
#include "game/flight/MissileCameraSequence.h"
#include "game/flight/Ship.h"
#include "game/flight/ShipHooks.h"
#include "game/flight/TakeoffSequence.h"
#include "game/flight/TrailObject.h"
#include "game/frontend/TestPages.h"
#include "game/mission/CGFProgram.h"
#include "game/mission/CMcp.h"
#include "game/mission/CMission.h"
#include "game/mission/CProgram.h"
#include "game/mission/StatisticsTracker.h"
#include "platform/win95/Clock.h"
#include "platform/win95/MoviePlayer.h"
#include "platform/win95/MovieWindow.h"
#include "platform/win95/Sample.h"
#include "platform/win95/Sound.h"
#include "platform/win95/Streamer.h"
#include "engine/engine/FileName.h"
#include "platform/win95/TreeFile.h"
#include "platform/win95/Wind.h"

namespace {

// Where the game finds its data: the working directory stands for both the
// disc and the installation, and is searched before the archives.
constexpr const char* kGameDirectory = ".";
constexpr int32_t kDirectoryPriority = 1;
constexpr int32_t kArchivePriority = 0;
constexpr const char* kArchives[] = {"data.tre", "speech.tre"};
constexpr const char* kMusic = "06";
constexpr int32_t kMusicStartTrack = 0;

// The two lines of white text over every screen.
constexpr const char* kOverlayFont = "terminal";
constexpr int32_t kOverlayX = 16;
constexpr int32_t kFrameRateY = 16;
constexpr int32_t kVersionY = 32;
constexpr int32_t kOverlaySpaceAdvance = 8;

constinit const char* subtitleFontName = nullptr;

// The game modules of the flight simulation, the mission system and the
// cockpit and front end, in the order the game brings them up and takes them
// down. A module that is not part of the program yet keeps its place as a
// comment, so that it joins exactly here.
void installGameModules() {
  DeathMovieQueue::install();
  CPlaqueManager::install();
  FlightMenuHooks::install();
  MoviePlaceholder::install();
  Ship::loadTypeTable();
  ShipHooks::installGame();
  ManeuverFactory::install();
  FighterControl::install();
  AIPriorityList::install();
  CQuadAppear::installPool();
  Bullet::install();
  Missile::install();
  MissileCameraSequence::install();
  TakeoffSequence::install();
  CapitalShip::install();
  ExplodingObject::install();
  Particle::installPool();
  CViewerObjectManager::load();
  // The series controller loads the pilot table through these.
  StatisticsTracker::installHooks();
}

void removeGameModules() {
  Streamer::stop();
  // The music's thread may still be loading: what it reads goes next.
  Streamer::finishRequests();
  Sample::releaseAll();
  DeathMovieQueue::remove();
  CPlaqueManager::remove();
  FlightMenuHooks::remove();
  MoviePlaceholder::remove();
  FighterControl::remove();
  ManeuverFactory::remove();
  Ship::freeTypeTable();
  AIPriorityList::remove();
  Bullet::remove();
  TakeoffSequence::remove();
  MissileCameraSequence::remove();
  Missile::remove();
  CapitalShip::remove();
  ExplodingObject::uninstall();
  Particle::removePool();
  CViewerObjectManager::free();
  CQuadAppear::removePool();
  StatisticsTracker::removeHooks();
}

bool startsAtMainMenu() {
  const bool named = CommandLine::getString("series", nullptr) != nullptr || gameOptions.missionGiven ||
                     (gameOptions.testPage != nullptr && gameOptions.testPage[0] != '\0');
  return !named;
}

// The start-up windows; each pushes itself, so the last one made is on top
// and the splash screens show 01 to 05 before the series controller runs.
void pushStartWindows() {
  new (MM_HERE) SplashScreen("splash07", false);
  new (MM_HERE) SplashScreen("splash06", true);
  // The series controller on the series the options name; a start mission
  // is shown first only when the response file names one. A start that
  // names neither (nor a test page) opens the main menu.
  if (startsAtMainMenu()) {
    new (MM_HERE) MenuInit;
  } else {
    new (MM_HERE) CMcp(gameOptions.series, true);
    if (gameOptions.missionGiven) CMcp::pushMission(gameOptions.mission, true);
    CMission::clearTakeoffRequest();
  }
  for (const char* name : {"splash05", "splash04", "splash03", "splash02", "splash01"})
    new (MM_HERE) SplashScreen(name, false);
}

// The rasterizer's options from the game options; nothing is sent for a zero.
void sendDisplayControls() {
  GL* gl = GL::current();
  if (!gl) return;
  if (gameOptions.fogDensity != 0.0f) {
    GLFogControl fog;
    fog.on = 1;
    fog.density = gameOptions.fogDensity;
    fog.r = gameOptions.fogR;
    fog.g = gameOptions.fogG;
    fog.b = gameOptions.fogB;
    gl->control(GL_CONTROL_FOG, &fog);
  }
  if (gameOptions.gamma != 0.0f) {
    float gamma = gameOptions.gamma;
    gl->control(GL_CONTROL_GAMMA, &gamma);
  }
}

// A sound effect played once, centred, at full volume (the effects volume
// scales it).
void playSoundEffect(int32_t sample, int32_t fileType) {
  Sound::play(sample, static_cast<FileType>(fileType), 0, Sound::kFullVolume, 0.0f);
}

void drawOverlayLine(const char* text, int32_t y) {
  Font* font = LanguageManager::getFont(kOverlayFont, 255, 255, 255);
  font->setProportional(false);
  font->setSpaceAdvance(kOverlaySpaceAdvance);
  font->putStrAt(text, kOverlayX, y);
}

}  // namespace

void Game::init() {
  ExitChain::add("Game::remove", Game::remove, false);
  readGameOptions();
  FileName::registerTypes(fileTypeTable, kFileTypeCount);
  // Appearances build through the game, and their hardpoint lists are the
  // flight code's.
  Appearance::setCreateHook(Game::createAppearance);
  HardpointList::installHooks();
  // Instances marked as optional effects follow the player's switch.
  AppearanceInstance::setEffectSwitch(&Options::applied.varTexturedSpace);
  // Menu children build through the game; the plaque holds its lines while
  // an in-flight menu is open.
  MenuElement::setCreateHook(Game::createMenuElement);
  CPlaqueManager::setOpenMenuCount(SpaceflightMenu::openMenuCountAddress());
  // The sound layer plays the plaque's and the scripts' sound effects and
  // takes the effects volume of the settings.
  CPlaqueManager::setSoundStarter(playSoundEffect);
  CProgram::setSoundEffectPlayer(playSoundEffect);
  Options::setSoundVolumeHook(Sound::setGlobalVolume);
  Options::setMusicVolumeHook(Streamer::setVolume);
  Options::setMovieHook(MoviePlayer::setSettings);
  Options::setLensFlareHook(LensFlare::setEnabled);
  // The flight core makes its effects and debug marks through the effect code.
  TrailObject::installHooks();
  // Every flight world installs and runs the collision pass through its hooks.
  CCollisionManager::installHooks();
  FormationManager::installHooks();
  Wind::setActivityState(Wind::kRunning);
  Wind::clearQuit();
}

void Game::run() {
  install();
  mainLoop();
}

void Game::install() {
  DebugMessage("%s %s\n", kTitle, kVersion);
  CChangeCD::install();
  subtitleFontName = kSubtitleFont;
  MovieWindow::setSubtitleFontName(kSubtitleFont);

  TreeFile::setDiscDirectory(kGameDirectory);
  TreeFile::setInstallDirectory(kGameDirectory);
  TreeFile::addSearchDirectory(kGameDirectory, kDirectoryPriority);
  for (const char* archive : kArchives) TreeFile::addArchive(archive, kArchivePriority);
  TreeFile::setMountedDisc(gameOptions.forceCd);

  Options::load();
  Options::apply();
  // Hotspots run the gameflow commands.
  CGFProgram::installHotspotFactory();
  sendDisplayControls();

  installGameModules();
  // Escape and Alt+X open the game menu and the quit question.
  EscapeMenu::install();
  ExitMenu::install();
  // The save, load and history screens that missions and rooms open.
  SaveGameMenu::install();
  LoadGameMenu::install();
  // The stellar map and the debriefing that rooms and missions open.
  StellarMapPlaceholder::install();
  ObjectivesViewer::install();
  // The kill board, the simulator and the object viewer that rooms open.
  KillBoard::install();
  SimulatorMenu::install();
  ObjectViewer::install();
  // The main menu's options and credits items.
  MenuMain::openOptions = [] { OptionsScreen::openTab(OptionsScreen::kAudioTab); };
  MenuMain::openCredits = &LosingEndgameCredits::open;
  pushStartWindows();
  // The debug menu's developer screens; "viewBitmap" and "viewMesh" open
  // their viewers over the start windows.
  DeveloperScreens::install();
  // A page of ours asked for by the response file shows first.
  if (gameOptions.testPage != nullptr && gameOptions.testPage[0] != '\0') TestPages::open(gameOptions.testPage);
  // The music: loaded and its start piece chosen; the flight screen plays
  // it (until it does, the debug menu's "Play Music").
  Streamer::load(kMusic);
  Streamer::setStartTrack(kMusicStartTrack);
}

void Game::mainLoop() {
  while (!Wind::quitFlag()) {
    Clock::update();
    if (!Wind::processMessages()) break;
    beginFrame();

    IoWinManager::preUpdate();
    IoWinManager::dispatchEvents();
    if (!IoWinManager::update()) {
      Wind::requestQuit();
      break;
    }

    GL::lock();
    IoWinManager::draw();
    if (gameOptions.showFrameRate) {
      char text[64];
      std::snprintf(text, sizeof text, "%4.2f %4.2f", static_cast<double>(Clock::frameRate()),
                    static_cast<double>(Clock::unthrottledRate()));
      drawOverlayLine(text, kFrameRateY);
    }
    if (gameOptions.showVersion) drawOverlayLine(kVersion, kVersionY);
    CPlaqueManager::update();
    GL::unlock();

    Clock::endFrame();
  }
}

void Game::remove() {
  removeGameModules();
  TreeFile::releaseDiscs();
}

void Game::beginFrame() {
  if (GL* gl = GL::current()) gl->update();
}

void Game::resize(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}

void Game::requestQuit() {
  Wind::requestQuit();
}

Appearance* Game::createAppearance(const char* name, Iff& iff, float scale) {
  return Appearance::create(name, iff, scale);
}

MenuElement* Game::createMenuElement(MenuElement* parent, int32_t width, int32_t height, Iff* iff) {
  return MenuElement::create(parent, width, height, iff);
}

const char* Game::getSubtitleFontName() {
  return subtitleFontName;
}
