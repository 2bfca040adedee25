// Frames per second of the demo flight on one core, in each of its sixteen
// views: the whole game frame as the frame loop runs it (the window stack's
// update with the flight's world step, then its drawing through the view
// into a 640 x 480 frame by the plug-in gl_00002 and the software
// accelerator), on the headless backend. The game starts in-process on the
// demo data set, a headless script closes the start-up pictures and leaves
// the rooms, the demo campaign's flight launches from its carrier; then each
// view in turn is switched on and timed. The player's ship is made
// invulnerable so the fight around it goes on for the whole run.
//
// The goal is 128 frames a second in every view: four times the 32 frames
// a second the game runs at. The program prints each view's rate and its
// ratio to the goal; the slowest view's ratio is the one that counts.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "BenchRatio.h"
#include "databuild/DemoData.h"
#include "engine/engine/Options.h"
#include "engine/graphics/GL.h"
#include "engine/ui/IoWinManager.h"
#include "game/Game.h"
#include "game/flight/CAutopilotSequence.h"
#include "game/flight/CLandingSequence.h"
#include "game/flight/CSpaceflight.h"
#include "game/flight/Ship.h"
#include "game/flight/TakeoffSequence.h"
#include "game/frontend/CPlaqueManager.h"
#include "host/Library.h"
#include "host/Platform.h"
#include "platform/win95/Clock.h"
#include "platform/win95/WinMain.h"
#include "platform/win95/Wind.h"

namespace {

constexpr double kGoalFramesPerSecond = 128.0;
// Frames before giving up on reaching the flight (the launch takes about
// 400 of them).
constexpr int32_t kMaxFramesToFlight = 4000;
constexpr int32_t kSettleFrames = 8;
constexpr int32_t kTimedFrames = 32;
constexpr int32_t kRounds = 3;

const char* const kViewNames[CSpaceflight::kViewCount] = {
    "cockpit", "left", "right", "rear", "chase", "roto", "wing", "flyby",
    "trackstill", "still", "autopilot", "death", "eject", "track", "missile", "victim"};

// The start-up pictures closed by Space, the rooms left by Enter.
constexpr const char* kScript =
    "3 key 57 down\n4 key 57 up\n5 key 57 down\n6 key 57 up\n7 key 57 down\n8 key 57 up\n"
    "9 key 57 down\n10 key 57 up\n11 key 57 down\n12 key 57 up\n20 key 28 down\n21 key 28 up\n";

struct Flight {
  std::filesystem::path directory;
  std::filesystem::path previous;
  host::Library* plugin = nullptr;
  GL::PluginEntries entries;
  bool flying = false;

  Flight() {
    std::random_device random;
    directory = std::filesystem::temp_directory_path() / ("flight-view-bench-" + std::to_string(random()));
    std::filesystem::create_directories(directory);
    databuild::writeDemoData(directory.string());
    std::ofstream(directory / "bench.txt") << kScript;
    std::ofstream(directory / "bench.rsp") << "hostBackend=headless\nheadlessScript=bench.txt\n";
    setenv("XDG_RUNTIME_DIR", directory.c_str(), 1);
    setenv("XDG_CONFIG_HOME", directory.c_str(), 1);
    previous = std::filesystem::current_path();
    std::filesystem::current_path(directory);

    // The plug-in from the build directory, bound as the game binds it.
    plugin = host::libraryOpen((host::programDirectory() + "/../gl_00002.so").c_str());
    if (plugin == nullptr) {
      std::fprintf(stderr, "FlightViewBench: cannot load the plug-in: %s\n", host::libraryError().c_str());
      std::exit(1);
    }
    entries.init = reinterpret_cast<InitGlFunction>(host::librarySymbol(plugin, "InitGl"));
    entries.create = reinterpret_cast<CreateGlFunction>(host::librarySymbol(plugin, "CreateGl"));
    entries.destroy = reinterpret_cast<DestroyGlFunction>(host::librarySymbol(plugin, "DestroyGl"));
    GL::setTestPlugin(&entries);

    if (!startUp(nullptr, "@bench.rsp")) {
      std::fprintf(stderr, "FlightViewBench: the game did not start\n");
      std::exit(1);
    }
    Game::install();
    for (int32_t i = 0; i < kMaxFramesToFlight && !Wind::quitFlag(); ++i) {
      if (!frame()) break;
      if (launched()) {
        flying = true;
        break;
      }
    }
    if (!flying) {
      std::fprintf(stderr, "FlightViewBench: the demo campaign did not reach its flight\n");
      std::exit(1);
    }
    // The fight goes on around the player for the whole run.
    CSpaceflight::getPlayerShip()->setFlag(SpaceObject::kFlagVulnerable, 0);
  }
  ~Flight() {
    shutDown();
    host::libraryClose(plugin);
    std::filesystem::current_path(previous);
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
  }

  static bool launched() {
    return CSpaceflight::getInstance() != nullptr && CSpaceflight::getPlayerShip() != nullptr &&
           CSpaceflight::getCurrentView() >= 0 && !TakeoffSequence::isRunning();
  }

  // One pass of the game's frame loop (Game::mainLoop); false when the game
  // would end.
  static bool frame() {
    Clock::update();
    if (!Wind::processMessages()) return false;
    Game::beginFrame();
    IoWinManager::preUpdate();
    IoWinManager::dispatchEvents();
    if (!IoWinManager::update()) return false;
    GL::lock();
    IoWinManager::draw();
    CPlaqueManager::update();
    GL::unlock();
    Clock::endFrame();
    return true;
  }

  // Switches the view on (aimed at the player's ship) and lets its camera
  // settle; false when the flight is gone.
  bool show(int32_t view) {
    if (CSpaceflight::getInstance() == nullptr || CSpaceflight::getPlayerShip() == nullptr) return false;
    CSpaceflight::switchView(view, CSpaceflight::getPlayerShip());
    for (int32_t i = 0; i < kSettleFrames; ++i)
      if (!frame()) return false;
    return CSpaceflight::getCurrentView() == view;
  }
};

Flight& flight() {
  static Flight* the = new Flight;
  return *the;
}

void BM_FlightView(benchmark::State& state) {
  const int32_t view = int32_t(state.range(0));
  if (!flight().show(view)) {
    state.SkipWithError("the view did not come on");
    return;
  }
  for (auto _ : state) Flight::frame();
  state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.SetLabel(kViewNames[view]);
}
BENCHMARK(BM_FlightView)->DenseRange(0, CSpaceflight::kViewCount - 1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  bench::runBenchmarks(argc, argv);
  double slowest = 1e30;
  for (int32_t view = 0; view < CSpaceflight::kViewCount; ++view) {
    if (!flight().show(view)) {
      std::printf("view %2d %-10s: did not come on\n", view, kViewNames[view]);
      continue;
    }
    const double seconds = bench::bestSeconds(kRounds, [] {
      for (int32_t i = 0; i < kTimedFrames; ++i) Flight::frame();
    }) / kTimedFrames;
    const double rate = 1.0 / seconds;
    slowest = rate < slowest ? rate : slowest;
    std::printf("view %2d %-10s: %6.0f frames/s at 640x480, ratio to the %.0f goal %.2f\n", view, kViewNames[view],
                rate, kGoalFramesPerSecond, rate / kGoalFramesPerSecond);
  }
  std::printf("demo flight, world step and drawing: slowest view %.0f frames/s, ratio to the %.0f goal %.2f\n",
              slowest, kGoalFramesPerSecond, slowest / kGoalFramesPerSecond);
  delete &flight();
  return 0;
}
