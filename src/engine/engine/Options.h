// The start-up options: three readers copy the response-file keys they know
// (CommandLine) into option blocks, once, before the modules that use them
// install. A key that is missing, or a response file that was never given,
// leaves the default.
//
// PlatformOptions and EngineOptions are handed to the rasterizer plug-in by
// address (service block slots 8 and 7), so their layouts are fixed: fields
// in this order with natural alignment, never reordered or extended.
// HostOptions holds this port's own choices of backend and lives apart.
//
// Texts point into the option store (CommandLine) and stay valid until the
// exit chain removes it; a "none" default is null, an "empty" one "".
// Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

struct PlatformOptions {
  uint8_t noExceptionHandling = 0;
  uint8_t windowed = 0;
  uint8_t anyWindowSize = 0;
  uint8_t blit = 0;
  uint8_t normalPriority = 0;
  uint8_t backBufferNotInVRAM = 0;
  int32_t screenWidth = 0;   // 0 means 640
  int32_t screenHeight = 0;  // 0 means 480
  int32_t screenDepth = 0;   // bytes per pixel; 0 means 2
  int32_t rasterMajor = 2;   // plug-in number; 0: take it from the registry
  int32_t rasterMinor = 0;   // the plug-in's option word
  uint8_t paletteImmutable = 0;
  int32_t directDrawDevice = 0;
  int32_t specifiedBackBuffers = 0;
  uint8_t mouseNonExclusive = 0;
  int32_t floatingPointExceptions = 0;
  uint8_t useDirectSound = 1;
  uint8_t allowMenu = 0;
  uint8_t useDirectSound3D = 1;
  uint8_t useSound3Part = 1;
  uint8_t useStreamer = 1;
  uint8_t runInBackground = 0;
  uint8_t allowReboot = 0;  // read by the plug-in
  uint8_t noMemoryManagerTracking = 0;
  uint8_t noMemoryManagerGuards = 0;
  uint8_t noMemoryManagerInitializeFill = 0;
  uint8_t noMemoryManagerFreeFill = 0;
};
static_assert(sizeof(PlatformOptions) == 60);
static_assert(offsetof(PlatformOptions, screenWidth) == 8);
static_assert(offsetof(PlatformOptions, paletteImmutable) == 28);
static_assert(offsetof(PlatformOptions, mouseNonExclusive) == 40);
static_assert(offsetof(PlatformOptions, floatingPointExceptions) == 44);
static_assert(offsetof(PlatformOptions, useDirectSound) == 48);
static_assert(offsetof(PlatformOptions, allowReboot) == 54);

struct EngineOptions {
  int32_t searchDirectoryCount = 0;  // the plain "searchDirectory" entries mounted
  int32_t debugTexture = 0;          // id of the default material
  const char* language = "English";
  const char* languageFile = "";
  const char* languageSection = "";
};
static_assert(offsetof(EngineOptions, language) == 8);
static_assert(sizeof(EngineOptions) == 8 + 3 * sizeof(const char*));

// The game modules' options.
struct GameOptions {
  const char* mission = "demo.mis";  // started in place of the series' choice
  int32_t missionGiven = 0;          // "mission" was in the response file
  int32_t missionIndex = -1;         // forced mission-table index; -1 none
  const char* seriesMain = nullptr;  // series function run first
  const char* dorvaneMission = nullptr;  // extra mission file loaded at flight start
  const char* playerShip = nullptr;
  const char* cockpit = nullptr;
  const char* texturedSpaceBackground = "bgtest_r";
  int32_t hideCameraNames = 0;
  int32_t constantModelUpdate = 0;  // fixed 1/32 s world steps
  int32_t noMusic = 0;
  int32_t noSpeech = 0;
  int32_t noPlayMovies = 0;
  int32_t showFrameRate = 0;
  int32_t showVersion = 0;
  int32_t forceCd = 1;  // the disc taken as present at start
  int32_t fogR = 0;
  int32_t fogG = 0;
  int32_t fogB = 0;
  float fogDensity = 0.0f;  // 0: no fog
  float gamma = 0.0f;       // 0: the plug-in's default
  // Read and kept; nothing acts on them (the developer viewers read
  // viewMesh and viewBitmap).
  const char* series = "demo";
  const char* firstMenu = "vkr_init";
  const char* playerAppear = nullptr;
  const char* cdDirectory = nullptr;
  const char* installDirectory = nullptr;
  const char* viewMesh = nullptr;
  const char* viewBitmap = nullptr;
  const char* multiplayerName = nullptr;
  const char* networkServer = nullptr;
  const char* testMenu = nullptr;
  const char* movieTest = nullptr;
  int32_t noShowMenu = 0;
  int32_t movieInfo = 0;
  int32_t networkPlay = 0;
  int32_t showShipId = 0;
  int32_t planetoid = 0;
  int32_t planetoidSize = 0;
  int32_t texturedSpace = 1;
  // This port's own: "testPage" names one of our pages that show a
  // subsystem at work (game/frontend/TestPages.h), opened over the start.
  const char* testPage = nullptr;
};

// This port's choice of host backend, read with the platform options.
struct HostOptions {
  const char* backend = "";  // key "hostBackend"; "" chooses automatically
  int32_t headlessFrames = 0;
  const char* headlessScript = "";
  // Key "textureMemoryKb": the accelerator's texture memory; 0 its default.
  int32_t textureMemoryKb = 0;
};

extern PlatformOptions platformOptions;
extern EngineOptions engineOptions;
extern GameOptions gameOptions;
extern HostOptions hostOptions;

// Engine switches outside the plug-in's block. Material::find honours
// preloadMaterials, and callers may set it around a load and restore it.
extern bool preloadMaterials;
extern bool preloadBitmaps;

// Fills platformOptions and hostOptions.
void readPlatformOptions();
// Mounts the search directories and archives the store names, then fills
// engineOptions and the preload switches.
void readEngineOptions();
void readGameOptions();
