/*
 * Turns the text keys held by CommandLine into typed global option blocks that other modules read
 * directly. Three independent readers each fill their own blocks, taking every fallback from a
 * freshly built default block, so the initialisers in the header are the single source of
 * defaults. The engine reader also acts on what it finds: it mounts directories and archives in
 * TreeFile while reading. The response file has to be loaded into CommandLine first, because later
 * changes to the store are not picked up until a reader runs again.
 */
#include "engine/engine/Options.h"

#include <cstdio>

#include "engine/engine/CommandLine.h"
#include "platform/win95/TreeFile.h"

// Constant initialisation puts the header defaults in place before any dynamic initialiser runs,
// so code that looks at a block before its reader has run sees defaults such as useDirectSound =
// 1.
constinit PlatformOptions platformOptions{};
constinit EngineOptions engineOptions{};
constinit GameOptions gameOptions{};
constinit HostOptions hostOptions{};
constinit bool preloadMaterials = false;
constinit bool preloadBitmaps = false;

namespace {

// Numbered mount keys run from searchDirectory-20 to searchDirectory19; the
// number is the mount's priority.
constexpr int32_t kFirstNumberedMount = -20;
constexpr int32_t kLastNumberedMount = 19;

// Goes through bool so that the byte stored is exactly 0 or 1, whichever nonzero default was
// passed in.
uint8_t readFlag(const char* key, uint8_t defaultValue) {
  return CommandLine::getBool(key, defaultValue != 0) ? 1 : 0;
}

}  // namespace

void readPlatformOptions() {
  // Falls back on a constant block rather than on the current values, so a second call resets a
  // field whose key is missing instead of keeping what was there.
  constexpr PlatformOptions kDefaults{};
  PlatformOptions& o = platformOptions;
  // Fields are assigned by name, so the order of these lines is free and differs from the fixed
  // order in the struct.
  o.noExceptionHandling = readFlag("noExceptionHandling", kDefaults.noExceptionHandling);
  o.normalPriority = readFlag("normalPriority", kDefaults.normalPriority);
  o.windowed = readFlag("windowed", kDefaults.windowed);
  o.backBufferNotInVRAM = readFlag("backBufferNotInVRAM", kDefaults.backBufferNotInVRAM);
  o.blit = readFlag("blit", kDefaults.blit);
  o.anyWindowSize = readFlag("anyWindowSize", kDefaults.anyWindowSize);
  o.paletteImmutable = readFlag("paletteImmutable", kDefaults.paletteImmutable);
  o.mouseNonExclusive = readFlag("mouseNonExclusive", kDefaults.mouseNonExclusive);
  // On by default: a missing key gives 1, and only an explicit false value turns it off.
  o.useDirectSound = readFlag("useDirectSound", kDefaults.useDirectSound);
  o.allowMenu = readFlag("allowMenu", kDefaults.allowMenu);
  o.useDirectSound3D = readFlag("useDirectSound3D", kDefaults.useDirectSound3D);
  o.useSound3Part = readFlag("useSound3Part", kDefaults.useSound3Part);
  o.useStreamer = readFlag("useStreamer", kDefaults.useStreamer);
  o.runInBackground = readFlag("runInBackground", kDefaults.runInBackground);
  o.allowReboot = readFlag("allowReboot", kDefaults.allowReboot);
  o.floatingPointExceptions = CommandLine::getInt("floatingPointExceptions", kDefaults.floatingPointExceptions);
  o.directDrawDevice = CommandLine::getInt("directDrawDevice", kDefaults.directDrawDevice);
  o.specifiedBackBuffers = CommandLine::getInt("specifiedBackBuffers", kDefaults.specifiedBackBuffers);
  // A missing key and an explicit 0 differ here: the first gives 2, the second stores 0, which
  // selects the registry's choice.
  o.rasterMajor = CommandLine::getInt("rasterMajor", kDefaults.rasterMajor);
  o.rasterMinor = CommandLine::getInt("rasterMinor", kDefaults.rasterMinor);
  // A 0 is stored as it is for the three screen fields; the sizes it stands for are not filled in
  // here, so users of the block must handle 0 themselves.
  o.screenWidth = CommandLine::getInt("screenWidth", kDefaults.screenWidth);
  o.screenHeight = CommandLine::getInt("screenHeight", kDefaults.screenHeight);
  o.screenDepth = CommandLine::getInt("screenDepth", kDefaults.screenDepth);
  o.noMemoryManagerTracking = readFlag("noMemoryManagerTracking", kDefaults.noMemoryManagerTracking);
  o.noMemoryManagerGuards = readFlag("noMemoryManagerGuards", kDefaults.noMemoryManagerGuards);
  o.noMemoryManagerInitializeFill =
      readFlag("noMemoryManagerInitializeFill", kDefaults.noMemoryManagerInitializeFill);
  o.noMemoryManagerFreeFill = readFlag("noMemoryManagerFreeFill", kDefaults.noMemoryManagerFreeFill);

  constexpr HostOptions kHostDefaults{};
  // The one host field whose key is not spelled like the field.
  hostOptions.backend = CommandLine::getString("hostBackend", kHostDefaults.backend);
  hostOptions.headlessFrames = CommandLine::getInt("headlessFrames", kHostDefaults.headlessFrames);
  hostOptions.headlessScript = CommandLine::getString("headlessScript", kHostDefaults.headlessScript);
  hostOptions.textureMemoryKb = CommandLine::getInt("textureMemoryKb", kHostDefaults.textureMemoryKb);
}

