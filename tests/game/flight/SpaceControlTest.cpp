#include "game/flight/SpaceControl.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/flight/FlightFixture.h"

namespace {

// Each test function ends in MARK and then holds the object in the world
// for ever.
#define HOLD "  MARK\nhold:\n  HOLD\n  _Goto hold\n"
constexpr const char* kScripts =
    "function Wait0\n"
    "  _Assign_Fi s0, 0\n"
    "  AI_WaitSeconds s0\n" HOLD
    "end\n"
    "function Wait2\n"
    "  _Assign_Fi s0, 2\n"
    "  AI_WaitSeconds s0\n" HOLD
    "end\n"
    "function WaitMs\n"
    "  _Assign_Fi s0, 500\n"
    "  AI_WaitMilliseconds s0\n" HOLD
    "end\n"
    "function Wait300\n"
    "  _Assign_Fi s0, 300\n"
    "  AI_WaitMilliseconds s0\n" HOLD
    "end\n"
    "function WhileInactive\n"
    "  0x90b67500\n" HOLD
    "end\n"
    "function Movie\n"
    "  _Assign_Fi s1, 42\n"
    "  SYS_PlayMovie s1\n" HOLD
    "end\n"
    "function Ends\n"
    "  _Assign_Fi s0, 0\n"
    "end\n"
    "function Unknown\n"
    "  AI_NoSuchThing\n"
    "end\n"
    // The handler does some 30 commands every turn and sets event 0 when
    // the flag Fire is set; the event waits a second.
    "function Handler\n"
    "  _Assign_Fi s2, 0\n"
    "  _Add_FFi s2, s2, 1\n  _Add_FFi s2, s2, 1\n  _Add_FFi s2, s2, 1\n  _Add_FFi s2, s2, 1\n"
    "  _Add_FFi s2, s2, 1\n  _Add_FFi s2, s2, 1\n  _Add_FFi s2, s2, 1\n  _Add_FFi s2, s2, 1\n"
    "  _Add_FFi s2, s2, 1\n  _Add_FFi s2, s2, 1\n  _Add_FFi s2, s2, 1\n  _Add_FFi s2, s2, 1\n"
    "  _Add_FFi s2, s2, 1\n  _Add_FFi s2, s2, 1\n  _Add_FFi s2, s2, 1\n  _Add_FFi s2, s2, 1\n"
    "  _Add_FFi s2, s2, 1\n  _Add_FFi s2, s2, 1\n  _Add_FFi s2, s2, 1\n  _Add_FFi s2, s2, 1\n"
    "  _Add_FFi s2, s2, 1\n  _Add_FFi s2, s2, 1\n  _Add_FFi s2, s2, 1\n  _Add_FFi s2, s2, 1\n"
    "  _Assign_Fi s3, 0\n"
    "  _If_F Fire\n  {\n    SYS_EventSet s3\n  }\n"
    "end\n"
    "function Event0\n"
    "  _Assign_Fi s0, 1\n"
    "  AI_WaitSeconds s0\n"
    "end\n"
    "function Death\n"
    "  _Add_FFi Deaths, Deaths, 1\n"
    "end\n";
#undef HOLD

// A control that records the words it is handed and what its object sees
// in the first queue in each step.
class ProbeControl : public SpaceControl {
 public:
  bool doCmd(const CommandWord* word) override {
    words.push_back(*word);
    if (*word == databuild::scriptCommandWord("MARK", 0)) return true;
    if (*word == databuild::scriptCommandWord("HOLD", 0)) return false;
    return SpaceControl::doCmd(word);
  }
  std::vector<uint32_t> words;
};

class SpaceControlTest : public FlightFixture {
 protected:
  void SetUp() override {
    FlightFixture::SetUp();
    resolver->missionFlags = flagList("flags\n long Fire 0\n long Deaths 0\nend\n");
    missionCode(kScripts);
  }
  // A ship in list 0 with a probe control on the function.
  ProbeControl* ship(const char* functionName) {
    SpaceObject* object = makeObject(functionName);
    auto* control = new (MM_HERE) ProbeControl;
    object->setControl(control);
    if (functionName != nullptr) control->getProgram()->start(function(functionName));
    EXPECT_TRUE(SpaceflightWorld::addObject(object, SpaceflightWorld::kShips));
    return control;
  }
  // Presentations of a word until the next one follows it.
  static int presentationsOf(const ProbeControl* control, uint32_t word) {
    int n = 0;
    for (uint32_t w : control->words) n += w == word ? 1 : 0;
    return n;
  }
};
using SpaceControlDeathTest = SpaceControlTest;

TEST_F(SpaceControlTest, WaitsAreDoneOnTheirPresentations) {
  struct Case {
    const char* function;
    const char* word;
    int presentations;
  };
  // 0 s: the first presentation arms the wait; 2 s: 64 steps of 1/32 s
  // after arming; 0.5 s: 16.
  const Case cases[] = {
      {"Wait0", "AI_WaitSeconds", 2}, {"Wait2", "AI_WaitSeconds", 65}, {"WaitMs", "AI_WaitMilliseconds", 17}};
  for (const Case& c : cases) {
    ProbeControl* control = ship(c.function);
    const uint32_t wait = word(c.word, 4);
    const uint32_t mark = word("MARK", 0);
    for (int i = 0; i < 200 && presentationsOf(control, mark) == 0; ++i) steps(1);
    EXPECT_EQ(presentationsOf(control, wait), c.presentations) << c.function;
    EXPECT_EQ(control->words.back(), mark) << c.function;
  }
}

TEST_F(SpaceControlTest, TheRemainderOfAWaitStaysUntilTheNextWord) {
  ProbeControl* control = ship("Wait300");
  // Armed, then 10 steps: 10/32 s is the first sum past 0.3 s.
  steps(11);
  EXPECT_EQ(control->getWaitElapsed(), 10.0f / 32.0f - 300.0f * 0.001f);
  EXPECT_EQ(control->getWaitState(), SpaceControl::kWaitRunning);
  EXPECT_EQ(presentationsOf(control, word("MARK", 0)), 0);
  steps(1);  // the next word resets the wait
  EXPECT_EQ(control->getWaitState(), SpaceControl::kWaitIdle);
  EXPECT_EQ(control->getWaitElapsed(), 0.0f);
  EXPECT_EQ(presentationsOf(control, word("MARK", 0)), 1);
}

TEST_F(SpaceControlTest, AnEmptyOrEndedScriptRemovesItsObject) {
  for (const char* function : {static_cast<const char*>(nullptr), "Ends"}) {
    ProbeControl* control = ship(function);
    Object* object = control->getOwner();
    ASSERT_TRUE(listed(SpaceflightWorld::kShips, object));
    steps(1);
    EXPECT_FALSE(listed(SpaceflightWorld::kShips, object)) << (function ? function : "no script");
    EXPECT_EQ(SpaceflightWorld::getAIQ()->getCount(), 0);
  }
}

TEST_F(SpaceControlTest, WaitingWhileTheObjectIsInactive) {
  ProbeControl* control = ship("WhileInactive");
  SpaceObject* object = SpaceObject::from(control->getOwner());
  object->deactivate();
  steps(3);
  EXPECT_EQ(presentationsOf(control, 0x90b67500), 3);
  object->activate();
  steps(2);
  EXPECT_EQ(presentationsOf(control, 0x90b67500), 4);
  EXPECT_EQ(presentationsOf(control, word("MARK", 0)), 1);
}

TEST_F(SpaceControlTest, PlayMovieOpensTheMovieScreen) {
  static int shown = -1;
  CampaignHooks::setOpener(CampaignHooks::kMovie, [](int32_t movie) { shown = movie; });
  ProbeControl* control = ship("Movie");
  steps(2);
  EXPECT_EQ(shown, 42);
  EXPECT_EQ(presentationsOf(control, word("MARK", 0)), 1);
}

// A message posted in step k is read by the object's systems in step k and
// is gone in step k + 1, whichever queue it was posted to.
TEST_F(SpaceControlTest, AControlMessageLivesOneStep) {
  class Reader : public SpaceObject {
   public:
    Reader() : SpaceObject(OBJECT_SHIP, nullptr) {}
    bool alter(float dt) override {
      seen.clear();
      ControlMessageQueue* queue = getControl()->getInputQueue();
      for (queue->rewind(); !queue->atEnd(); queue->next()) {
        int32_t id = 0;
        queue->get(&id, static_cast<float*>(nullptr), nullptr);
        seen.push_back(id);
      }
      return SpaceObject::alter(dt);
    }
    std::vector<int32_t> seen;
  };
  class Poster : public SpaceControl {
   public:
    void process() override {
      SpaceControl::process();
      if (postNow) getSecondQueue().event(7, 0.5f, intptr_t(0));
      postNow = false;
    }
    bool postNow = false;
  };
  auto* reader = new (MM_HERE) Reader;
  auto* poster = new (MM_HERE) Poster;
  reader->setControl(poster);
  poster->getProgram()->start(function("Wait2"));
  ASSERT_TRUE(SpaceflightWorld::addObject(reader, SpaceflightWorld::kShips));
  steps(1);
  EXPECT_TRUE(reader->seen.empty());
  poster->postNow = true;
  steps(1);
  EXPECT_EQ(reader->seen, std::vector<int32_t>{7});
  steps(1);
  EXPECT_TRUE(reader->seen.empty());
  // A delivery straight to the first queue is read at the next step.
  poster->getFirstQueue().event(47, 1.0f, intptr_t(0));
  steps(1);
  EXPECT_EQ(reader->seen, std::vector<int32_t>{47});
  steps(1);
  EXPECT_TRUE(reader->seen.empty());
}

// The handler runs every turn while the main program waits for hundreds of
// turns: each handler run has its own budget, so the guard never trips. A
// firing event takes precedence over the wait (which starts again for the
// event's own word); when the event's function ends the program goes on
// after the word it was waiting at.
TEST_F(SpaceControlTest, AHandlerEveryTurnNeverTripsTheGuard) {
  ProbeControl* control = ship("Wait2");
  control->getProgram()->setEventHandler(function("Handler"));
  control->getProgram()->addEvent(function("Event0"));
  const uint32_t wait = word("AI_WaitSeconds", 4);
  steps(40);
  EXPECT_EQ(control->getWaitElapsed(), 39.0f / 32.0f);
  resolver->setFlagValue(crcString("Fire"), 1);
  steps(1);  // the event's wait is armed
  EXPECT_EQ(control->getWaitElapsed(), 0.0f);
  EXPECT_EQ(control->getProgram()->getRunningMask(), 1u);
  resolver->setFlagValue(crcString("Fire"), 0);
  steps(32);
  EXPECT_EQ(presentationsOf(control, word("MARK", 0)), 0);
  steps(1);
  EXPECT_EQ(presentationsOf(control, word("MARK", 0)), 1);
  EXPECT_EQ(control->getProgram()->getRunningMask(), 0u);
  steps(400);
  EXPECT_FALSE(control->getProgram()->hasFailed());
  EXPECT_EQ(control->words.back(), word("HOLD", 0));
  EXPECT_EQ(presentationsOf(control, wait), 40 + 33);
}

TEST_F(SpaceControlTest, HitsByTheSamePilotAreCounted) {
  ProbeControl* control = ship("Wait2");
  SpaceObject* a = makeObject("a");
  SpaceObject* b = makeObject("b");
  a->pilotIndex = 3;
  b->pilotIndex = 4;
  control->onHitBy(a);
  control->onHitBy(a);
  EXPECT_EQ(control->getLastShooter(), 3);
  EXPECT_EQ(control->getRepeatedHits(), 2);
  control->onHitBy(b);
  EXPECT_EQ(control->getLastShooter(), 4);
  EXPECT_EQ(control->getRepeatedHits(), 1);
  // Not registered: the last shooter is forgotten when asked for.
  EXPECT_EQ(control->lastShooterObject(), nullptr);
  EXPECT_EQ(control->getLastShooter(), 0);
  ASSERT_TRUE(ObjectRegistry::add(b));
  control->onHitBy(b);
  EXPECT_EQ(control->lastShooterObject(), b);
  delete a;
  delete b;
}

TEST_F(SpaceControlTest, TheDeathScriptRunsOnce) {
  ProbeControl* control = ship("Wait2");
  auto* death = new (MM_HERE) CSFProgram;
  death->start(function("Death"));
  control->setDeathProgram(death);
  SpaceObject* killer = makeObject("killer");
  killer->pilotIndex = 8;
  control->onDestroyed(killer);
  EXPECT_EQ(flag("Deaths"), 1);
  EXPECT_EQ(control->getKiller(), 8);
  EXPECT_EQ(control->getDeathProgram(), nullptr);
  control->onDestroyed(nullptr);
  EXPECT_EQ(flag("Deaths"), 1);
  delete killer;
}

TEST_F(SpaceControlTest, TheAIQueueCursorStaysInTheQueue) {
  ship("Wait2");
  ship("Wait2");
  ship("Wait2");
  SpaceControl::cursorReset();
  EXPECT_EQ(SpaceControl::cursorCurrent(), SpaceflightWorld::getAIQ()->get(0));
  for (int i = 0; i < 5; ++i) SpaceControl::cursorNext();
  EXPECT_EQ(SpaceControl::cursorIndex(), 2);
  EXPECT_EQ(SpaceControl::cursorCurrent(), SpaceflightWorld::getAIQ()->get(2));
  for (int i = 0; i < 5; ++i) SpaceControl::cursorPrevious();
  EXPECT_EQ(SpaceControl::cursorIndex(), 0);
}

TEST_F(SpaceControlDeathTest, BrokenUseIsFatal) {
  EXPECT_DEATH(ship("Unknown"); steps(1), "Unknown: Unknown AI command attempted: ");
  EXPECT_DEATH(SpaceControl(makeObject("owner")), "Non-null control created.");
  EXPECT_DEATH(
      {
        SpaceObject* object = makeObject("twice");
        auto* control = new (MM_HERE) SpaceControl;
        object->setControl(control);
        control->SetOwner(object);
      },
      "SetOwner called twice for this object.");
}

}  // namespace
