/*
 * Checks the formation table and the wings whose members take their slots from it. Table tests
 * turn a source description into bytes, load them through an Iff in memory and read the entries
 * back. Wing tests put ships under powered controls and join them to wings whose id is the CRC of
 * the leader's name. Membership is kept on two sides, the wing record and the id in each ship's
 * control, so several tests compare both. The table outlives a single test, which is why the
 * fixture clears it before and after; fatal cases run in a child process that must exit with code
 * 1.
 */
#include "game/flight/Formation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "databuild/FormationWriter.h"
#include "engine/engine/Crc.h"
#include "engine/engine/Iff.h"
#include "game/flight/FormationManager.h"
#include "game/flight/PoweredControlFixture.h"

namespace {

// Exact: the table holds what the file wrote.
bool same(const Vector& a, const Vector& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

class FormationTest : public PoweredControlFixture {
 protected:
  void SetUp() override {
    PoweredControlFixture::SetUp();
    // Clearing comes after the base set-up, so a test starts with zero slots in the formations it
    // does not load itself; several tests expect that zero.
    FormationManager::clearTable();
  }
  void TearDown() override {
    // The manager and its table go first, while the base fixture's state still stands; the order
    // mirrors SetUp.
    FormationManager::remove();
    FormationManager::clearTable();
    PoweredControlFixture::TearDown();
  }

  // A ship under a powered control, named, flying the given formation when
  // it leads.
  Ship* ship(const char* name, uint32_t formation = 0) {
    // Only the formation index differs from the stock fighter. Ships share the origin, since
    // nothing here depends on where they fly.
    databuild::ShipSource source = fighterSource();
    source.formationClass = formation;
    return flyer(nullptr, source, Vector::zero, name);
  }
  // Reads the id held by the ship's control, not the wing record, so a test notices when a
  // hand-over updates one and not the other.
  static uint32_t wingOf(const Ship* s) { return controlOf(s)->getWingId(); }
  // Null for a ship with no control or one of another class. The callers use the result unchecked,
  // so pass only ships that still have the control they got from ship().
  static PoweredControl* controlOf(const Ship* s) { return dynamic_cast<PoweredControl*>(s->getControl()); }

  // Reads a formation file from memory.
  static bool load(const databuild::FormationsSource& source) {
    bytes = databuild::formationFile(source);
    Iff iff;
    // The Iff gets a pointer into bytes, so the vector must stay unchanged until the load is done.
    iff.setBuffer(false, bytes.data(), int32_t(bytes.size()));
    return FormationManager::load(iff);
  }
  // Static so that the static load() and the captureless lambda of the broken-file test can both
  // fill it.
  static inline std::vector<uint8_t> bytes;
};
using FormationDeathTest = FormationTest;

// ---------------------------------------------------------------------------
// The table

TEST_F(FormationTest, TheFileFillsTheFormationsItNames) {
  databuild::FormationsSource source;
  source.formType = "ANY_";  // any outer form type is read
  source.formations.push_back(databuild::veeFormation(3, 4));
  // An arbitrary number that must come back unchanged from the loaded entry.
  source.formations.back().kept = 77;
  source.formations.push_back(databuild::veeFormation(14, 2));
  ASSERT_TRUE(load(source));

  const FormationManager::FormationEntry* vee = FormationManager::getFormation(3);
  ASSERT_NE(vee, nullptr);
  EXPECT_EQ(vee->slotCount, 4);
  EXPECT_EQ(vee->kept, 77);
  // Slot 2: second rank, left; its aim point 100 ahead of it.
  EXPECT_TRUE(same(vee->slotPositions[2], Vector(-30.0f, 0.0f, -30.0f)));
  // Only z differs from the slot: -30 + 100 = 70.
  EXPECT_TRUE(same(vee->aimPoints[2], Vector(-30.0f, 0.0f, 70.0f)));
  EXPECT_EQ(FormationManager::getFormation(14)->slotCount, 2);
  // Formations the file does not name stay as they were.
  EXPECT_EQ(FormationManager::getFormation(0)->slotCount, 0);
  // An index outside 0..14 gives null, while a valid formation that was never filled gives an
  // entry with zero slots. Callers have to tell the two apart.
  EXPECT_EQ(FormationManager::getFormation(15), nullptr);
  EXPECT_EQ(FormationManager::getFormation(-1), nullptr);
}

// Bad indices are skipped with a warning and the rest still read; slots
// beyond ten are read and dropped.
TEST_F(FormationTest, BadIndicesAreSkippedAndExtraSlotsDropped) {
  databuild::FormationsSource source;
  // One past the end, below zero and far outside. They stand before the good formations, so
  // reading 5 correctly shows that the skipped forms were stepped over whole.
  for (int32_t bad : {15, -1, 1000}) source.formations.push_back(databuild::veeFormation(bad, 3));
  source.formations.push_back(databuild::veeFormation(5, 12));
  source.formations.push_back(databuild::veeFormation(6, 0));
  ASSERT_TRUE(load(source));
  const FormationManager::FormationEntry* big = FormationManager::getFormation(5);
  EXPECT_EQ(big->slotCount, FormationManager::kSlotCount);
  // The last slot that is kept. Its numbers fit a rank of (9 + 1) / 2 = 5 at 30 units a rank, with
  // odd slots on the positive x side.
  EXPECT_TRUE(same(big->slotPositions[9], Vector(150.0f, 0.0f, -150.0f)));
  EXPECT_EQ(FormationManager::getFormation(6)->slotCount, 0);
  for (int32_t i = 0; i < FormationManager::kFormationCount; ++i) {
    // Formation 6 belongs here too: a form with no slots is accepted and leaves a count of zero.
    if (i != 5) {
      EXPECT_EQ(FormationManager::getFormation(i)->slotCount, 0) << i;
    }
  }
}

TEST_F(FormationTest, TheDemoFileHoldsAllFifteen) {
  ASSERT_TRUE(load(databuild::demoFormations()));
  for (int32_t i = 0; i < FormationManager::kFormationCount; ++i) {
    // A lower bound, so the demo formations may gain slots without a change here.
    EXPECT_GE(FormationManager::getFormation(i)->slotCount, 4) << i;
  }
}

TEST_F(FormationDeathTest, BrokenFilesAreFatal) {
  struct Case {
    const char* what;
    databuild::FormationsSource source;
    const char* message;
  };
  // Wraps one damaged formation in an otherwise normal file, so the message can only come from
  // that damage.
  auto with = [](databuild::FormationSource formation) {
    databuild::FormationsSource source;
    source.formations.push_back(formation);
    return source;
  };
  databuild::FormationSource tooMany = databuild::veeFormation(2, 3);
  // The writer still emits the three slots it was given; only the count in the header says four.
  tooMany.slotCount = 4;
  databuild::FormationSource huge = databuild::veeFormation(2, 1);
  // The largest int32_t. The message names the one chunk that follows, so the count is held
  // against the chunks present instead of being trusted as a loop bound.
  huge.slotCount = 0x7fffffff;
  databuild::FormationSource negative = databuild::veeFormation(2, 1);
  negative.slotCount = -1;
  databuild::FormationSource shortSlot = databuild::veeFormation(2, 2);
  // A slot is two vectors of three floats, 24 bytes; four fewer leaves 20, and the first short
  // slot ends the load.
  shortSlot.dropBytes = 4;
  const Case cases[] = {
      {"more slots than chunks", with(tooMany), "formation 2 has 4 slots, 3 slot chunks follow"},
      {"a huge slot count", with(huge), "formation 2 has 2147483647 slots, 1 slot chunks follow"},
      {"a negative slot count", with(negative), "formation 2 has -1 slots"},
      {"a short slot chunk", with(shortSlot), "slot 0 of formation 2 has 20 bytes, 24 needed"},
  };
  for (const Case& c : cases) {
    // The exit happens in the child, so the parent goes on to the next case with its own table
    // untouched.
    EXPECT_EXIT(load(c.source), testing::ExitedWithCode(1), c.message) << c.what;
  }
  // A formation form without its TYPE chunk, a short TYPE, no outer form.
  auto raw = [](const std::vector<uint8_t>& image) {
    // Takes a finished image, for damage that a FormationsSource cannot express.
    bytes = image;
    Iff iff;
    iff.setBuffer(false, bytes.data(), int32_t(bytes.size()));
    return FormationManager::load(iff);
  };
  databuild::IffForm noType("FRMS");
  noType.form("FRMN").chunk("SLOT").f32(1.0f);
  EXPECT_EXIT(raw(noType.bytes()), testing::ExitedWithCode(1), "formation without CHUNK TYPE");
  databuild::IffForm shortType("FRMS");
  // Two 32-bit values make 8 bytes where three are needed.
  shortType.form("FRMN").chunk("TYPE").i32(1).i32(0);
  EXPECT_EXIT(raw(shortType.bytes()), testing::ExitedWithCode(1), "CHUNK TYPE of 8 bytes, 12 needed");
  EXPECT_EXIT(raw(databuild::IffChunk("TYPE").bytes()), testing::ExitedWithCode(1), "no outer FORM");
}

TEST_F(FormationDeathTest, InstallingWhileWingsExistIsFatal) {
  // Wing id 0 asks for a wing led by the ship itself, under the CRC of its own name. That one
  // record is enough to make a second install fatal.
  Formation::addToWing(0, ship("alpha"));
  EXPECT_EXIT(FormationManager::install(), testing::ExitedWithCode(1), "Formation::install initialized twice.");
}

// ---------------------------------------------------------------------------
// Wings

TEST_F(FormationTest, AWingmanBeforeItsLeaderWaitsAtIndexOne) {
  Ship* leader = ship("alpha");
  Ship* wingman = ship("beta");
  const uint32_t wing = crcString("alpha");
  ASSERT_TRUE(Formation::addToWing(wing, wingman));
  EXPECT_EQ(wingOf(wingman), wing);
  // The count includes the empty slot held at index 0 for the leader: one wingman plus that slot
  // is 2.
  EXPECT_EQ(Formation::getWingSize(wing), 2);
  EXPECT_EQ(Formation::getWingLeader(wing), nullptr);
  EXPECT_EQ(Formation::getMemberIndex(wing, wingman), 1);
  EXPECT_FALSE(Formation::hasWingLeader(wingman, leader));
  // No leader, no slot: the wingman flies its idle order.
  Vector aim(1.0f, 1.0f, 1.0f);
  // Both vectors start away from zero, so the zeros below prove that a refused call still writes
  // its outputs.
  Vector slot(1.0f, 1.0f, 1.0f);
  EXPECT_FALSE(Formation::getSlotPoints(wing, wingman, aim, slot));
  EXPECT_TRUE(same(aim, Vector::zero));
  EXPECT_TRUE(same(slot, Vector::zero));

  // The leader takes index 0; the count stays.
  ASSERT_TRUE(Formation::addToWing(0, leader));
  EXPECT_EQ(Formation::getWingSize(wing), 2);
  EXPECT_EQ(Formation::getWingLeader(wing), leader);
  EXPECT_TRUE(Formation::isWingLeader(leader));
  EXPECT_FALSE(Formation::isWingLeader(wingman));
  EXPECT_TRUE(Formation::hasWingLeader(wingman, leader));
  EXPECT_TRUE(Formation::sameWing(leader, wingman));
  EXPECT_EQ(Formation::getWingMember(wing, 1), wingman);
  // i equal to the count (and beyond, and negative) is nobody.
  EXPECT_EQ(Formation::getWingMember(wing, 2), nullptr);
  EXPECT_EQ(Formation::getWingMember(wing, -1), nullptr);
  EXPECT_EQ(Formation::getWingMember(crcString("nobody"), 0), nullptr);
  EXPECT_EQ(Formation::getWingSize(crcString("nobody")), 0);
}

// The wingman's wing empties when it leaves before its leader came: the
// record with only an empty leader slot goes.
TEST_F(FormationTest, AWingWithOnlyAnEmptyLeaderSlotGoes) {
  Ship* wingman = ship("beta");
  Formation::addToWing(crcString("alpha"), wingman);
  Formation::removeFromWing(crcString("alpha"), wingman);
  // An unknown id also reports size 0, so it is the record count that shows the record is really
  // gone.
  EXPECT_EQ(Formation::getWingCount(), 0);
  EXPECT_EQ(Formation::getWingSize(crcString("alpha")), 0);
}

// Two ships outside any wing compare as the same wing, so a true answer alone does not prove that
// a wing exists. A null ship never matches.
TEST_F(FormationTest, ShipsWithoutWingsShareTheNoWing) {
  Ship* a = ship("alpha");
  Ship* b = ship("beta");
  EXPECT_TRUE(Formation::sameWing(a, b));
  Formation::addToWing(0, a);
  EXPECT_FALSE(Formation::sameWing(a, b));
  EXPECT_FALSE(Formation::sameWing(a, nullptr));
}

// The leader of three leaves: the old member 1 leads under its own name,
// the last member moves up, every control follows the new id.
TEST_F(FormationTest, TheLeaderHandsTheWingToMemberOne) {
  Ship* lead = ship("alpha");
  Ship* second = ship("beta");
  Ship* third = ship("gamma");
  const uint32_t wing = crcString("alpha");
  Formation::addToWing(0, lead);
  Formation::addToWing(wing, second);
  Formation::addToWing(wing, third);
  ASSERT_EQ(Formation::getWingSize(wing), 3);

  Formation::removeFromWing(wing, lead);
  const uint32_t handed = crcString("beta");
  EXPECT_EQ(Formation::getWingSize(wing), 0);
  EXPECT_EQ(Formation::getWingSize(handed), 2);
  EXPECT_EQ(Formation::getWingLeader(handed), second);
  EXPECT_EQ(Formation::getMemberIndex(handed, third), 1);
  EXPECT_EQ(wingOf(second), handed);
  EXPECT_EQ(wingOf(third), handed);
  // The leaver's own id is the caller's business.
  EXPECT_EQ(wingOf(lead), wing);
  EXPECT_FALSE(Formation::isWingLeader(lead));

  // The last members leave: the record goes.
  Formation::removeFromWing(handed, third);
  Formation::removeFromWing(handed, second);
  EXPECT_EQ(Formation::getWingCount(), 0);
}

// A dying leader hands over and forms a wing of its own; a control that goes
// takes its ship out of the wing.
TEST_F(FormationTest, DeathAndDeletionLeaveTheWing) {
  Ship* lead = ship("alpha");
  Ship* second = ship("beta");
  Formation::addToWing(0, lead);
  Formation::addToWing(crcString("alpha"), second);
  controlOf(lead)->onDestroyed(nullptr);
  EXPECT_EQ(Formation::getWingLeader(crcString("beta")), second);
  EXPECT_EQ(wingOf(lead), crcString("alpha"));
  // The id comes from the name, so the new wing reuses the id that the handed-over wing has just
  // given up.
  EXPECT_EQ(Formation::getWingLeader(crcString("alpha")), lead);
  EXPECT_EQ(Formation::getWingSize(crcString("alpha")), 1);

  Formation::addToWing(crcString("beta"), ship("gamma"));
  ASSERT_EQ(Formation::getWingSize(crcString("beta")), 2);
  Ship* gamma = static_cast<Ship*>(Formation::getWingMember(crcString("beta"), 1));
  // Taking the control off is what ends the membership; the ship itself is still there.
  gamma->setControl(nullptr);
  EXPECT_EQ(Formation::getWingSize(crcString("beta")), 1);
}

TEST_F(FormationTest, AnEleventhMemberIsRefused) {
  Ship* lead = ship("lead");
  const uint32_t wing = crcString("lead");
  Formation::addToWing(0, lead);
  // Starts at 1 because the leader holds index 0; the loop therefore fills the wing exactly.
  for (int32_t i = 1; i < Formation::kMaxMembers; ++i) {
    ASSERT_TRUE(Formation::addToWing(wing, ship(("w" + std::to_string(i)).c_str()))) << i;
  }
  Ship* extra = ship("extra");
  EXPECT_FALSE(Formation::addToWing(wing, extra));
  EXPECT_EQ(Formation::getWingSize(wing), Formation::kMaxMembers);
  // A refusal leaves the ship's control with id 0, not with the id of the wing that turned it
  // away.
  EXPECT_EQ(wingOf(extra), 0u);
  // Joining twice does not take a second slot.
  EXPECT_TRUE(Formation::addToWing(wing, lead));
  EXPECT_EQ(Formation::getWingSize(wing), Formation::kMaxMembers);
}

TEST_F(FormationTest, SlotPointsComeFromTheLeadersFormation) {
  databuild::FormationsSource source;
  source.formations.push_back(databuild::veeFormation(4, 5));
  ASSERT_TRUE(load(source));
  Ship* lead = ship("alpha", 4);
  Formation::addToWing(0, lead);
  Ship* members[3] = {ship("beta"), ship("gamma"), ship("delta")};
  // The wingmen carry formation 0, which is empty in this test, so the points below can only come
  // from the leader's formation 4.
  for (Ship* m : members) Formation::addToWing(crcString("alpha"), m);
  Vector aim;
  Vector slot;
  ASSERT_TRUE(Formation::getSlotPoints(crcString("alpha"), members[2], aim, slot));
  // members[2] has index 3, the second rank on the right: 2 x 30 = 60 across and 60 back, with the
  // aim point at -60 + 100 = 40.
  EXPECT_TRUE(same(slot, Vector(60.0f, 0.0f, -60.0f)));
  EXPECT_TRUE(same(aim, Vector(60.0f, 0.0f, 40.0f)));
  ASSERT_TRUE(Formation::getSlotPoints(crcString("alpha"), lead, aim, slot));
  EXPECT_TRUE(same(slot, Vector::zero));
}

TEST_F(FormationDeathTest, SlotPointsOfMissingWingsOrStrangersAreFatal) {
  // Index 15 is wrong from the start, yet the first two calls report other faults: the wing is
  // looked up first, then the member, and only then the leader's formation.
  Ship* lead = ship("alpha", 15);
  Ship* stranger = ship("beta");
  Formation::addToWing(0, lead);
  Vector aim;
  Vector slot;
  EXPECT_EXIT(Formation::getSlotPoints(crcString("nobody"), lead, aim, slot), testing::ExitedWithCode(1),
              "Requested objectPosition for null formation.");
  EXPECT_EXIT(Formation::getSlotPoints(crcString("alpha"), stranger, aim, slot), testing::ExitedWithCode(1),
              "Could not locate object on formation.");
  // The ship file's formation index is checked where it is used.
  EXPECT_EXIT(Formation::getSlotPoints(crcString("alpha"), lead, aim, slot), testing::ExitedWithCode(1),
              "alpha flies formation 15, outside 0..14");
}

// Friendly-ship picking: once a wing leader is seen, no later plain ship
// replaces the choice.
TEST_F(FormationTest, PickFriendlyShipKeepsALeaderOnceSeen) {
  for (int i = 0; i < 8; ++i) ship(("plain" + std::to_string(i)).c_str());
  Ship* asker = ship("asker");
  std::vector<Object*> candidates;
  ObjectList* ships = SpaceflightWorld::getList(SpaceflightWorld::kShips);
  for (int32_t i = 0; i < ships->getCount(); ++i) {
    // Candidates keep the order of the ships list, which the indices 0 and 1 below depend on.
    if (ships->get(i) != asker) candidates.push_back(ships->get(i));
  }
  ASSERT_EQ(candidates.size(), 8u);
  // The leader stands second, so the ship before it can still be the pick, but the six after it
  // cannot.
  Formation::addToWing(0, candidates[1]);
  int leaders = 0;
  // The pick may differ from round to round, so many rounds are run and the leader only has to
  // turn up at least once.
  for (int round = 0; round < 40; ++round) {
    Object* picked = controlOf(asker)->pickFriendlyShip();
    EXPECT_TRUE(picked == candidates[0] || picked == candidates[1]) << round;
    leaders += picked == candidates[1] ? 1 : 0;
  }
  EXPECT_GT(leaders, 0);
}

}  // namespace
