// The NAV_ words of an action sphere's control and the ships its sphere
// builds from their creation records: three installed spheres (navs 1 to
// 3) built into the flight, nav 1 running a script, a ship table of test
// fighters, three pilots with comm sets, and the demo carrier to launch
// from.
#include "game/flight/CActionSphereControl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "databuild/CapsWriter.h"
#include "databuild/ShipWriter.h"
#include "game/flight/CActionSphere.h"
#include "game/flight/CCollisionManager.h"
#include "game/flight/CapitalShip.h"
#include "game/flight/CapitalShipComponent.h"
#include "game/flight/CommFixture.h"
#include "game/flight/FighterControl.h"
#include "game/flight/Formation.h"
#include "game/mission/CMission.h"

namespace {

constexpr const char* kScripts =
    "flags\n"
    "  long In1 -1\n"
    "  long In2 -1\n"
    "  long In3 -1\n"
    "  long In4 -1\n"
    "  long In5 -1\n"
    "  long In6 -1\n"
    "end\n"
    "function Idle\n"
    "  _Assign_Fi s0, 1\n"
    "idle:\n"
    "  AI_WaitSeconds s0\n"
    "  _Goto idle\n"
    "end\n"
    "function Death\n"
    "  _Assign_Fi s0, 1\n"
    "end\n"
    // Objects 501 to 506 against this sphere, one a step.
    "function Within\n"
    "  _Assign_Fi s0, 501\n"
    "  NAV_WithinSphere s0\n"
    "  _Assign_FF In1, result\n"
    "  _Assign_Fi s0, 502\n"
    "  NAV_WithinSphere s0\n"
    "  _Assign_FF In2, result\n"
    "  _Assign_Fi s0, 503\n"
    "  NAV_WithinSphere s0\n"
    "  _Assign_FF In3, result\n"
    "  _Assign_Fi s0, 504\n"
    "  NAV_WithinSphere s0\n"
    "  _Assign_FF In4, result\n"
    "  _Assign_Fi s0, 505\n"
    "  NAV_WithinSphere s0\n"
    "  _Assign_FF In5, result\n"
    "  _Assign_Fi s0, 506\n"
    "  NAV_WithinSphere s0\n"
    "  _Assign_FF In6, result\n"
    "  _Assign_Fi s0, 1\n"
    "within:\n"
    "  AI_WaitSeconds s0\n"
    "  _Goto within\n"
    "end\n"
    // The flags of the navs, by script.
    "function Flags\n"
    "  NAV_HideSelf\n"
    "  _Assign_Fi s0, 2\n"
    "  NAV_HideNav s0\n"
    "  _Assign_Fi s0, 3\n"
    "  NAV_HideNav s0\n"
    "  NAV_ShowNav s0\n"
    "  _Assign_Fi s1, 7\n"
    "  NAV_SetInterceptPlayer s1\n"
    "  _Assign_Fi s0, 2\n"
    "  NAV_SetInterceptPlayerNav s0, s1\n"
    "  NAV_SetPlayerNav s0\n"
    "  _Assign_Fi s1, 4\n"
    "  NAV_SetEjectSequence s1\n"
    "  _Assign_Fi s0, 1\n"
    "flags:\n"
    "  AI_WaitSeconds s0\n"
    "  _Goto flags\n"
    "end\n";

// Scratch words s1 to s7 (operands 9 to 15) carry the values of the
// commands the tests hand to doCmd directly.
constexpr ScriptOperand kS1 = 9;

class CActionSphereControlTest : public CommFixture {
 protected:
  static constexpr float kRadius = 100.0f;
  static constexpr float kCentreZ = 1000.0f;

  void SetUp() override {
    CommFixture::SetUp();
    writeStandardTimes();
    Comm::install();
    for (const char* set : {"squad0", "squad1", "squad2"}) writeCommSet(set, {chatter(3, 1)});
    writeShip("fighter", fighterSource());
    std::vector<databuild::ShipTypeEntry> entries;
    for (int32_t i = 0; i < Ship::kTypeCount; ++i) entries.push_back({i, "fighter", 100 + i});
    writeFile(databuild::shipTablePath(), databuild::shipTableFile(entries));
    Ship::loadTypeTable();
    for (const databuild::CapsFile& file : databuild::demoCarrierFiles()) writeFile(file.path, file.bytes);
    resolver->missionFlags = flagList(kScripts);
    missionCode(kScripts);
  }
  void TearDown() override {
    SpaceflightWorld::remove();
    CCollisionManager::remove();
    Formation::freeWings();
    Ship::freeTypeTable();
    CMission::ejectSequence = 0;
    CommFixture::TearDown();
  }

