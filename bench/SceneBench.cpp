// Frames per second of a 3D scene through the whole path on one core: the
// camera collects and culls, the meshes push their vertices and faces, the
// plug-in gl_00002 lights, clips and projects them and defers the
// translucent ones, and the software accelerator fills a 640 x 480 frame
// (clear, depth test, bilinear textures, blending) that the headless host
// is shown. The scene: 50 textured ships of about 500 faces each (the
// demo's nearest hull level), turning, lit by an ambient, a directional and
// a point light, with 10 translucent bubbles and 10 cubes drawn translucent
// through instances. The goal is 250 frames a second, 1/8 of the frame
// period of the 32 frames a second the game runs at.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "databuild/AppearanceWriter.h"
#include "databuild/DemoScene.h"
#include "databuild/MeshGeometry.h"
#include "databuild/TreWriter.h"
#include "engine/engine/ExitChain.h"
#include "engine/engine/FileName.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Options.h"
#include "engine/engine/PerThreadData.h"
#include "engine/graphics/Appearance.h"
#include "engine/graphics/AppearanceInstance.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/GL.h"
#include "engine/graphics/Light.h"
#include "engine/graphics/ObjectList.h"
#include "game/Game.h"
#include "host/Library.h"
#include "host/Platform.h"
#include "platform/win95/FileStreamer.h"
#include "platform/win95/TreeFile.h"

namespace {

constexpr double kGoalFramesPerSecond = 250.0;
constexpr int32_t kShips = 50;
constexpr int32_t kBubbles = 10;
constexpr int32_t kGhosts = 10;

struct Scene {
  std::filesystem::path directory;
  host::Library* plugin = nullptr;
  GL::PluginEntries entries;
  std::unique_ptr<Camera> camera;
  std::unique_ptr<ObjectList> list;
  std::vector<std::unique_ptr<Object>> objects;
  std::vector<std::unique_ptr<Light>> lights;
  int32_t faces = 0;
  float angle = 0.0f;