void readEngineOptions() {
  constexpr EngineOptions kDefaults{};
  EngineOptions& o = engineOptions;

  // Repeated plain entries: the first searched first, each later one a step
  // lower.
  o.searchDirectoryCount = 0;
  // The count serves as occurrence index, priority and final total, so it may only advance after
  // the mount. Three entries get priorities 0, -1 and -2 and leave the count at 3; the fourth
  // lookup returns null and ends the loop.
  while (const char* directory = CommandLine::getString("searchDirectory", nullptr, o.searchDirectoryCount)) {
    TreeFile::addSearchDirectory(directory, -o.searchDirectoryCount);
    ++o.searchDirectoryCount;
  }

  // Both ends are included, giving 40 priorities with two possible keys each. A missing number is
  // skipped, so gaps in the numbering are fine. Plain entries share this scale: the second one has
  // the same priority as searchDirectory-1.
  for (int32_t priority = kFirstNumberedMount; priority <= kLastNumberedMount; ++priority) {
    // The longest key, "searchDirectory-20", takes 18 characters and a terminator. The buffer is
    // reused for the archive key once the directory lookup is done.
    char key[32];
    std::snprintf(key, sizeof key, "searchDirectory%d", static_cast<int>(priority));
    if (const char* directory = CommandLine::getString(key, nullptr)) TreeFile::addSearchDirectory(directory, priority);
    std::snprintf(key, sizeof key, "searchTree%d", static_cast<int>(priority));
    if (const char* archive = CommandLine::getString(key, nullptr)) TreeFile::addArchive(archive, priority);
  }

  // Overwrites the switch outright, so this must not run while a caller has changed it temporarily
  // around a load.
  preloadMaterials = CommandLine::getBool("preloadMaterials", false);
  preloadBitmaps = CommandLine::getBool("preloadBitmaps", false);
  o.debugTexture = CommandLine::getInt("debugTexture", kDefaults.debugTexture);
  o.language = CommandLine::getString("language", kDefaults.language);
  o.languageFile = CommandLine::getString("languageFile", kDefaults.languageFile);
  o.languageSection = CommandLine::getString("languageSection", kDefaults.languageSection);
}

