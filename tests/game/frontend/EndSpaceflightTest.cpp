// The end-of-flight screens without a flight: the death screen's camera
// wait and its menu, the traitor's menu at once, the abort that closes at
// its first update, the menu's retry, continue and quit, the simulator that
// closes where the menu would show, the one end request per flight, and the
// death-movie queue (its growth, its cap, continue playing it in order).
#include "game/frontend/EndSpaceflight.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "databuild/DemoEndFlight.h"
#include "databuild/LanguageWriter.h"
#include "engine/engine/Options.h"
#include "engine/ui/IoWinManager.h"
#include "game/flight/CSpaceflight.h"
#include "game/frontend/DeathMovieQueue.h"
#include "game/frontend/MoviePlaceholder.h"
#include "game/mission/CMcp.h"
#include "game/mission/CMission.h"
#include "game/mission/CampaignHooks.h"
#include "host/DebugOutput.h"
#include "platform/win95/Wind.h"
#include "support/MenuFixture.h"

namespace {

// Four steps of 1/32 s a frame, exactly on the virtual clock.
constexpr float kFrame = 0.125f;
constexpr int32_t kStepsPerFrame = 4;
// The menu's buttons (DemoEndFlight.cpp).
constexpr int32_t kButtonX = databuild::kDemoEndButtonX;

class EndSpaceflightTest : public MenuFixture {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    write("menu/rcq_menu.iff", databuild::demoEndFlightMenuFile());
    databuild::LanguageSectionSource texts;
    texts.language = "English";
    texts.section = EndSpaceflight::kTextSection;
    for (int32_t i = 0; i <= EndSpaceflight::kTraitorText; ++i)
      texts.strings.push_back({"text " + std::to_string(i), 0, 0});
    write("language/spacefli.eng", databuild::languageFile({texts}));
    gameOptions = GameOptions{};
    gameOptions.noPlayMovies = 1;
    CMission::simulatorMission = 0;
    EndSpaceflight::reset();
    DeathMovieQueue::install();
    host::startDebugCapture();
  }
  void TearDown() override {
    EndSpaceflight::reset();
    DeathMovieQueue::remove();
    CampaignHooks::reset();
    CMission::simulatorMission = 0;
    Wind::clearQuit();
    MenuFixture::TearDown();
  }

  // One frame of the screen's update.
  static IoWinResult frame(IoWin* screen) {
    passFrame(kFrame);
    return screen->update();
  }
  static bool loadAsked() { return host::debugCapture().find("loadGame - 'autosave'") != std::string::npos; }
  // The movie numbers of the movie screens on the stack, top first.
  static std::vector<int32_t> stackedMovies() {
    std::vector<int32_t> movies;
    for (IoWin* window = IoWinManager::stackTop(); window != nullptr; window = window->getNext())
      if (auto* movie = dynamic_cast<MoviePlaceholder*>(window)) movies.push_back(movie->getMovieNumber());
    return movies;
  }
};

struct DeathCase {
  const char* name;
  int32_t escapeAfterFrames;  // -1: no key
  int32_t menuAfterSteps;
};

class EndSpaceflightDeathTest : public EndSpaceflightTest, public testing::WithParamInterface<DeathCase> {};

// The death camera stays for 160 steps (5 s) unless Escape brings the menu
// at once; the world below stands still in every frame (the screen steps it).
TEST_P(EndSpaceflightDeathTest, MenuComesAfterTheDeathCameraOrAtEscape) {
  const DeathCase& c = GetParam();
  auto* death = new (MM_HERE) EndSpaceflightDeath(nullptr);
  EXPECT_EQ(IoWinManager::stackTop(), death);
  EXPECT_STREQ(death->getName(), "end spaceflight death");
  for (int32_t i = 0; death->getState() == EndSpaceflight::kDeathCamera && i < 100; ++i) {
    if (i == c.escapeAfterFrames) {
      EXPECT_EQ(send(death, IWE_KEY_DOWN, EndSpaceflight::kEscapeKey), IWR_HANDLED);
      break;
    }
    EXPECT_EQ(frame(death), IWR_HANDLED);
  }
  EXPECT_EQ(death->getState(), EndSpaceflight::kMenu);
  EXPECT_EQ(death->getSteps(), c.menuAfterSteps);
  // The menu stays and holds the flight below.
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(frame(death), IWR_HANDLED);
  EXPECT_FALSE(death->isClosing());
}

