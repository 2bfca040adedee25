#include "platform/win95/WinMain.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/engine/CommandLine.h"
#include "engine/engine/ExitChain.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Options.h"
#include "engine/engine/PerThreadData.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/GL.h"
#include "engine/graphics/Material.h"
#include "engine/ui/IoWinManager.h"
#include "engine/ui/LanguageManager.h"
#include "game/Game.h"
#include "host/Platform.h"
#include "host/CrashGuard.h"
#include "host/InstanceLock.h"
#include "platform/win95/DebugPage.h"
#include "platform/win95/FileStreamer.h"
#include "platform/win95/MonoDebug.h"
#include "platform/win95/Os.h"
#include "platform/win95/Streamer.h"
#include "platform/win95/TreeFile.h"
#include "platform/win95/Wind.h"

namespace {

constexpr const char* kInstanceMutexName = "VK: Keldrane Mutex";

// A processor fault on the main thread takes the exception path of the
// guard below: the fatal-mode exit chain runs (releasing display, sound and
// input), no box is shown, and the host then lets the fault end the process.
void onProcessorFault(int) {
  if (platformOptions.noExceptionHandling) return;
  setExceptionExit();
  Fatal("Game::run exception");
}

// "@" followed by a file name: the whole file becomes the option store. A
// file that cannot be opened leaves every option at its default.
void loadResponseFile(const char* commandLine) {
  if (!commandLine || commandLine[0] != '@') return;
  std::FILE* file = std::fopen(commandLine + 1, "rb");
  if (!file) return;
  long length = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) length = std::ftell(file);
  std::fseek(file, 0, SEEK_SET);
  // A directory opens but has no length; a file past 2 GB is no response file.
  if (length >= 0 && length < INT32_MAX) loadResponseData(file, static_cast<int32_t>(length));
  std::fclose(file);
}

host::InstanceLock* instanceLock = nullptr;

void selectHostBackend() {
  host::PlatformSettings settings;
  settings.name = hostOptions.backend ? hostOptions.backend : "";
  settings.headlessFrames = hostOptions.headlessFrames;
  settings.headlessScript = hostOptions.headlessScript ? hostOptions.headlessScript : "";
  host::selectPlatform(settings);
  // A broken script would leave a headless run without its input: stop at
  // once with the reason. An unknown backend name falls back to the
  // automatic choice.
  const std::string& error = host::platformError();
  if (error.rfind("headlessScript", 0) == 0) {
    Fatal("WinMain - %s", error.c_str());
  } else if (!error.empty()) {
    Warning("WinMain - %s\n", error.c_str());
  }
}

}  // namespace

void loadResponseData(std::FILE* file, int32_t length) {
  auto* buffer = static_cast<char*>(MemoryManager::alloc(static_cast<size_t>(length) + 1, MM_HERE));
  if (!buffer) {
    Fatal("Main read %d of %d", 0, static_cast<int>(length));
    return;
  }
  const size_t got = std::fread(buffer, 1, static_cast<size_t>(length), file);
  if (got < static_cast<size_t>(length)) {
    MemoryManager::free(buffer);
    Fatal("Main read %d of %d", static_cast<int>(got), static_cast<int>(length));
    return;
  }
  buffer[length] = 0;
  CommandLine::loadResponseFile(buffer);
  MemoryManager::free(buffer);
}

bool startUp(void* instance, const char* commandLine) {
  instanceLock = new host::InstanceLock;
  if (instanceLock->acquire(kInstanceMutexName) != host::InstanceResult::Acquired) {
    delete instanceLock;
    instanceLock = nullptr;
    return false;
  }

  MonoDebug::install();
  Wind::createWindow(instance);
  host::installCrashGuard(onProcessorFault);
  MemoryManager::install();
  PerThreadData::create();
  FileStreamer::install();
  TreeFile::install();
  CommandLine::install();
  loadResponseFile(commandLine);
  readPlatformOptions();
  selectHostBackend();
  readEngineOptions();
  DebugPage::install();
  os::install();
  // The game hears of every display change, the first one included.
  GL::setResizeHook(Game::resize);
  // The rasterizer plug-in opens the window through the host.
  GL::setup();
  // With Fontman. After the rasterizer, so that at shutdown the fonts give
  // back their rasterizer handles before the rasterizer goes.
  LanguageManager::install();
  Material::resetStatistics();
  Game::init();
  IoWinManager::install();
  return true;
}

void runGame() {
  if (platformOptions.noExceptionHandling) {
    Game::run();
    return;
  }
  try {
    Game::run();
  } catch (...) {
    setExceptionExit();
    Fatal("Game::run exception");
    throw;
  }
}

int32_t shutDown() {
  // The exit chain forgets the file types and closes the archives before it
  // reaches the music's thread: that thread must have served its requests.
  Streamer::finishRequests();
  ExitChain::exit();
  host::resetPlatform();
  // The main thread's event is the last thing made before the heap goes.
  PerThreadData::destroy();
  MemoryManager::remove();
  MonoDebug::remove();
  host::installCrashGuard(nullptr);
  delete instanceLock;
  instanceLock = nullptr;
  return Wind::exitCode();
}

int32_t WinMain(void* instance, void*, const char* commandLine, int32_t) {
  // A second copy ends silently.
  if (!startUp(instance, commandLine)) return 0;
  runGame();
  return shutDown();
}
