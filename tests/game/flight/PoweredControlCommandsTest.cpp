/*
 * Runs short mission scripts on a flying ship and checks what their AI words do to its powered
 * control. scripted() wraps a script body into a function and puts a new ship under a recording
 * control, but the script itself runs only as steps() advances the world. A test then reads the
 * result from the control's lists, flags, offset, wing or first message queue, or counts how often
 * a word was handed over. Every step count leaves at least one step for each AI word, while
 * register assignments need no step of their own.
 */
#include "game/flight/PoweredControl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/flight/AIPriorityList.h"
#include "game/flight/Formation.h"
#include "game/flight/FormationManager.h"
#include "game/flight/ObjectRegistry.h"
#include "game/flight/PoweredControlFixture.h"
#include "game/flight/TargetPriorityList.h"

namespace {

// Each function ends by holding the ship in the world.
#define HOLD "  _Assign_Fi s7, 100\nhold_%s:\n  AI_WaitSeconds s7\n  _Goto hold_%s\n"

class PoweredControlCommandsTest : public PoweredControlFixture {
 protected:
  // A function of the body lines, the ship's script; the idle script
  // comes along for the numbered objects.
  Ship* scripted(const std::string& body, databuild::ShipSource source = fighterSource()) {
    // The hold loop keeps the script from running off its end, so the ship is still there to be
    // checked when a test steps longer than its words need. The macro has two %s marks, the label
    // and the jump, and both must get the same name.
    std::string hold = HOLD;
    for (size_t at = hold.find("%s"); at != std::string::npos; at = hold.find("%s")) hold.replace(at, 2, "x");
    missionCode(std::string(kIdleScript) + "function Test\n" + body + hold + "end\n");
    return flyer("Test", source);
  }
};
using PoweredControlCommandsDeathTest = PoweredControlCommandsTest;

// The three booster words are not the CRCs of their names as written here:
// the scripts below spell them in hex.
TEST_F(PoweredControlCommandsTest, WordsAreTheCrcsOfTheirNamesAndOperandBytes) {
  // The low byte of a word is its operand size, four bytes per operand: AI_DockTo takes five
  // operands, 20 bytes, and its word ends in 14 hex. A changed operand count therefore changes the
  // word even if the name stays.
  struct Case {
    const char* name;
    uint32_t bytes;
    uint32_t word;
  };
  // Sorted by word value, not by name. Later tests use some of these values as literals when they
  // count presentations, so a change here has to be made there too.
  const Case cases[] = {{"AI_FaceObjRelWorld", 16, 0x00474710},
                        {"AI_FaceObjRange", 8, 0x01aa4908},
                        {"AI_ResumeComms", 0, 0x05dd9800},
                        {"AI_AddToWing", 4, 0x19640f04},
                        {"AI_ClearAttackList", 0, 0x2887b000},
                        {"AI_AddToDefendList", 8, 0x2eab0508},
                        {"AI_GotoObjRelWorld", 16, 0x51648110},
                        {"AI_ClearIgnoreList", 0, 0x64e3b700},
                        {"AI_RemoveFromDefendList", 4, 0x683ba904},
                        {"AI_FireBullet", 4, 0x7e75cd04},
                        {"AI_ClearDefendList", 0, 0x810abb00},
                        {"AI_FireMissile", 4, 0x83596f04},
                        {"AI_AddToAttackList", 8, 0x87260e08},
                        {"AI_RemoveFromWing", 0, 0x8b4e5800},
                        {"AI_RemoveFromIgnoreList", 4, 0x8dd2a504},
                        {"AI_FaceObjRelFrame", 16, 0x8fc86a10},
                        {"AI_SendSpecialComm", 8, 0x90fc0708},
                        {"AI_GotoObjRange", 8, 0x98253e08},
                        {"AI_SetThrottle", 4, 0xa4145b04},
                        {"AI_SendComm", 4, 0xad933f04},
                        {"AI_SendSpecialCommFrom", 12, 0xbaaab50c},
                        {"AI_RemoveFromAttackList", 4, 0xc1b6a204},
                        {"AI_FaceObjRelFrameWorld", 28, 0xc76c201c},
                        {"AI_AddToIgnoreList", 8, 0xcb420908},
                        {"AI_DockTo", 20, 0xcbc66714},
                        {"AI_GotoObjRelFrameWorld", 28, 0xcbd7841c},
                        {"AI_GotoObjRelFrame", 16, 0xdeebac10},
                        {"AI_MuteComms", 0, 0xe0e9b800}};
  for (const Case& c : cases) EXPECT_EQ(word(c.name, c.bytes), c.word) << c.name;
}

// The percent is clamped to [0, 1] after scaling: 150 is full throttle,
// -20 none.
TEST_F(PoweredControlCommandsTest, SetThrottleClampsThePercent) {
  struct Case {
    int32_t percent;
    float throttle;
  };
  // The operand is a whole percent: 40 becomes 0.4, while 150 scales to 1.5 and -20 to -0.2 before
  // the clamp brings them to 1 and 0.
  const Case cases[] = {{150, 1.0f}, {-20, 0.0f}, {40, 0.4f}, {0, 0.0f}, {100, 1.0f}};
  for (const Case& c : cases) {
    scripted("  _Assign_Fi s0, " + std::to_string(c.percent) + "\n  AI_SetThrottle s0\n");
    steps(1);
    const std::vector<float> throttles = valuesOf(seen(), PoweredControl::kMessageThrottleSet);
    // An ASSERT, since the next line reads index 1 and a missing message would put that out of
    // bounds.
    ASSERT_EQ(throttles.size(), 2u) << c.percent;  // the construction's, then the word's
    EXPECT_FLOAT_EQ(throttles[1], c.throttle) << c.percent;
    EXPECT_EQ(control->presentations(0xa4145b04), 1) << c.percent;
  }
}

// Attack gets 5 and 6 at priority 30 and loses 6 again; defend takes only 6. Ignore takes both,
// and removing the missing object 99 from it changes nothing.
TEST_F(PoweredControlCommandsTest, ListWordsAddAndRemoveExistingObjects) {
  SpaceObject* a = numbered(5, {0, 0, 100});
  SpaceObject* b = numbered(6, {0, 0, 200});
  scripted(
      "  _Assign_Fi s0, 5\n  _Assign_Fi s1, 6\n  _Assign_Fi s2, 30\n  _Assign_Fi s3, 99\n  _Assign_Fi s4, 0\n"
      "  AI_AddToAttackList s0, s2\n"
      "  AI_AddToAttackList s1, s2\n"
      "  AI_AddToAttackList s3, s2\n"  // no object 99: nothing
      "  AI_AddToDefendList s1, s2\n"
      "  AI_AddToDefendList s0, s4\n"  // priority 0 adds nothing
      "  AI_AddToIgnoreList s0, s3\n"  // the second operand is not read
      "  AI_AddToIgnoreList s1, s2\n"
      "  AI_RemoveFromAttackList s1\n"
      "  AI_RemoveFromIgnoreList s3\n");
  steps(12);
  EXPECT_EQ(control->getAttackList()->getCount(), 1);
  EXPECT_EQ(control->getAttackList()->getPriority(a), 30);
  EXPECT_EQ(control->getDefendList()->getCount(), 1);
  EXPECT_EQ(control->getDefendList()->getPriority(b), 30);
  // The script passed 99 as second operand for this object and 30 for the other, yet both read
  // back as 1: the ignore list only records membership.
  EXPECT_EQ(control->getIgnoreList()->getPriority(a), 1);
  EXPECT_EQ(control->getIgnoreList()->getPriority(b), 1);
}

// AI_RemoveFromDefendList comes after the clear, so it also shows that removing from an empty list
// does no harm. On the ignore list only object 6 is removed, and 5 must stay.
TEST_F(PoweredControlCommandsTest, ClearAndRemoveWordsEmptyTheLists) {
  SpaceObject* a = numbered(5, {0, 0, 100});
  SpaceObject* b = numbered(6, {0, 0, 200});
  scripted(
      "  _Assign_Fi s0, 5\n  _Assign_Fi s1, 6\n  _Assign_Fi s2, 30\n"
      "  AI_AddToAttackList s0, s2\n  AI_AddToDefendList s0, s2\n  AI_AddToIgnoreList s0, s2\n"
      "  AI_AddToDefendList s1, s2\n  AI_AddToIgnoreList s1, s2\n"
      "  AI_ClearAttackList\n  AI_ClearDefendList\n  AI_RemoveFromDefendList s1\n"
      "  AI_RemoveFromIgnoreList s1\n");
  steps(12);
  EXPECT_EQ(control->getAttackList()->getCount(), 0);
  EXPECT_EQ(control->getDefendList()->getCount(), 0);
  EXPECT_EQ(control->getIgnoreList()->getPriority(a), 1);
  EXPECT_EQ(control->getIgnoreList()->getPriority(b), 0);
  // scripted() points control at a new ship's control, so the checks on the first ship's lists
  // have to come before this call.
  scripted("  AI_ClearIgnoreList\n");
  steps(1);
  EXPECT_EQ(control->getIgnoreList()->getCount(), 0);
}

// The comm words finish at once (without a comm set a comm sends nothing;
// the special comm words are tested with their files in
// PoweredControlCommTest), mute and resume set and clear the flag.
TEST_F(PoweredControlCommandsTest, CommWordsFinishAtOnce) {
  scripted(
      "  _Assign_Fi s0, 1\n"
      "  AI_MuteComms\n"
      "  AI_SendComm s0\n");
  steps(4);
  EXPECT_TRUE(control->isMuted());
  // Four steps pass for two AI words, so a word that did not finish on its first presentation
  // would have been handed over again and counted twice.
  for (uint32_t w : {0xe0e9b800u, 0xad933f04u}) EXPECT_EQ(control->presentations(w), 1);
  scripted("  AI_ResumeComms\n");
  // Set by hand because this script mutes nothing. It has to come after scripted(), which replaces
  // the control, and before the step that runs the word.
  control->setMuted(true);
  steps(1);
  EXPECT_FALSE(control->isMuted());
}

// The word is written in hex; its last byte, 0c, stands for three operands. They are signed whole
// numbers turned into floats, and values this small convert exactly, so plain equality will do.
TEST_F(PoweredControlCommandsTest, TheOffsetWordSetsTheOffsetVector) {
  scripted("  _Assign_Fi s0, 10\n  _Assign_Fi s1, -20\n  _Assign_Fi s2, 30\n  0x2f9b960c s0, s1, s2\n");
  steps(1);
  EXPECT_EQ(control->getOffset().x, 10.0f);
  EXPECT_EQ(control->getOffset().y, -20.0f);
  EXPECT_EQ(control->getOffset().z, 30.0f);
}

// Untrusted types: a bullet type outside 0..22 or a missile type outside
// 0..27 fires nothing, and the word finishes.
TEST_F(PoweredControlCommandsTest, FireWordsWithTypesOutsideTheTablesFireNothing) {
  // -1 lies just below both ranges and 23 just past the last bullet type; the other two are far
  // outside.
  for (int32_t type : {-1, 23, 99, 1 << 30}) {
    scripted("  _Assign_Fi s0, " + std::to_string(type) + "\n  AI_FireBullet s0\n  AI_FireMissile s0\n");
    steps(2);
    const Messages messages = seen();
    EXPECT_TRUE(valuesOf(messages, PoweredControl::kMessageTrigger).empty()) << type;
    EXPECT_TRUE(valuesOf(messages, PoweredControl::kMessageFireMissile).empty()) << type;
    EXPECT_EQ(control->presentations(0x7e75cd04), 1) << type;
    EXPECT_EQ(control->presentations(0x83596f04), 1) << type;
  }
}

// An order whose object cannot be found must not hold up the script. If one waited for its target,
// the words behind it would never be presented and their counts would be 0.
TEST_F(PoweredControlCommandsTest, OrderWordsOnAMissingObjectFinishAtOnce) {
  scripted(
      "  _Assign_Fi s0, 99\n  _Assign_Fi s1, 0\n"
      "  AI_FaceObjRange s0, s1\n  AI_GotoObjRange s0, s1\n  AI_FaceObjRelWorld s0, s1, s1, s1\n"
      "  AI_GotoObjRelFrameWorld s0, s1, s1, s1, s1, s1, s1\n"
      "  AI_DockTo s0, s1, s1, s1, s1\n");
  steps(6);
  // The same order as in the script, with the values from the word table in the first test.
  for (uint32_t w : {0x01aa4908u, 0x98253e08u, 0x00474710u, 0xcbd7841cu, 0xcbc66714u}) {
    EXPECT_EQ(control->presentations(w), 1) << std::hex << w;
  }
}

TEST_F(PoweredControlCommandsTest, BoostersOfTheirShipTypes) {
  struct Case {
    uint32_t typeIndex;
    const char* word;
    int32_t message;
  };
  // Type 6 has a word for switching on and one for switching off; type 20 is tested with switching
  // on alone.
  const Case cases[] = {{6, "0x6f427000", PoweredControl::kMessageBoosterOn},
                        {6, "0xe54c2700", PoweredControl::kMessageBoosterOff},
                        {20, "0xad4bc300", PoweredControl::kMessageBoosterOn}};
  for (const Case& c : cases) {
    databuild::ShipSource source = fighterSource();
    source.typeIndex = c.typeIndex;
    // The picture number depends on the ship type, so the picture is written for each case before
    // its ship is built.
    writePicture(Ship::kPictureBase + c.typeIndex);
    scripted(std::string("  ") + c.word + "\n", source);
    steps(1);
    // Switching off also sends 1.0, so the message id, not the value, tells on from off. Comparing
    // the whole vector also rules out a second message.
    EXPECT_EQ(valuesOf(seen(), c.message), std::vector<float>{1.0f}) << c.word;
  }
}

TEST_F(PoweredControlCommandsDeathTest, BoostersOfOtherShipTypesAreFatal) {
  struct Case {
    const char* word;
    const char* message;
  };
  const Case cases[] = {{"0x6f427000", "Attempted to AI_EngageVorlBooster in a non-vorl.  \\[flyer\\]"},
                        {"0xe54c2700", "Attempted to AI_DisengageVorlBooster in a non-vorl.  \\[flyer\\]"},
                        {"0xad4bc300", "Attempted to AI_EngageTirrelBooster in a non-tirrel.  \\[flyer\\]"}};
  for (const Case& c : cases) {
    // The block runs in a child process that is expected to exit, so the ship is built inside it
    // and nothing it does reaches the next case. The expected text is a regular expression, hence
    // the escaped brackets around the ship's name.
    EXPECT_EXIT(
        {
          scripted(std::string("  ") + c.word + "\n");
          steps(1);
        },
        testing::ExitedWithCode(1), c.message)
        << c.word;
  }
}

// Joining takes the leader's wing; leaving makes a wing of one's own.
TEST_F(PoweredControlCommandsTest, WingWords) {
  // Object 5 needs a wing before the script runs, because joining something that is no wing leader
  // is fatal. The wing's id is the CRC of its leader's name.
  Formation::addToWing(0, numbered(5, {0, 0, 100}));
  const uint32_t wing = Formation::nameCrc(ObjectRegistry::findByNumber(5));
  Ship* ship = scripted("  _Assign_Fi s0, 5\n  AI_AddToWing s0\n");
  steps(1);
  EXPECT_EQ(control->getWingId(), wing);
  // Index 1 is the place behind the leader, who was added first.
  EXPECT_EQ(Formation::getWingMember(wing, 1), ship);
  // This second ship joins the same wing and leaves it in the next step, ending as leader of a
  // wing whose id comes from its own name.
  ship = scripted("  _Assign_Fi s0, 5\n  AI_AddToWing s0\n  AI_RemoveFromWing\n");
  steps(2);
  EXPECT_EQ(control->getWingId(), Formation::nameCrc(ship));
  EXPECT_EQ(Formation::getWingLeader(control->getWingId()), ship);
  // Wings are reached through static calls rather than fixture members, so the test clears them
  // itself and leaves none to the next one.
  FormationManager::remove();
}

TEST_F(PoweredControlCommandsDeathTest, WingWordsWithoutAWingOrLeaderAreFatal) {
  EXPECT_EXIT(
      {
        scripted("  AI_RemoveFromWing\n");
        steps(1);
      },
      testing::ExitedWithCode(1), "AI_RemoveFromWing: object not on a formation. \\[flyer\\]");
  // The 4d in the expected text is the operand 77 printed in hex: 4 * 16 + 13.
  EXPECT_EXIT(
      {
        scripted("  _Assign_Fi s0, 77\n  AI_AddToWing s0\n");
        steps(1);
      },
      testing::ExitedWithCode(1), "AI_AddToWing: CRC 4d is not defined as a wing leader in flyer's program.");
}

// A word is computed from whatever name the script gives, so a misspelled one still assembles and
// only fails when the ship reaches it.
TEST_F(PoweredControlCommandsDeathTest, WordsNobodyKnowsGoDownToTheSpaceControl) {
  EXPECT_EXIT(
      {
        scripted("  AI_NoSuchThing\n");
        steps(1);
      },
      testing::ExitedWithCode(1), "flyer: Unknown AI command attempted");
}

}  // namespace
