/*
 * Exercises the registry's table of objects, its lookups by number, id and pilot index, and the
 * counts per side and ship type that follow the world lists. Adding an object fills the next
 * entry. Deleting the object clears that entry's pointer but leaves its id and the total count, so
 * the table does not shrink as objects die. The table and the world are static state, so the
 * fixture keeps the objects it registers and deletes them before the base teardown.
 */
#include "game/flight/ObjectRegistry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "game/flight/FlightFixture.h"

namespace {

class ObjectRegistryTest : public FlightFixture {
 protected:
  // Number and pilot are set before the add, so the entry is made from a finished object. The add
  // is expected to succeed; tests of a refusal call makeObject themselves and delete the result.
  SpaceObject* registered(const char* name, int32_t kind, int32_t number, int32_t pilot) {
    SpaceObject* object = makeObject(name, kind);
    object->objectNumber = number;
    object->pilotIndex = pilot;
    EXPECT_TRUE(ObjectRegistry::add(object));
    owned.push_back(object);
    return object;
  }
  void TearDown() override {
    for (SpaceObject* object : owned) delete object;
    FlightFixture::TearDown();
  }
  // Leaves the owned list first, or TearDown would delete the object a second time.
  void forget(SpaceObject* object) {
    std::erase(owned, object);
    delete object;
  }

