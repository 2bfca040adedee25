#include "game/Game.h"

#include <cstdio>

#include "engine/engine/ExitChain.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Options.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/GL.h"
#include "engine/ui/Font.h"
#include "engine/ui/IoWinManager.h"
#include "engine/ui/LanguageManager.h"
#include "game/frontend/CPlaqueManager.h"
#include "game/frontend/SplashScreen.h"
#include "game/frontend/TestPages.h"
#include "platform/win95/Clock.h"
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
  // DeathMovieQueue::install();           the death-movie queue
  CPlaqueManager::install();
  // MoviePlaceholder::install();          the movie screen's installed flag
  // Ship::loadTypeTable();                the ship type table
  // AIPriorityList::installPool();        "PElementStruct MBM"
  // QuadAppearance::installPool();        the quad-appearance pool
  // Bullet::install();                    the bullet types
  // Missile::install();                   the missile types
  // ExplodingObject::install();           the explosion types
  // ParticleSystem::installPool();        the particle pool
  // CViewerObjectManager::load();         the viewer-object list
}

void removeGameModules() {
  // Streamer::stop();                     the music
  // Sample::releaseAll();                 every sample
  // DeathMovieQueue::remove();            the death-movie queue
  CPlaqueManager::remove();
  // MoviePlaceholder::remove();           the movie screen's installed flag
  // Ship::freeTypeTable();                the ship type table
  // AIPriorityList::removePool();         "PElementStruct MBM"
  // Bullet::remove();                     the bullet types
  // Missile::remove();                    the missile types
  // ExplodingObject::remove();            the explosion types
  // ParticleSystem::removePool();         the particle pool
  // CViewerObjectManager::free();         the viewer-object list
  // QuadAppearance::removePool();         the quad-appearance pool
}

// The start-up windows; each pushes itself, so the last one made is on top
// and the splash screens show 01 to 05 before the series controller runs.
void pushStartWindows() {
  new (MM_HERE) SplashScreen("splash07", false);
  new (MM_HERE) SplashScreen("splash06", true);
  // (new (MM_HERE) CMcp(nullptr, 1))->pushMission("demo.mis", 1); CMission::clearTakeoffRequest();  joins here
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
  Wind::setActivityState(Wind::kRunning);
  Wind::clearQuit();
}

void Game::run() {
  install();
  mainLoop();
}

void Game::install() {
  DebugMessage("%s %s\n", kTitle, kVersion);
  // CChangeCD::install();  the change-disc screen has nothing to set up
  subtitleFontName = kSubtitleFont;

  TreeFile::setDiscDirectory(kGameDirectory);
  TreeFile::setInstallDirectory(kGameDirectory);
  TreeFile::addSearchDirectory(kGameDirectory, kDirectoryPriority);
  for (const char* archive : kArchives) TreeFile::addArchive(archive, kArchivePriority);
  TreeFile::setMountedDisc(gameOptions.forceCd);

  // Options::load(); Options::apply();  the player settings "options.ops"
  sendDisplayControls();

  installGameModules();
  pushStartWindows();
  // A page of ours asked for by the response file shows first.
  if (gameOptions.testPage != nullptr && gameOptions.testPage[0] != '\0') TestPages::open(gameOptions.testPage);
  // Streamer::load("06"); Streamer::setStartTrack(0);  the music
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

const char* Game::getSubtitleFontName() {
  return subtitleFontName;
}
