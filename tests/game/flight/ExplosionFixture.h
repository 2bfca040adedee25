// A flight test with explosion and debris data: the flight fixture plus the
// data-file layer over a directory of the test's own, the particle pool and
// a recording rasterizer (whose probe answer a test may set), and a
// recording effect hook. Explosion and debris files, meshes and materials
// are written with the data builder.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "databuild/AppearanceWriter.h"
#include "databuild/DebrisWriter.h"
#include "databuild/ExplosionWriter.h"
#include "databuild/FileBytes.h"
#include "databuild/MaterialWriter.h"
#include "databuild/MeshGeometry.h"
#include "engine/engine/ExitChain.h"
#include "engine/engine/FileName.h"
#include "engine/engine/PerThreadData.h"
#include "engine/graphics/ParticleSystem.h"
#include "game/flight/Debris.h"
#include "game/flight/ExplodingObject.h"
#include "game/flight/ExplosionType.h"
#include "game/flight/FieldObject.h"
#include "game/flight/FlightFixture.h"
#include "platform/win95/FileStreamer.h"
#include "platform/win95/TreeFile.h"
#include "support/TempDir.h"
#include "support/VertexRecordingGl.h"

class ProbingGl : public VertexRecordingGl {
 public:
  bool control(GLControlCode code, void* data) override {
    const bool recorded = VertexRecordingGl::control(code, data);
    return code == GL_CONTROL_PROBE ? probe : recorded;
  }
  bool probe = false;
};

struct EffectLog {
  std::vector<int32_t> kinds;
  std::vector<Object*> sources;
};
inline EffectLog* effectLog = nullptr;

class ExplosionFixture : public FlightFixture {
 protected:
  static constexpr uint32_t kGrey = databuild::colorMaterialId(150, 150, 160);

  void SetUp() override {
    FlightFixture::SetUp();
    PerThreadData::create();
    FileStreamer::install();
    TreeFile::install();
    FileName::registerTypes(fileTypeTable, kFileTypeCount);
    TreeFile::addSearchDirectory(temp.string().c_str(), 0);
    Particle::installPool();
    effectLog = &effects;
  }
  void TearDown() override {
    ExitChain::exit();
    SpaceflightWorld::remove();
    Debris::uninstall();
    FieldObject::removePool();
    ExplodingObject::uninstall();
    Particle::removePool();
    effectLog = nullptr;
    FlightFixture::TearDown();
  }

  void writeFile(std::string path, const std::vector<uint8_t>& bytes) {
    std::replace(path.begin(), path.end(), '\\', '/');
    const std::filesystem::path full = temp.path() / path;
    std::filesystem::create_directories(full.parent_path());
    databuild::writeFileBytes(full.string(), bytes);
  }
  void writeExplosions(const databuild::ExplosionFileSource& source) {
    writeFile(databuild::explosionPath(), databuild::explosionFile(source));
  }
  void writeDebris(const std::vector<databuild::DebrisSetSource>& sets) {
    writeFile(databuild::debrisPath(), databuild::debrisFile(sets));
  }
  void writeMaterial(int32_t id) {
    databuild::AlphaMaterialSource source;
    source.width = source.height = 2;
    source.red = 255;
    source.alpha = {0, 0, 0, 0};
    writeFile(databuild::materialPath(uint32_t(id)), databuild::alphaMaterialFile(source));
  }
  void writeShard(const std::string& name) {
    writeFile(
        databuild::appearancePath(name),
        databuild::appearanceFile(databuild::AppearanceSource::meshOf(databuild::boxMesh(name, {1, 1, 1}, kGrey))));
  }
  // Records the effects explosions start (the shockwave of ships).
  static void recordEffects() {
    FlightHooks::services().createEffect = [](int32_t kind, Object* at) -> Object* {
      effectLog->kinds.push_back(kind);
      effectLog->sources.push_back(at);
      return nullptr;
    };
  }

  // A type of the id with pixel particles of that life and no generator.
  static databuild::ExplosionTypeSource pixels(int32_t id, int32_t count = 4, float life = 0.5f) {
    databuild::ExplosionTypeSource type;
    type.id = id;
    type.particles.pixels = databuild::ParticleRange{count, life, life};
    type.particles.control = databuild::ParticleControl{1, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f};
    return type;
  }
  // Explosions in list 3, in list order.
  static std::vector<ExplodingObject*> explosions() {
    std::vector<ExplodingObject*> found;
    ObjectList& effects = list(SpaceflightWorld::kEffects);
    for (int32_t i = 0; i < effects.getCount(); ++i)
      if (effects.get(i)->getObjectType() == OBJECT_EXPLOSION)
        found.push_back(static_cast<ExplodingObject*>(effects.get(i)));
    return found;
  }
  static Vector position(const Object* object) {
    Vector at;
    object->getWorld().getPosition(at);
    return at;
  }

  testsupport::TempDir temp{"explosions"};
  ProbingGl gl;
  EffectLog effects;
};