  std::vector<SpaceObject*> owned;
};
using ObjectRegistryDeathTest = ObjectRegistryTest;

TEST_F(ObjectRegistryTest, LookupsByNumberIdAndPilot) {
  SpaceObject* nav = registered("nav", OBJECT_ACTION_SPHERE, 1, 0);
  SpaceObject* alpha = registered("alpha", OBJECT_SHIP, 10, 4);
  SpaceObject* carrier = registered("carrier", OBJECT_CAPITAL_SHIP, 11, 9);
  SpaceObject* crate = registered("crate", OBJECT_CARGO, 12, 5);  // cargo keeps no pilot
  EXPECT_EQ(ObjectRegistry::getCount(), 4);
  EXPECT_EQ(ObjectRegistry::findByNumber(10), alpha);
  EXPECT_EQ(ObjectRegistry::findByNumber(12), crate);
  EXPECT_EQ(ObjectRegistry::findByNumber(99), nullptr);
  EXPECT_EQ(ObjectRegistry::findById(carrier->getId()), carrier);
  EXPECT_EQ(ObjectRegistry::findByExtraId(4), alpha);
  EXPECT_EQ(ObjectRegistry::findByExtraId(9), carrier);
  // The crate was given pilot 5, yet its entry, index 3, holds pilot 0, so the search finds
  // nobody.
  EXPECT_EQ(ObjectRegistry::findByExtraId(5), nullptr);
  EXPECT_EQ(ObjectRegistry::getEntryPilot(3), 0);
  EXPECT_EQ(ObjectRegistry::getEntryNumber(0), 1);
  EXPECT_EQ(ObjectRegistry::getEntryObject(0), nav);
  // Entry indices outside the table read nothing.
  EXPECT_EQ(ObjectRegistry::getEntryObject(4), nullptr);
  EXPECT_EQ(ObjectRegistry::getEntryObject(-1), nullptr);
  // The last index is 255, so 256 is one past the whole table, while 4 above is only past the
  // entries in use.
  EXPECT_EQ(ObjectRegistry::getEntryId(256), 0u);
}

// Unpiloted objects all carry pilot index 0; 0 must find nobody.
TEST_F(ObjectRegistryTest, PilotIndexZeroIsNobody) {
  registered("nav", OBJECT_ACTION_SPHERE, 1, 0);
  registered("crate", OBJECT_CARGO, 2, 0);
  registered("drone", OBJECT_SHIP, 3, 0);
  EXPECT_EQ(ObjectRegistry::findByExtraId(0), nullptr);
}

TEST_F(ObjectRegistryTest, APilotsNewShipIsFoundAfterTheFirstIsDestroyed) {
  SpaceObject* first = registered("first", OBJECT_SHIP, 1, 6);
  SpaceObject* second = registered("second", OBJECT_SHIP, 2, 6);
  // With two ships of one pilot, the earlier entry wins.
  EXPECT_EQ(ObjectRegistry::findByExtraId(6), first);
  // Read now, because the pointer dangles once the ship is forgotten.
  const uint32_t firstId = first->getId();
  forget(first);
  EXPECT_EQ(ObjectRegistry::findByExtraId(6), second);
  // The entry stays, with a cleared pointer.
  EXPECT_EQ(ObjectRegistry::findByNumber(1), nullptr);
  EXPECT_EQ(ObjectRegistry::getEntryId(0), firstId);
  EXPECT_EQ(ObjectRegistry::getCount(), 2);
}

// The kind limit belongs to add alone: a turret of kind 27, just below it, is refused there but
// entered by addAny.
TEST_F(ObjectRegistryTest, OnlyKindsFromTwentyEightAreEntered) {
  SpaceObject* bullet = makeObject("bullet", OBJECT_BULLET);
  SpaceObject* turret = makeObject("turret", 27);
  EXPECT_FALSE(ObjectRegistry::add(bullet));
  EXPECT_FALSE(ObjectRegistry::add(turret));
  EXPECT_EQ(ObjectRegistry::getCount(), 0);
  EXPECT_TRUE(ObjectRegistry::addAny(turret));
  EXPECT_EQ(ObjectRegistry::getCount(), 1);
  delete bullet;
  delete turret;
}

// The 257th object is refused with a warning; nothing is overwritten.
TEST_F(ObjectRegistryTest, TheTableHoldsTwoHundredFiftySixEntries) {
  for (int32_t i = 0; i < ObjectRegistry::kCapacity; ++i) {
    registered(("n" + std::to_string(i)).c_str(), OBJECT_CARGO, i, 0);
  }
  // Number 1000 is used by no entry (they run from 0 to 255), so a failed search for it shows that
  // nothing was stored.
  SpaceObject* extra = makeObject("extra", OBJECT_CARGO);
  extra->objectNumber = 1000;
  EXPECT_FALSE(ObjectRegistry::add(extra));
  EXPECT_EQ(ObjectRegistry::getCount(), ObjectRegistry::kCapacity);
  EXPECT_EQ(ObjectRegistry::findByNumber(1000), nullptr);
  EXPECT_EQ(ObjectRegistry::getEntryNumber(255), 255);
  delete extra;
}

TEST_F(ObjectRegistryTest, WorldCountsFollowTheWorldLists) {
  SpaceObject* ship = makeObject("ship", OBJECT_SHIP, 4);
  ship->typeCode = 3;
  // The control is what makes the ship count; the crate below has none and leaves side 4 at one.
  attachIdle(ship);
  ASSERT_TRUE(SpaceflightWorld::addObject(ship, SpaceflightWorld::kShips));
  EXPECT_EQ(ObjectRegistry::getSideCount(4), 1);
  ASSERT_NE(ObjectRegistry::getShipTypeList(3), nullptr);
  EXPECT_EQ(ObjectRegistry::getShipTypeList(3)->count, 1);
  EXPECT_EQ(ObjectRegistry::getShipTypeList(3)->head->ship, ship);

  // A dormant ship is still counted; waking it up keeps one count.
  ASSERT_TRUE(SpaceflightWorld::moveObject(ship, SpaceflightWorld::kShips, SpaceflightWorld::kDormant));
  EXPECT_EQ(ObjectRegistry::getSideCount(4), 1);

  // An uncontrolled object and a sphere (kind 28) are not counted.
  SpaceObject* crate = makeObject("crate", OBJECT_CARGO, 4);
  ASSERT_TRUE(SpaceflightWorld::addObject(crate, SpaceflightWorld::kShips));
  EXPECT_EQ(ObjectRegistry::getSideCount(4), 1);

  // Removal names the list the ship is in now, dormant, not the one it first joined.
  SpaceflightWorld::removeObject(ship, SpaceflightWorld::kDormant, true);
  EXPECT_EQ(ObjectRegistry::getSideCount(4), 0);
  EXPECT_EQ(ObjectRegistry::getShipTypeList(3)->count, 0);
  EXPECT_EQ(ObjectRegistry::getShipTypeList(29), nullptr);
  EXPECT_EQ(ObjectRegistry::getSideCount(15), 0);
}

// A ship's type comes from its file: one outside 0 to 28 names no list, and
// the ship is still counted by its side.
TEST_F(ObjectRegistryTest, AShipTypeOutOfRangeNamesNoList) {
  for (int32_t bad : {-1, 29, 1000, INT32_MIN}) {
    SpaceObject* ship = makeObject("odd", OBJECT_SHIP, 2);
    ship->typeCode = bad;
    attachIdle(ship);
    ASSERT_TRUE(SpaceflightWorld::addObject(ship, SpaceflightWorld::kShips));
    EXPECT_EQ(ObjectRegistry::getSideCount(2), 1) << bad;
    // Looks through all the lists, so a bad type filed under some valid one would show.
    for (int32_t type = 0; type < ObjectRegistry::kShipTypes; ++type) {
      EXPECT_EQ(ObjectRegistry::getShipTypeList(type)->count, 0) << bad << " in list " << type;
    }
    // Brings side 2 back to zero for the next value, and shows that leaving copes with a bad type
    // too.
    SpaceflightWorld::removeObject(ship, SpaceflightWorld::kShips, true);
    EXPECT_EQ(ObjectRegistry::getSideCount(2), 0) << bad;
  }
}

// The ship outlives its entry here: TearDown deletes it after the table was emptied, so deletion
// must cope with an object the table no longer holds.
TEST_F(ObjectRegistryTest, ASecondInstallStartsEmpty) {
  registered("alpha", OBJECT_SHIP, 1, 2);
  ObjectRegistry::install();
  EXPECT_EQ(ObjectRegistry::getCount(), 0);
  EXPECT_EQ(ObjectRegistry::findByNumber(1), nullptr);
}

}  // namespace