INSTANTIATE_TEST_SUITE_P(Cases, EndSpaceflightDeathTest,
                         testing::Values(DeathCase{"NoKey", -1, 160}, DeathCase{"EscapeAtOnce", 0, 0},
                                         DeathCase{"EscapeAfterTwoFrames", 2, 2 * kStepsPerFrame}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EndSpaceflightTest, OtherKeysDuringTheDeathCameraAreSwallowed) {
  auto* death = new (MM_HERE) EndSpaceflightDeath(nullptr);
  EXPECT_EQ(send(death, IWE_KEY_UP, EndSpaceflight::kEscapeKey), IWR_HANDLED);
  EXPECT_EQ(send(death, IWE_KEY_DOWN, 57), IWR_HANDLED);
  EXPECT_EQ(send(death, IWE_BUTTON_DOWN, 0, kButtonX, databuild::kDemoRetryButtonY), IWR_HANDLED);
  EXPECT_EQ(death->getState(), EndSpaceflight::kDeathCamera);
  EXPECT_EQ(send(death, IWE_SHUTDOWN), IWR_DELETE_PASS);
}

struct ChoiceCase {
  const char* name;
  bool traitor;
  int32_t buttonY;
  bool loads;
  bool quits;
  bool endsSeries;
};

class EndSpaceflightMenuTest : public EndSpaceflightTest, public testing::WithParamInterface<ChoiceCase> {};

// Each button of the menu closes the screen; the next update stops the
// flight and deletes it (answers 3).
TEST_P(EndSpaceflightMenuTest, ButtonsRetryContinueOrQuit) {
  const ChoiceCase& c = GetParam();
  EndSpaceflight* screen = nullptr;
  if (c.traitor) {
    screen = new (MM_HERE) EndSpaceflightTraitor(nullptr);
  } else {
    auto* death = new (MM_HERE) EndSpaceflightDeath(nullptr);
    send(death, IWE_KEY_DOWN, EndSpaceflight::kEscapeKey);
    screen = death;
  }
  EXPECT_EQ(screen->getState(), EndSpaceflight::kMenu);
  EXPECT_EQ(frame(screen), IWR_HANDLED);
  const bool doneBefore = CMcp::isDone();
  click(screen, kButtonX, c.buttonY);
  EXPECT_TRUE(screen->isClosing());
  EXPECT_EQ(loadAsked(), c.loads);
  EXPECT_EQ(Wind::quitFlag() != 0, c.quits);
  EXPECT_EQ(CMcp::isDone(), c.endsSeries || doneBefore);
  EXPECT_EQ(frame(screen), IWR_DELETE_STOP);
  EXPECT_TRUE(CSpaceflight::isFlightStopped());
  delete screen;
  EXPECT_FALSE(EndSpaceflight::isOpen());
  EXPECT_EQ(EndSpaceflight::heldCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EndSpaceflightMenuTest,
    testing::Values(ChoiceCase{"DeathRetry", false, databuild::kDemoRetryButtonY, true, false, false},
                    ChoiceCase{"DeathQuit", false, databuild::kDemoQuitButtonY, false, true, false},
                    ChoiceCase{"DeathContinue", false, databuild::kDemoContinueButtonY, false, false, true},
                    ChoiceCase{"TraitorRetry", true, databuild::kDemoRetryButtonY, true, false, false},
                    ChoiceCase{"TraitorQuit", true, databuild::kDemoQuitButtonY, false, true, false},
                    ChoiceCase{"TraitorContinue", true, databuild::kDemoContinueButtonY, false, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

struct MovieCase {
  const char* name;
  std::vector<int32_t> queued;
  std::vector<int32_t> stackTopFirst;
};

class EndSpaceflightContinueTest : public EndSpaceflightTest, public testing::WithParamInterface<MovieCase> {};

// Continue puts the queued movies over the end sequence so that the first
// one queued plays first; the queue is empty afterwards.
TEST_P(EndSpaceflightContinueTest, QueuedMoviesPlayInQueueOrder) {
  const MovieCase& c = GetParam();
  for (int32_t movie : c.queued) CampaignHooks::services().deathMovieQueueAdd(movie);
  auto* death = new (MM_HERE) EndSpaceflightDeath(nullptr);
  send(death, IWE_KEY_DOWN, EndSpaceflight::kEscapeKey);
  death->sendEvent(EndSpaceflight::kContinueEvent, nullptr);
  EXPECT_EQ(stackedMovies(), c.stackTopFirst);
  EXPECT_EQ(DeathMovieQueue::count(), 0);
  EXPECT_TRUE(CMcp::isDone());
  EXPECT_TRUE(death->isClosing());
}

INSTANTIATE_TEST_SUITE_P(Cases, EndSpaceflightContinueTest,
                         testing::Values(MovieCase{"TwelveThenSeven", {12, 7}, {12, 7}}, MovieCase{"Empty", {}, {}},
                                         MovieCase{"Three", {3, 1, 2}, {3, 1, 2}}),
                         [](const auto& info) { return std::string(info.param.name); });

// The menu's events mean nothing before the menu is up.
TEST_F(EndSpaceflightTest, MenuEventsBeforeTheMenuDoNothing) {
  DeathMovieQueue::add(5);
  auto* death = new (MM_HERE) EndSpaceflightDeath(nullptr);
  for (int32_t id : {EndSpaceflight::kRetryEvent, EndSpaceflight::kContinueEvent, EndSpaceflight::kQuitEvent})
    death->sendEvent(id, nullptr);
  EXPECT_FALSE(death->isClosing());
  EXPECT_EQ(DeathMovieQueue::count(), 1);
  EXPECT_EQ(Wind::quitFlag(), 0);
}

struct SimulatorCase {
  const char* name;
  int32_t kind;
  int32_t updatesToClose;  // frames until the update answers 3
};

class EndSpaceflightSimulatorTest : public EndSpaceflightTest, public testing::WithParamInterface<SimulatorCase> {};

// In a simulator flight no menu shows: each screen closes where it would.
TEST_P(EndSpaceflightSimulatorTest, ClosesWhereTheMenuWouldShow) {
  const SimulatorCase& c = GetParam();
  CMission::simulatorMission = 1;
  EndSpaceflight* screen = nullptr;
  switch (c.kind) {
    case EndSpaceflight::kDeath: screen = new (MM_HERE) EndSpaceflightDeath(nullptr); break;
    case EndSpaceflight::kTraitor: screen = new (MM_HERE) EndSpaceflightTraitor(nullptr); break;
    default: screen = new (MM_HERE) EndSpaceflightAbort(nullptr); break;
  }
  int32_t frames = 0;
  IoWinResult result = IWR_HANDLED;
  while (result != IWR_DELETE_STOP && frames < 100) {
    result = frame(screen);
    ++frames;
  }
  EXPECT_EQ(frames, c.updatesToClose);
  EXPECT_FALSE(loadAsked());
  EXPECT_TRUE(CSpaceflight::isFlightStopped());
  delete screen;
}

INSTANTIATE_TEST_SUITE_P(Cases, EndSpaceflightSimulatorTest,
                         testing::Values(SimulatorCase{"Death", EndSpaceflight::kDeath, 160 / kStepsPerFrame},
                                         SimulatorCase{"Traitor", EndSpaceflight::kTraitor, 1},
                                         SimulatorCase{"Abort", EndSpaceflight::kAbort, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EndSpaceflightTest, SimulatorDeathClosesAtEscape) {
  CMission::simulatorMission = 1;
  auto* death = new (MM_HERE) EndSpaceflightDeath(nullptr);
  EXPECT_EQ(send(death, IWE_KEY_DOWN, EndSpaceflight::kEscapeKey), IWR_DELETE_STOP);
  EXPECT_TRUE(death->isClosing());
  delete death;
}

// Outside the simulator the abort goes back to the automatic save; it
// swallows every event and closes at its first update.
TEST_F(EndSpaceflightTest, AbortReloadsTheAutomaticSave) {
  EndSpaceflight::abortFlight();
  auto* abort = dynamic_cast<EndSpaceflightAbort*>(IoWinManager::stackTop());
  ASSERT_NE(abort, nullptr);
  EXPECT_EQ(abort->getEndKind(), EndSpaceflight::kAbort);
  EXPECT_EQ(send(abort, IWE_KEY_DOWN, EndSpaceflight::kEscapeKey), IWR_HANDLED);
  EXPECT_FALSE(loadAsked());
  EXPECT_EQ(frame(abort), IWR_DELETE_STOP);
  EXPECT_TRUE(loadAsked());
  EXPECT_TRUE(CSpaceflight::isFlightStopped());
  delete abort;
}

// The first screen of a flight asks for its end in 5.0 s, later ones do
// not; a new flight (reset) asks again.
TEST_F(EndSpaceflightTest, OneEndRequestPerFlight) {
  for (int32_t flight = 0; flight < 2; ++flight) {
    SCOPED_TRACE(flight);
    EndSpaceflight::reset();
    EXPECT_FALSE(EndSpaceflight::endRequested());
    CSpaceflight::requestEnd(30.0f);
    auto* death = new (MM_HERE) EndSpaceflightDeath(nullptr);
    EXPECT_TRUE(EndSpaceflight::isOpen());
    EXPECT_FLOAT_EQ(CSpaceflight::getEndTimeLeft(), EndSpaceflight::kEndSeconds);
    // A script asked for a quicker end since: the next screen leaves it.
    CSpaceflight::requestEnd(1.0f);
    auto* traitor = new (MM_HERE) EndSpaceflightTraitor(nullptr);
    frame(traitor);
    frame(death);
    EXPECT_FLOAT_EQ(CSpaceflight::getEndTimeLeft(), 1.0f);
    EXPECT_EQ(EndSpaceflight::heldCount(), 2);
    // The flag stays while one of them is up.
    delete traitor;
    EXPECT_TRUE(EndSpaceflight::isOpen());
  }
  // The flight goes: its screens with it.
  EndSpaceflight::reset();
  EXPECT_EQ(EndSpaceflight::heldCount(), 0);
  EXPECT_EQ(IoWinManager::stackTop(), nullptr);
  EXPECT_FALSE(EndSpaceflight::isOpen());
}

TEST_F(EndSpaceflightTest, EachScreenHasItsKindAndName) {
  struct Made {
    EndSpaceflight* screen;
    int32_t kind;
    const char* name;
  };
  const Made made[] = {
      {new (MM_HERE) EndSpaceflightDeath(nullptr), EndSpaceflight::kDeath, "end spaceflight death"},
      {new (MM_HERE) EndSpaceflightTraitor(nullptr), EndSpaceflight::kTraitor, "end spaceflight traitor"},
      {new (MM_HERE) EndSpaceflightAbort(nullptr), EndSpaceflight::kAbort, "end spaceflight abort"},
  };
  for (const Made& m : made) {
    EXPECT_EQ(m.screen->getEndKind(), m.kind);
    EXPECT_STREQ(m.screen->getName(), m.name);
    EXPECT_EQ(m.screen->getPlayerShip(), nullptr);
  }
  EXPECT_EQ(EndSpaceflight::heldCount(), 3);
}

// --- the death-movie queue ---

TEST_F(EndSpaceflightTest, QueueGrowsByEightUpToItsCap) {
  EXPECT_EQ(DeathMovieQueue::capacity(), DeathMovieQueue::kInitialCapacity);
  struct Step {
    int32_t count;
    int32_t capacity;
  };
  for (const Step& s : {Step{16, 16}, Step{17, 24}, Step{24, 24}, Step{25, 32}}) {
    while (DeathMovieQueue::count() < s.count) DeathMovieQueue::add(DeathMovieQueue::count());
    EXPECT_EQ(DeathMovieQueue::capacity(), s.capacity) << s.count;
  }
  for (int32_t i = 0; i < DeathMovieQueue::count(); ++i) ASSERT_EQ(DeathMovieQueue::at(i), i);
  while (DeathMovieQueue::count() < DeathMovieQueue::kMaxCount) DeathMovieQueue::add(1);
  DeathMovieQueue::add(99);
  EXPECT_EQ(DeathMovieQueue::count(), DeathMovieQueue::kMaxCount);
  EXPECT_EQ(DeathMovieQueue::at(DeathMovieQueue::kMaxCount - 1), 1);
  EXPECT_NE(host::debugCapture().find("movie 99 dropped"), std::string::npos);
  DeathMovieQueue::clear();
  EXPECT_EQ(DeathMovieQueue::count(), 0);
  int32_t movie = 0;
  EXPECT_FALSE(DeathMovieQueue::takeLast(&movie));
}

// The scripts reach the queue through the campaign's services while it is
// installed, and nothing after it is removed.
TEST_F(EndSpaceflightTest, ScriptsReachTheQueueWhileItIsInstalled) {
  CampaignHooks::services().deathMovieQueueAdd(4);
  CampaignHooks::services().deathMovieQueueAdd(5);
  EXPECT_EQ(DeathMovieQueue::count(), 2);
  CampaignHooks::services().deathMovieQueueClear();
  EXPECT_EQ(DeathMovieQueue::count(), 0);
  DeathMovieQueue::remove();
  EXPECT_EQ(CampaignHooks::services().deathMovieQueueAdd, nullptr);
  EXPECT_EQ(CampaignHooks::services().deathMovieQueueClear, nullptr);
  DeathMovieQueue::add(3);
  EXPECT_EQ(DeathMovieQueue::count(), 0);
  EXPECT_EQ(DeathMovieQueue::at(0), 0);
}

}  // namespace