void readGameOptions() {
  constexpr GameOptions kDefaults{};
  GameOptions& o = gameOptions;
  o.mission = CommandLine::getString("mission", kDefaults.mission);
  // The mission text alone cannot show whether the key was present, since its default is a real
  // name. A second lookup with a null default can: without the key the result is "demo.mis" and 0,
  // with the key set to demo.mis it is the same text and 1.
  o.missionGiven = CommandLine::getString("mission", nullptr) != nullptr ? 1 : 0;
  o.missionIndex = CommandLine::getInt("missionIndex", kDefaults.missionIndex);
  o.seriesMain = CommandLine::getString("seriesMain", kDefaults.seriesMain);
  o.dorvaneMission = CommandLine::getString("dorvaneMission", kDefaults.dorvaneMission);
  o.playerShip = CommandLine::getString("playerShip", kDefaults.playerShip);
  o.cockpit = CommandLine::getString("cockpit", kDefaults.cockpit);
  o.texturedSpaceBackground = CommandLine::getString("texturedSpaceBackground", kDefaults.texturedSpaceBackground);
  // Unlike the platform flags, these switches keep the integer that was read and are not reduced
  // to 0 or 1.
  o.hideCameraNames = CommandLine::getInt("hideCameraNames", kDefaults.hideCameraNames);
  o.constantModelUpdate = CommandLine::getInt("constantModelUpdate", kDefaults.constantModelUpdate);
  o.noMusic = CommandLine::getInt("noMusic", kDefaults.noMusic);
  o.noSpeech = CommandLine::getInt("noSpeech", kDefaults.noSpeech);
  o.noPlayMovies = CommandLine::getInt("noPlayMovies", kDefaults.noPlayMovies);
  o.showFrameRate = CommandLine::getInt("showFrameRate", kDefaults.showFrameRate);
  o.showVersion = CommandLine::getInt("showVersion", kDefaults.showVersion);
  o.forceCd = CommandLine::getInt("forceCd", kDefaults.forceCd);
  o.fogR = CommandLine::getInt("fogR", kDefaults.fogR);
  o.fogG = CommandLine::getInt("fogG", kDefaults.fogG);
  o.fogB = CommandLine::getInt("fogB", kDefaults.fogB);
  o.fogDensity = CommandLine::getFloat("fogDensity", kDefaults.fogDensity);
  o.gamma = CommandLine::getFloat("gamma", kDefaults.gamma);

  o.series = CommandLine::getString("series", kDefaults.series);
  o.firstMenu = CommandLine::getString("firstMenu", kDefaults.firstMenu);
  o.playerAppear = CommandLine::getString("playerAppear", kDefaults.playerAppear);
  o.cdDirectory = CommandLine::getString("cdDirectory", kDefaults.cdDirectory);
  o.installDirectory = CommandLine::getString("installDirectory", kDefaults.installDirectory);
  o.viewMesh = CommandLine::getString("viewMesh", kDefaults.viewMesh);
  o.viewBitmap = CommandLine::getString("viewBitmap", kDefaults.viewBitmap);
  o.multiplayerName = CommandLine::getString("multiplayerName", kDefaults.multiplayerName);
  o.networkServer = CommandLine::getString("networkServer", kDefaults.networkServer);
  o.testMenu = CommandLine::getString("testMenu", kDefaults.testMenu);
  o.movieTest = CommandLine::getString("movieTest", kDefaults.movieTest);
  o.noShowMenu = CommandLine::getInt("noShowMenu", kDefaults.noShowMenu);
  o.movieInfo = CommandLine::getInt("movieInfo", kDefaults.movieInfo);
  o.networkPlay = CommandLine::getInt("networkPlay", kDefaults.networkPlay);
  o.showShipId = CommandLine::getInt("showShipId", kDefaults.showShipId);
  o.planetoid = CommandLine::getInt("planetoid", kDefaults.planetoid);
  o.planetoidSize = CommandLine::getInt("planetoidSize", kDefaults.planetoidSize);
  // Defaults to 1, and is a separate key from the texturedSpaceBackground text above.
  o.texturedSpace = CommandLine::getInt("texturedSpace", kDefaults.texturedSpace);
  o.testPage = CommandLine::getString("testPage", kDefaults.testPage);
}