  // Navs 1 to 3 installed at z = 1000 (radius 100), 2000 and 3000, nav 1
  // on the script; the flight's spheres built. Nav 1 stays active.
  CActionSphereControl* build(const char* script = "Idle") {
    for (int32_t n = 1; n <= 3; ++n) {
      CActionSphere* sphere = SpaceflightWorld::getSphere(n);
      sphere->installed = 1;
      sphere->sphereIndex = n;
      sphere->radius = kRadius;
      sphere->setName(("nav" + std::to_string(n)).c_str());
      sphere->localTransform().m[11] = kCentreZ * float(n);
      sphere->updateWorldTransform();
    }
    CActionSphere* first = SpaceflightWorld::getSphere(1);
    auto* sphereControl = static_cast<CActionSphereControl*>(first->getSphereControl());
    sphereControl->getProgram()->start(function(script));
    SpaceflightWorld::buildSpheres();
    return sphereControl;
  }
  static CActionSphere* nav(int32_t n) { return SpaceflightWorld::getSphere(n); }

  // Sets the scratch words and runs the command (its operands name them;
  // raw words stay as given) outside a step.
  static bool run(CActionSphereControl* sphereControl, std::vector<uint32_t> words,
                  const std::vector<std::pair<int32_t, int32_t>>& scratch) {
    for (const auto& [index, value] : scratch) sphereControl->getProgram()->setInt32FlagValueFromCrc(index, value);
    return sphereControl->doCmd(words.data());
  }
  // NAV_CreateShip of a type and pilot with VDU id 5 at (x, y, z).
  static bool createShip(CActionSphereControl* sphereControl, int32_t type, int32_t pilot, uint32_t death, int32_t x,
                         int32_t y, int32_t z) {
    return run(sphereControl,
               {CActionSphereControl::kCreateShip, uint32_t(kS1), uint32_t(kS1 + 1), uint32_t(kS1 + 2),
                crcString("Idle"), death, uint32_t(kS1 + 3), uint32_t(kS1 + 4), uint32_t(kS1 + 5)},
               {{kS1, type}, {kS1 + 1, pilot}, {kS1 + 2, 5}, {kS1 + 3, x}, {kS1 + 4, y}, {kS1 + 5, z}});
  }
  static bool createShipLaunch(CActionSphereControl* sphereControl, int32_t carrierNumber) {
    return run(sphereControl,
               {CActionSphereControl::kCreateShipLaunch, uint32_t(kS1), uint32_t(kS1 + 1), uint32_t(kS1 + 2),
                crcString("Idle"), CActionSphereControl::kNoDeathFunction, uint32_t(kS1 + 3)},
               {{kS1, 0}, {kS1 + 1, 2}, {kS1 + 2, 5}, {kS1 + 3, carrierNumber}});
  }
  // The ships of the dormant list, in list order.
  static std::vector<Ship*> created() {
    std::vector<Ship*> ships;
    ObjectList& dormant = list(SpaceflightWorld::kDormant);
    for (int32_t i = 0; i < dormant.getCount(); ++i) {
      if (auto* ship = static_cast<Ship*>(dormant.get(i)->asType(OBJECT_SHIP))) ships.push_back(ship);
    }
    return ships;
  }
  static Vector positionOf(const Object* object) {
    Vector position;
    object->getWorld().getPosition(position);
    return position;
  }
  // The demo carrier (or the source given), numbered, in world list 0.
  CapitalShip* carrier(int32_t number, const databuild::CapsSource* source = nullptr) {
    const char* file = databuild::kDemoCarrier;
    if (source != nullptr) {
      file = "altered";
      writeFile(databuild::capitalShipPath(file), databuild::capitalShipFile(*source));
    }
    auto* ship = new (MM_HERE) CapitalShip(file, 0);
    ship->setName("carrier");
    ship->objectNumber = number;
    ship->localTransform().m[3] = 500.0f;
    ship->updateWorldTransform();
    EXPECT_TRUE(ObjectRegistry::addAny(ship));
    EXPECT_TRUE(SpaceflightWorld::addObject(ship, SpaceflightWorld::kShips));
    attachIdle(ship);
    return ship;
  }
};
using CActionSphereControlDeathTest = CActionSphereControlTest;

// The words the assembler makes of the names are the ones the control
// compares.
TEST_F(CActionSphereControlTest, TheAssemblerSpellsEveryNavWord) {
  struct Case {
    const char* name;
    uint32_t operands;
    CommandWord word;
  };
  const Case cases[] = {
      {"NAV_WithinSphere", 1, CActionSphereControl::kWithinSphere},
      {"NAV_HideSelf", 0, CActionSphereControl::kHideSelf},
      {"NAV_ShowSelf", 0, CActionSphereControl::kShowSelf},
      {"NAV_HideNav", 1, CActionSphereControl::kHideNav},
      {"NAV_ShowNav", 1, CActionSphereControl::kShowNav},
      {"NAV_ActivateSelf", 0, CActionSphereControl::kActivateSelf},
      {"NAV_DeactivateSelf", 0, CActionSphereControl::kDeactivateSelf},
      {"NAV_ActivateNav", 1, CActionSphereControl::kActivateNav},
      {"NAV_DeactivateNav", 1, CActionSphereControl::kDeactivateNav},
      {"NAV_SetPlayerNav", 1, CActionSphereControl::kSetPlayerNav},
      {"NAV_SetInterceptPlayer", 1, CActionSphereControl::kSetInterceptPlayer},
      {"NAV_SetInterceptPlayerNav", 2, CActionSphereControl::kSetInterceptPlayerNav},
      {"NAV_SetEjectSequence", 1, CActionSphereControl::kSetEjectSequence},
      {"NAV_CreateShip", 8, CActionSphereControl::kCreateShip},
      {"NAV_CreateShipLaunch", 6, CActionSphereControl::kCreateShipLaunch},
  };
  for (const Case& c : cases) EXPECT_EQ(word(c.name, 4 * c.operands), c.word) << c.name;
  EXPECT_EQ(std::size(cases), 15u);
}

// Strictly inside and active: the surface is outside, an inactive or
// unknown object is never inside.
TEST_F(CActionSphereControlTest, WithinSphereWantsAnActiveObjectStrictlyInside) {
  struct Case {
    int32_t number;
    Vector position;
    bool active;
    int32_t inside;
  };
  const Case cases[] = {
      {501, {0.0f, 0.0f, kCentreZ}, true, 1},          {502, {0.0f, 0.0f, kCentreZ + kRadius}, true, 0},
      {503, {0.0f, 0.0f, kCentreZ + 99.0f}, true, 1},  {504, {0.0f, -kRadius, kCentreZ}, true, 0},
      {505, {0.0f, 0.0f, kCentreZ}, false, 0},
  };
  for (const Case& c : cases) {
    SpaceObject* object = numbered(c.number, c.position);
    if (!c.active) object->deactivate();
  }
  build("Within");
  steps(10);
  const char* flags[] = {"In1", "In2", "In3", "In4", "In5"};
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(flag(flags[i]), cases[i].inside) << cases[i].number;
  EXPECT_EQ(flag("In6"), 0) << "no object 506";
}

// The flags of this sphere and of other navs, the player's nav and the
// eject sequence, set by a script.
TEST_F(CActionSphereControlTest, ScriptsSetTheNavFlags) {
  build("Flags");
  steps(12);
  EXPECT_EQ(nav(1)->hidden, 1);
  EXPECT_EQ(nav(2)->hidden, 1);
  EXPECT_EQ(nav(3)->hidden, 0);
  EXPECT_EQ(nav(1)->interceptPlayer, 1);
  EXPECT_EQ(nav(2)->interceptPlayer, 1);
  EXPECT_EQ(nav(3)->interceptPlayer, 0);
  EXPECT_EQ(SpaceflightWorld::getCurrentSphere(), 2);
  EXPECT_EQ(CMission::ejectSequence, 4);
}

// Every NAV_ word is done in the call; show, intercept 0 and deactivate
// take back what their partners did.
TEST_F(CActionSphereControlTest, EveryWordCompletesAtOnce) {
  CActionSphereControl* control = build();
  using C = CActionSphereControl;
  EXPECT_TRUE(run(control, {C::kHideSelf}, {}));
  EXPECT_EQ(nav(1)->hidden, 1);
  EXPECT_TRUE(run(control, {C::kShowSelf}, {}));
  EXPECT_EQ(nav(1)->hidden, 0);
  EXPECT_TRUE(run(control, {C::kSetInterceptPlayer, uint32_t(kS1)}, {{kS1, -3}}));
  EXPECT_EQ(nav(1)->interceptPlayer, 1);
  EXPECT_TRUE(run(control, {C::kSetInterceptPlayer, uint32_t(kS1)}, {{kS1, 0}}));
  EXPECT_EQ(nav(1)->interceptPlayer, 0);
  EXPECT_TRUE(run(control, {C::kSetInterceptPlayerNav, uint32_t(kS1), uint32_t(kS1 + 1)}, {{kS1, 3}, {kS1 + 1, 1}}));
  EXPECT_EQ(nav(3)->interceptPlayer, 1);
  // 49 and 50 go to the sphere's own first queue.
  EXPECT_TRUE(run(control, {C::kDeactivateSelf}, {}));
  EXPECT_TRUE(nav(1)->isActive());
  steps(1);
  EXPECT_FALSE(nav(1)->isActive());
  EXPECT_TRUE(run(control, {C::kActivateSelf}, {}));
  steps(1);
  EXPECT_TRUE(nav(1)->isActive());
}

// A created ship: the record's type, place and VDU id, a spawn name, the
// main sphere, asleep in the dormant list under a fighter control with
// the pilot, his comm set and the main program; wing 0 and the registry.
// Death operand 11 means no death program; a function gives one.
TEST_F(CActionSphereControlTest, CreateShipBuildsTheShipsInTheOrderPosted) {
  CActionSphereControl* control = build();
  const int32_t spawned = Ship::getSpawnCounter();
  EXPECT_TRUE(createShip(control, 3, 2, CActionSphereControl::kNoDeathFunction, 10, 20, 30));
  EXPECT_TRUE(createShip(control, 4, 3, crcString("Death"), -40, 50, 60));
  EXPECT_EQ(control->getPendingCount(), 2);
  EXPECT_TRUE(created().empty());
  steps(1);
  // Built, and freed with their messages in the next step.
  EXPECT_EQ(control->getPendingCount(), 2);
  steps(1);
  EXPECT_EQ(control->getPendingCount(), 0);
  const std::vector<Ship*> ships = created();
  ASSERT_EQ(ships.size(), 2u);
  struct Expect {
    Vector position;
    int32_t pilot;
    bool death;
  };
  const Expect expected[] = {{{10.0f, 20.0f, 30.0f}, 2, false}, {{-40.0f, 50.0f, 60.0f}, 3, true}};
  for (size_t i = 0; i < ships.size(); ++i) {
    Ship* ship = ships[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(std::string(ship->getName()), "spawn" + std::to_string(spawned + int32_t(i)));
    EXPECT_EQ(ship->getId(), crcString(ship->getName()));
    const Vector p = positionOf(ship);
    EXPECT_EQ(p.x, expected[i].position.x);
    EXPECT_EQ(p.y, expected[i].position.y);
    EXPECT_EQ(p.z, expected[i].position.z);
    EXPECT_EQ(ship->getWorld().m[0], 1.0f);
    EXPECT_EQ(ship->primaryVduId, 5);
    EXPECT_EQ(ship->secondaryVduId, 5);
    EXPECT_EQ(ship->sphereIndex, 0);
    EXPECT_FALSE(ship->wasActive);
    EXPECT_FALSE(ship->isActive());
    auto* fighter = dynamic_cast<FighterControl*>(ship->getControl());
    ASSERT_NE(fighter, nullptr);
    EXPECT_EQ(fighter->getPilotIndex(), expected[i].pilot);
    EXPECT_NE(fighter->commSetId, 0u);
    EXPECT_EQ(fighter->getProgram()->getOwner(), ship);
    EXPECT_NE(fighter->getProgram()->getCurrentBlock(), nullptr);
    EXPECT_EQ(fighter->getDeathProgram() != nullptr, expected[i].death);
    EXPECT_EQ(Formation::getWingLeader(Formation::nameCrc(ship)), ship);
    EXPECT_EQ(ObjectRegistry::findById(ship->getId()), ship);
  }
}

// A record whose sphere did not take it (an inactive sphere reads only
// messages without data) is freed with its message; so is every record
// still queued when the flight ends.
TEST_F(CActionSphereControlTest, RecordsNotTakenAreFreed) {
  CActionSphereControl* control = build();
  EXPECT_TRUE(run(control, {CActionSphereControl::kDeactivateSelf}, {}));
  steps(1);
  ASSERT_FALSE(nav(1)->isActive());
  EXPECT_TRUE(createShip(control, 0, 1, CActionSphereControl::kNoDeathFunction, 0, 0, 0));
  steps(1);
  EXPECT_EQ(control->getPendingCount(), 1);
  steps(1);
  EXPECT_EQ(control->getPendingCount(), 0);
  EXPECT_TRUE(created().empty());
  // Queued at the end of the flight: the sphere goes with the world and
  // takes its records along (the sanitizer build reports one left over).
  EXPECT_TRUE(createShip(control, 0, 1, CActionSphereControl::kNoDeathFunction, 0, 0, 0));
  EXPECT_EQ(control->getPendingCount(), 1);
  SpaceflightWorld::remove();
}

// The launch form starts at a launch bay of the numbered capital ship:
// the bay's world rotation, its centre as the position.
TEST_F(CActionSphereControlTest, CreateShipLaunchStartsAtALaunchBay) {
  CActionSphereControl* control = build();
  CapitalShip* ship = carrier(700);
  CapitalShipComponent* bay = ship->getComponentOfKind(ChildObject::kLauncher);
  ASSERT_NE(bay, nullptr);
  EXPECT_TRUE(createShipLaunch(control, 700));
  steps(1);
  const std::vector<Ship*> ships = created();
  ASSERT_EQ(ships.size(), 1u);
  Vector centre;
  bay->getWorld().transformPoint(bay->getCenter(), centre);
  const Xform& w = ships[0]->getWorld();
  EXPECT_FLOAT_EQ(w.m[3], centre.x);
  EXPECT_FLOAT_EQ(w.m[7], centre.y);
  EXPECT_FLOAT_EQ(w.m[11], centre.z);
  for (int32_t i : {0, 1, 2, 4, 5, 6, 8, 9, 10}) EXPECT_FLOAT_EQ(w.m[i], bay->getWorld().m[i]) << i;
  EXPECT_EQ(static_cast<FighterControl*>(ships[0]->getControl())->getPilotIndex(), 2);
}

// With two bays the generator picks one, in component order.
TEST_F(CActionSphereControlTest, CreateShipLaunchPicksABayAtRandom) {
  databuild::CapsSource source = databuild::demoCarrier();
  for (const databuild::CapsComponentSource& component : databuild::demoCarrier().components) {
    if (component.tag != "HANG") continue;
    databuild::CapsComponentSource second = component;
    second.tag = "LAUN";
    source.components.push_back(second);
  }
  CActionSphereControl* control = build();
  CapitalShip* ship = carrier(701, &source);
  std::vector<CapitalShipComponent*> bays;
  for (int32_t i = 0; i < ship->getComponentCount(); ++i) {
    if (ship->getComponent(i)->getPartKind() == ChildObject::kLauncher) bays.push_back(ship->getComponent(i));
  }
  ASSERT_EQ(bays.size(), 2u);
  ASSERT_NE(bays[0]->getWorld().m[11], bays[1]->getWorld().m[11]);
  for (uint32_t seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    RandomGenerator replay(seed);
    CapitalShipComponent* expected = bays[size_t(replay.next() % 2)];
    const std::string name = "spawn" + std::to_string(Ship::getSpawnCounter());
    seedRandom(seed);
    EXPECT_TRUE(createShipLaunch(control, 701));
    steps(1);
    Vector centre;
    expected->getWorld().transformPoint(expected->getCenter(), centre);
    const std::vector<Ship*> ships = created();
    const auto made = std::find_if(ships.begin(), ships.end(), [&](Ship* s) { return name == s->getName(); });
    ASSERT_NE(made, ships.end());
    EXPECT_FLOAT_EQ((*made)->getWorld().m[11], centre.z);
  }
}

// Nothing to launch from: no such object, not a capital ship, no bays.
// Nothing is made, and the word is done.
TEST_F(CActionSphereControlTest, CreateShipLaunchWithoutABayMakesNothing) {
  databuild::CapsSource source = databuild::demoCarrier();
  std::erase_if(source.components, [](const databuild::CapsComponentSource& c) { return c.tag == "LAUN"; });
  CActionSphereControl* control = build();
  carrier(702, &source);
  numbered(703, {0.0f, 0.0f, 0.0f});
  for (int32_t number : {702, 703, 704}) {
    SCOPED_TRACE(number);
    EXPECT_TRUE(createShipLaunch(control, number));
    EXPECT_EQ(control->getPendingCount(), 0);
  }
  steps(1);
  EXPECT_TRUE(created().empty());
}

// A nav number must name an installed sphere of the flight: outside 0 to
// 9, the main slot (gone once the flight is built) and slots past the
// sphere count are reported with the sphere and the number.
TEST_F(CActionSphereControlDeathTest, NavNumbersAreChecked) {
  struct Case {
    CommandWord word;
    const char* name;
  };
  const Case cases[] = {
      {CActionSphereControl::kHideNav, "CMD_NAV_HideNav"},
      {CActionSphereControl::kShowNav, "CMD_NAV_ShowNav"},
      {CActionSphereControl::kSetPlayerNav, "CMD_NAV_SetPlayerNav"},
      {CActionSphereControl::kSetInterceptPlayerNav, "CMD_NAV_SetInterceptPlayerNav"},
  };
  for (const Case& c : cases) {
    for (int32_t n : {-1, 0, 4, 10}) {
      const std::string message =
          std::string("DB : CActionSphereControl::doCmd \\(nav1\\) : ") + c.name + " - nav " + std::to_string(n) +
          " does not exist";
      EXPECT_DEATH(
          {
            CActionSphereControl* control = build();
            run(control, {c.word, uint32_t(kS1), uint32_t(kS1 + 1)}, {{kS1, n}, {kS1 + 1, 1}});
          },
          message)
          << c.name << " " << n;
    }
  }
}

TEST_F(CActionSphereControlDeathTest, BrokenCommandsAndMessagesAreFatal) {
  using C = CActionSphereControl;
  EXPECT_DEATH(run(build(), {C::kActivateNav, uint32_t(kS1)}, {{kS1, 2}}),
               "CActionSphereControl::doCmd \\(nav1\\) - CMD_NAV_ActivateNav not supported");
  EXPECT_DEATH(run(build(), {C::kDeactivateNav, uint32_t(kS1)}, {{kS1, 2}}),
               "CActionSphereControl::doCmd \\(nav1\\) - CMD_NAV_DeactivateNav not supported");
  // Ship types outside the table, when the command runs.
  for (int32_t type : {-1, Ship::kTypeCount}) {
    EXPECT_DEATH(createShip(build(), type, 1, C::kNoDeathFunction, 0, 0, 0),
                 "DB : CActionSphereControl::doCmd \\(nav1\\) : CMD_NAV_CreateShip - ship type " +
                     std::to_string(type) + " does not exist")
        << type;
  }
  // A pilot outside the table (0 to N), when the sphere builds the ship.
  const int32_t beyond = PilotTable::getCount() + 1;
  EXPECT_DEATH(
      {
        createShip(build(), 0, beyond, C::kNoDeathFunction, 0, 0, 0);
        steps(1);
      },
      "DB : CActionSphere::alter \\(nav1\\) - pilot " + std::to_string(beyond) + " \\(from " +
          std::to_string(beyond) + "\\) of a created ship does not exist");
  EXPECT_DEATH(
      {
        CActionSphereControl* control = build();
        run(control, {C::kDeactivateSelf}, {});
        steps(1);
        control->getFirstQueue().event(C::kMessageCreateShip, 1.0f, intptr_t(0));
        steps(1);
      },
      "DB : CActionSphere::inactiveAlter \\(nav1\\) - inactive action sphere cannot create ships!");
  EXPECT_DEATH(
      {
        resolver->missionCode = nullptr;
        missionCode("function Empty\n  _Assign_Fi s0, 1\nend\n");
        build("Empty");
        steps(3);
      },
      "DB : CActionSphere::alter \\(nav1\\) - program ended!");
}

}  // namespace
