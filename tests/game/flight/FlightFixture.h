// A flight test: the script machine's fixture (private heap, plaque, a
// resolver with mission code and flags) plus the flight core: the priority
// lists' element pool, no flight hooks and no campaign screens, the
// process-wide generator on a fixed seed, fixed 1/32 s steps
// ("constantModelUpdate") and an installed flight world. Objects are
// plain space and powered objects with optional sphere extents; scripts
// are written in the assembler's text form.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/engine/ControlMessageQueue.h"
#include "engine/engine/Iff.h"
#include "engine/engine/Options.h"
#include "engine/graphics/Appearance.h"
#include "engine/graphics/ExtentTree.h"
#include "engine/graphics/ObjectList.h"
#include "engine/graphics/Random.h"
#include "game/flight/AIPriorityList.h"
#include "game/flight/AIQ.h"
#include "game/flight/FlightHooks.h"
#include "game/flight/FlightObjectType.h"
#include "game/flight/ObjectRegistry.h"
#include "game/flight/PoweredObject.h"
#include "game/flight/SpaceControl.h"
#include "game/flight/SpaceObject.h"
#include "game/flight/SpaceflightWorld.h"
#include "game/mission/CSFProgram.h"
#include "game/mission/CampaignHooks.h"
#include "game/mission/ScriptFixture.h"

// A script that never ends: a control's object stays in the world.
constexpr const char* kIdleScript =
    "function Idle\n"
    "  _Assign_Fi s0, 1\n"
    "idle:\n"
    "  AI_WaitSeconds s0\n"
    "  _Goto idle\n"
    "end\n";

class FlightFixture : public ScriptFixture {
 protected:
  static constexpr uint32_t kSeed = 12345;
  static constexpr float kStep = SpaceflightWorld::kFixedStep;

  void SetUp() override {
    ScriptFixture::SetUp();
    AIPriorityList::install();
    FlightHooks::reset();
    CampaignHooks::reset();
    seedRandom(kSeed);
    savedConstantModelUpdate = gameOptions.constantModelUpdate;
    gameOptions.constantModelUpdate = 1;
    Target::resetAimError();
    SpaceflightWorld::install();
  }
  void TearDown() override {
    SpaceflightWorld::remove();
    gameOptions.constantModelUpdate = savedConstantModelUpdate;
    FlightHooks::reset();
    CampaignHooks::reset();
    AIPriorityList::remove();
    ScriptFixture::TearDown();
  }

  // A space object of the kind at a place, named, on a side.
  static SpaceObject* makeObject(const char* name, int32_t kind = OBJECT_SHIP, int32_t side = 12,
                                 Vector position = Vector::zero) {
    auto* object = new (MM_HERE) SpaceObject(kind, nullptr);
    place(object, name, side, position);
    return object;
  }
  static PoweredObject* makePowered(const char* name, int32_t kind = OBJECT_SHIP, int32_t side = 12,
                                    Vector position = Vector::zero) {
    auto* object = new (MM_HERE) PoweredObject(kind, nullptr);
    place(object, name, side, position);
    return object;
  }
  static void place(SpaceObject* object, const char* name, int32_t side, Vector position) {
    object->setName(name);
    object->setSide(side);
    object->localTransform().m[3] = position.x;
    object->localTransform().m[7] = position.y;
    object->localTransform().m[11] = position.z;
    object->updateWorldTransform();
  }
  // A shape whose extents are a sphere of the radius about the origin.
  static void giveSphere(Object* object, float radius) {
    auto* shape = new (MM_HERE) Appearance(APPEARANCE_MESH, nullptr, 1.0f);
    shape->setExtents(new (MM_HERE) ExtentTree(&Vector::zero, radius));
    object->setAppearance(shape);
  }
  // A space control bound to the object, its program on the function.
  SpaceControl* attachScript(SpaceObject* object, const char* functionName) {
    auto* control = new (MM_HERE) SpaceControl;
    object->setControl(control);
    control->getProgram()->start(function(functionName));
    return control;
  }
  SpaceControl* attachIdle(SpaceObject* object) {
    if (resolver->missionCode == nullptr) missionCode(kIdleScript);
    return attachScript(object, "Idle");
  }

  static ObjectList& list(int32_t index) { return *SpaceflightWorld::getList(index); }
  static bool listed(int32_t index, const Object* object) {
    ObjectList& objects = list(index);
    for (int32_t i = 0; i < objects.getCount(); ++i) {
      if (objects.get(i) == object) return true;
    }
    return false;
  }
  static void steps(int32_t n) {
    for (int32_t i = 0; i < n; ++i) SpaceflightWorld::step(kStep);
  }

  // FNV-1a over the bytes of every object of the eight lists (its id, world
  // transform, velocity, rates and hit points) and the flight clock.
  static uint64_t worldChecksum() {
    uint64_t hash = 14695981039346656037ull;
    const auto mix = [&hash](const void* data, size_t size) {
      const auto* bytes = static_cast<const uint8_t*>(data);
      for (size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 1099511628211ull;
      }
    };
    for (int32_t l = 0; l < SpaceflightWorld::kListCount; ++l) {
      ObjectList& objects = list(l);
      for (int32_t i = 0; i < objects.getCount(); ++i) {
        Object* object = objects.get(i);
        const uint32_t id = object->getId();
        mix(&id, sizeof id);
        mix(object->getWorld().m, sizeof object->getWorld().m);
        if (SpaceObject* space = SpaceObject::from(object)) {
          const float values[] = {space->getVelocity().x, space->getVelocity().y, space->getVelocity().z,
                                  space->getYawRate(),    space->getPitchRate(),  space->getRollRate(),
                                  space->hitPoints};
          mix(values, sizeof values);
        }
      }
    }
    return hash;
  }

  int32_t savedConstantModelUpdate = 0;
};