  Scene() {
    MemoryManager::install();
    PerThreadData::create();
    FileStreamer::install();
    TreeFile::install();
    FileName::registerTypes(fileTypeTable, kFileTypeCount);
    Appearance::setCreateHook(Game::createAppearance);
    host::selectPlatform({"headless", 0, ""});

    // The scene's files: the demo scene's materials and shapes, and the
    // nearest hull on its own.
    std::random_device random;
    directory = std::filesystem::temp_directory_path() / ("scene-bench-" + std::to_string(random()));
    std::filesystem::create_directories(directory);
    databuild::TreWriter archive(false);
    databuild::addDemoScene(archive);
    archive.add(databuild::appearancePath("ship"),
                databuild::appearanceFile(databuild::AppearanceSource::meshOf(databuild::hullMesh(
                    "ship", 1, databuild::kHullMaterialId, databuild::kEngineMaterialId))));
    archive.add(databuild::appearancePath("cube"),
                databuild::appearanceFile(databuild::AppearanceSource::meshOf(
                    databuild::boxMesh("cube", {3, 3, 3}, databuild::kRockMaterialId))));
    archive.write((directory / "scene.tre").string());
    TreeFile::addArchive((directory / "scene.tre").string().c_str(), 0);

    // The plug-in from the build directory, bound as the binding binds it.
    plugin = host::libraryOpen((host::programDirectory() + "/../gl_00002.so").c_str());
    if (plugin == nullptr) {
      std::fprintf(stderr, "SceneBench: cannot load the plug-in: %s\n", host::libraryError().c_str());
      std::exit(1);
    }
    entries.init = reinterpret_cast<InitGlFunction>(host::librarySymbol(plugin, "InitGl"));
    entries.create = reinterpret_cast<CreateGlFunction>(host::librarySymbol(plugin, "CreateGl"));
    entries.destroy = reinterpret_cast<DestroyGlFunction>(host::librarySymbol(plugin, "DestroyGl"));
    GL::setTestPlugin(&entries);
    platformOptions.rasterMajor = 2;
    GL::setup();

    camera = std::make_unique<Camera>(1);
    camera->setViewport(0, 0, 639, 479);
    list = std::make_unique<ObjectList>(128, 0, true, true, "scene");
    camera->addObjectList(list.get());
    const float ambient[4] = {0.25f, 0.25f, 0.28f, 0.25f};
    const float sun[4] = {0.9f, 0.9f, 0.85f, 0.9f};
    const float lamp[4] = {1.0f, 0.6f, 0.3f, 0.6f};
    lights.push_back(std::make_unique<Light>(Light::kAmbient, ambient, 0.0f));
    lights.push_back(std::make_unique<Light>(Light::kDirectional, sun, 0.0f));
    lights.back()->setOrientation(0.5f, 0.6f, 0.0f);
    lights.push_back(std::make_unique<Light>(Light::kPointPerObject, lamp, 400.0f));
    lights.back()->move(0, 20, 100);
    for (auto& light : lights) list->insert(light.get());

    // Ships in a block of 10 x 5, 60 to 180 units away.
    for (int32_t i = 0; i < kShips; ++i) {
      auto ship = std::make_unique<Object>(OBJECT_PLAIN, "ship", nullptr, 0);
      ship->move(float(i % 10 - 5) * 24.0f + 12.0f, float(i / 10 % 5 - 2) * 20.0f, 90.0f + float(i % 7) * 12.0f);
      add(std::move(ship));
    }
    for (int32_t i = 0; i < kBubbles; ++i) {
      auto bubble = std::make_unique<Object>(OBJECT_PLAIN, "bubble", nullptr, 0);
      bubble->move(float(i % 5 - 2) * 40.0f, float(i / 5) * 30.0f - 15.0f, 140.0f);
      add(std::move(bubble));
    }
    for (int32_t i = 0; i < kGhosts; ++i) {
      auto ghost = std::make_unique<Object>(OBJECT_PLAIN, nullptr, nullptr, 0);
      auto* instance = new (MM_HERE) AppearanceInstance("cube", 1.0f);
      instance->translucent = 1;
      instance->translucency = 120;
      ghost->setAppearance(instance);
      ghost->move(float(i - 5) * 14.0f, -35.0f, 70.0f);
      add(std::move(ghost));
    }
  }
  void add(std::unique_ptr<Object> object) {
    if (object->getAppearance() != nullptr) object->getAppearance()->prepareTextures();
    list->insert(object.get());
    objects.push_back(std::move(object));
  }
  ~Scene() {
    objects.clear();
    lights.clear();
    list.reset();
    camera.reset();
    ExitChain::exit();
    host::libraryClose(plugin);
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
  }

  void frame() {
    angle += 0.01f;
    for (size_t i = 0; i < objects.size(); ++i) objects[i]->setOrientation(angle + float(i), angle * 0.5f, 0.0f);
    GL::lock();
    camera->resetStatistics();
    camera->render(true);
    GL::unlock();
    faces = camera->getStatistic(Camera::kStatFacesDrawn);
  }
};

Scene& scene() {
  static Scene* the = new Scene;
  return *the;
}

void BM_SceneFrame(benchmark::State& state) {
  for (auto _ : state) scene().frame();
  state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["faces"] = double(scene().faces);
}
BENCHMARK(BM_SceneFrame)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  bench::runBenchmarks(argc, argv);
  constexpr int kFrames = 60;
  const double seconds = bench::bestSeconds(kFrames, [] { scene().frame(); });
  const Camera& camera = *scene().camera;
  std::printf("scene of %d ships and %d translucent effects at 640x480: %.0f frames/s (goal %.0f); "
              "%d faces drawn, %d deferred, %d clipped a frame\n",
              kShips, kBubbles + kGhosts, 1.0 / seconds, kGoalFramesPerSecond,
              int(camera.getStatistic(Camera::kStatFacesDrawn)), int(camera.getStatistic(Camera::kStatTranslucentDeferred)),
              int(camera.getStatistic(Camera::kStatFacesClipped)));
  delete &scene();
  return 0;
}
