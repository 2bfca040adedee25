/*
 * Drives the window stack through its static interface and checks who is called, in what order,
 * and who is deleted. Test windows append each call they get to one shared log, so a whole walk
 * down the stack is compared as a single list of strings. A typical test builds a stack, sets the
 * answers or callbacks of some windows, clears the log, runs one dispatch, update or draw, and
 * compares. Windows may push, unlink or delete others from inside those callbacks, and many tests
 * pin what the running walk does then. The tooltip tests at the end compare font drawing recorded
 * by a fake GL instead of the log.
 */
#include "engine/ui/IoWinManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "databuild/DemoData.h"
#include "support/RecordingGl.h"
#include "engine/ui/Font.h"
#include "engine/ui/LanguageManager.h"
#include "host/Time.h"
#include "platform/win95/Clock.h"
#include "engine/engine/FileName.h"
#include "platform/win95/FileStreamer.h"
#include "platform/win95/TreeFile.h"
#include "engine/engine/ExitChain.h"
#include "engine/engine/MemoryManager.h"
#include "host/Platform.h"
#include "platform/win95/Wind.h"
#include "support/TempDir.h"
#include "support/TestWindow.h"

namespace {

using Log = std::vector<std::string>;

class IoWinManagerTest : public WindowStackTest {
 protected:
  // Pushes windows bottom first; answers them top first.
  std::vector<TestWindow*> stack(std::initializer_list<const char*> bottomFirst) {
    std::vector<TestWindow*> windows;
    for (const char* name : bottomFirst) {
      // Inserting at the front makes index 0 the window pushed last: stack({"C", "B", "A"}) gives
      // windows[0] = A on top and windows[2] = C at the bottom. All indices in the tests rely on
      // this.
      windows.insert(windows.begin(), TestWindow::make(name, log));
      IoWinManager::push(windows.front());
    }
    return windows;
  }

  // The log of one dispatch of the frame's events (the end of frame
  // included).
  Log dispatch() {
    // Starts from an empty log, so the answer holds only what this one dispatch caused. The log is
    // returned by value and stays intact when the next dispatch clears the member.
    log.clear();
    IoWinManager::dispatchEvents();
    return log;
  }
};

// One answer of the top window A and the log it must lead to on the stack A, B, C.
struct RoutingCase {
  const char* name;
  IoWinResult topAnswer;
  Log seen;
};

class RoutingTest : public IoWinManagerTest, public testing::WithParamInterface<RoutingCase> {};

TEST_P(RoutingTest, TopWindowsAnswerDecidesWhoSeesTheEvent) {
  auto windows = stack({"C", "B", "A"});
  // Only A's answer changes; B and C keep their default, which passes the event on, as the first
  // case shows by reaching C.
  windows[0]->eventResult = GetParam().topAnswer;
  EXPECT_EQ(dispatch(), GetParam().seen);
}

// Only the two pass answers let B and C see the event, and only the two delete answers remove A,
// which happens before B is called. The cast value 7 matches none of the four named answers used
// here and ends the walk without a deletion.
INSTANTIATE_TEST_SUITE_P(
    Answers, RoutingTest,
    testing::Values(RoutingCase{"pass", IWR_PASS, {"A event endOfFrame", "B event endOfFrame", "C event endOfFrame"}},
                    RoutingCase{"handled", IWR_HANDLED, {"A event endOfFrame"}},
                    RoutingCase{"deleteAndPass", IWR_DELETE_PASS, {"A event endOfFrame", "A deleted", "B event endOfFrame", "C event endOfFrame"}},
                    RoutingCase{"deleteAndStop", IWR_DELETE_STOP, {"A event endOfFrame", "A deleted"}},
                    RoutingCase{"otherValueStops", static_cast<IoWinResult>(7), {"A event endOfFrame"}}),
    [](const auto& info) { return std::string(info.param.name); });

// No test posts the end of frame: dispatchEvents adds it after the posted events, so it closes
// every dispatch.
TEST_F(IoWinManagerTest, EventsArriveInPostingOrderBeforeTheEndOfFrame) {
  auto windows = stack({"A"});
  // postEvent answers the queued event itself, so its fields can still be filled in after posting,
  // up to the dispatch.
  IoWinManager::postEvent(IWE_KEY_DOWN)->code = 30;
  IoWinManager::postEvent(IWE_KEY_UP)->code = 30;
  EXPECT_EQ(dispatch(), (Log{"A event keyDown", "A event keyUp", "A event endOfFrame"}));
}

// The position is taken from the last setCursorPosition, while code and value start at zero until
// the poster sets them.
TEST_F(IoWinManagerTest, PostedEventCarriesTheCursorPosition) {
  IoWinManager::setCursorPosition(12, 34);
  IoWinEvent* event = IoWinManager::postEvent(IWE_BUTTON_DOWN);
  EXPECT_EQ(event->type, IWE_BUTTON_DOWN);
  EXPECT_EQ(event->mouseX, 12);
  EXPECT_EQ(event->mouseY, 34);
  EXPECT_EQ(event->code, 0);
  EXPECT_EQ(event->value, 0.0f);
}

TEST_F(IoWinManagerTest, EventPostedByAHandlerWaitsForTheNextFrame) {
  auto windows = stack({"A"});
  bool posted = false;
  windows[0]->onEvent = [&] {
    // The handler runs for every event A gets. Without the flag it would post another character on
    // the end of frame too, and again in the second frame.
    if (!posted) IoWinManager::postEvent(IWE_CHARACTER)->code = 'x';
    posted = true;
  };
  IoWinManager::postEvent(IWE_KEY_DOWN);
  EXPECT_EQ(dispatch(), (Log{"A event keyDown", "A event endOfFrame"}));
  EXPECT_EQ(dispatch(), (Log{"A event character", "A event endOfFrame"}));
  // Two events per frame: key down and end of frame carry code 0, then the character carries 'x',
  // followed by another end of frame with 0.
  EXPECT_EQ(windows[0]->codes, (std::vector<int32_t>{0, 0, 'x', 0}));
}

// A Char message given to the window procedure is queued as an event whose code is the character;
// the window sees it only at the next dispatch.
TEST_F(IoWinManagerTest, CharacterMessagesBecomeCharacterEvents) {
  auto windows = stack({"A"});
  Wind::windowProc({host::MessageType::Char, 'q', 0, 0});
  EXPECT_EQ(dispatch(), (Log{"A event character", "A event endOfFrame"}));
  EXPECT_EQ(windows[0]->codes, (std::vector<int32_t>{'q', 0}));
}

struct CaptureCase {
  const char* name;
  IoWinResult captureAnswer;
  Log seen;
};

class CaptureTest : public IoWinManagerTest, public testing::WithParamInterface<CaptureCase> {};

TEST_P(CaptureTest, CaptureIsOfferedTheEventFirst) {
  // The capture window is also on the stack, under A.
  auto windows = stack({"B", "K", "A"});
  // K is the capture and also lies between A and B, so it can be reached by two routes in one
  // dispatch. When it asks to be deleted, it leaves the stack as well, and the passed event goes
  // from A straight to B.
  IoWinManager::setCapture(windows[1]);
  windows[1]->eventResult = GetParam().captureAnswer;
  EXPECT_EQ(dispatch(), GetParam().seen);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, CaptureTest,
    testing::Values(
        // Passed on: the capture sees it a second time on its way down.
        CaptureCase{"pass", IWR_PASS, {"K event endOfFrame", "A event endOfFrame", "K event endOfFrame", "B event endOfFrame"}},
        CaptureCase{"handled", IWR_HANDLED, {"K event endOfFrame"}},
        CaptureCase{"deleteAndPass", IWR_DELETE_PASS, {"K event endOfFrame", "K deleted", "A event endOfFrame", "B event endOfFrame"}},
        CaptureCase{"deleteAndStop", IWR_DELETE_STOP, {"K event endOfFrame", "K deleted"}}),
    [](const auto& info) { return std::string(info.param.name); });

// setCapture answers the previous holder, which the new one must keep in order to give it back.
// Here A holds the capture, B takes it and is told of A; A's release is ignored because B holds it
// by then, and B's release with A as second argument makes A the holder again.
TEST_F(IoWinManagerTest, CaptureIsOneSlotRestoredByItsHolder) {
  auto windows = stack({"B", "A"});
  EXPECT_EQ(IoWinManager::setCapture(windows[0]), nullptr);
  EXPECT_EQ(IoWinManager::setCapture(windows[1]), windows[0]);
  // Only the holder hands it back.
  IoWinManager::releaseCapture(windows[0], nullptr);
  EXPECT_EQ(IoWinManager::capture(), windows[1]);
  IoWinManager::releaseCapture(windows[1], windows[0]);
  EXPECT_EQ(IoWinManager::capture(), windows[0]);
}

// K is not on the stack and gives the capture to B from inside its handler, then answers with a
// deletion. The dispatch must delete the window that answered and not whatever the capture slot
// holds afterwards, or B would go instead. B still sees the event just once, in its turn below A.
TEST_F(IoWinManagerTest, CaptureThatHandsItOnWhileAskingForDeletionIsTheOneDeleted) {
  auto windows = stack({"B", "A"});
  TestWindow* holder = TestWindow::make("K", log);
  IoWinManager::setCapture(holder);
  holder->onEvent = [&] { IoWinManager::releaseCapture(holder, windows[1]); };
  holder->eventResult = IWR_DELETE_PASS;
  EXPECT_EQ(dispatch(), (Log{"K event endOfFrame", "K deleted", "A event endOfFrame", "B event endOfFrame"}));
  EXPECT_EQ(IoWinManager::capture(), windows[1]);
}

// An IWR_HANDLED from A's update keeps B from being updated but does not affect preUpdate, which
// still reaches both. update() answers true in both calls because windows remain on the stack.
TEST_F(IoWinManagerTest, WindowsBelowAreUpdatedUnlessTheTopStopsTheWalk) {
  auto windows = stack({"B", "A"});
  log.clear();
  EXPECT_TRUE(IoWinManager::update());
  windows[0]->updateResult = IWR_HANDLED;
  IoWinManager::preUpdate();
  EXPECT_TRUE(IoWinManager::update());
  EXPECT_EQ(log, (Log{"A update", "B update", "A preUpdate", "B preUpdate", "A update"}));
}

// B pushes N after A, the top, has already been updated. N lands above both, yet it still gets its
// update within the same call.
TEST_F(IoWinManagerTest, WindowPushedDuringUpdateIsUpdatedAtOnce) {
  auto windows = stack({"B", "A"});
  windows[1]->onUpdate = [&] {
    IoWinManager::push(TestWindow::make("N", log));
  };
  log.clear();
  IoWinManager::update();
  EXPECT_EQ(log, (Log{"A update", "B update", "N update"}));
  EXPECT_EQ(IoWinManager::stackTop()->getName(), std::string("N"));
}

TEST_F(IoWinManagerTest, WindowPushedDuringUpdateThatAsksToGoIsDeletedAtOnce) {
  auto windows = stack({"A"});
  windows[0]->onUpdate = [&] {
    TestWindow* pushed = TestWindow::make("N", log);
    // Set before the push, so that the very first update of N already returns it. The stop ends N
    // only: A stays on the stack as the top.
    pushed->updateResult = IWR_DELETE_STOP;
    IoWinManager::push(pushed);
  };
  log.clear();
  IoWinManager::update();
  EXPECT_EQ(log, (Log{"A update", "N update", "N deleted"}));
  EXPECT_EQ(IoWinManager::stackTop(), windows[0]);
}

// N is pushed while events are dispatched, so the following update finds it on top as an ordinary
// window and updates it once, before A.
TEST_F(IoWinManagerTest, WindowPushedDuringEventsIsFirstUpdatedInTheSameFrame) {
  auto windows = stack({"A"});
  windows[0]->eventResult = IWR_HANDLED;
  windows[0]->onEvent = [&] { IoWinManager::push(TestWindow::make("N", log)); };
  dispatch();
  // Takes the handler off again, so that a later event to A does not push another window.
  windows[0]->onEvent = nullptr;
  log.clear();
  IoWinManager::update();
  EXPECT_EQ(log, (Log{"N update", "A update"}));
}

TEST_F(IoWinManagerTest, WindowPushedByAHandlerIsNotOfferedThatEvent) {
  auto windows = stack({"A"});
  windows[0]->onEvent = [&] {
    // The event is logged before the callback runs and dispatch() starts with an empty log, so the
    // size is 1 on the first event only and N is pushed once.
    if (log.size() == 1) IoWinManager::push(TestWindow::make("N", log));
  };
  EXPECT_EQ(dispatch(), (Log{"A event endOfFrame"}));
}

// update() answers false when no window is left, whether the stack was empty from the start or its
// last window was deleted in that very call. Drawing an empty stack has to be harmless, too.
TEST_F(IoWinManagerTest, EmptyStackEndsTheGame) {
  EXPECT_FALSE(IoWinManager::update());
  IoWinManager::draw();
  auto windows = stack({"A"});
  windows[0]->updateResult = IWR_DELETE_PASS;
  EXPECT_FALSE(IoWinManager::update());
  EXPECT_EQ(IoWinManager::stackTop(), nullptr);
}

// The second draw reaches B because A draws what lies below it, but it ends there: B itself does
// not, so C is never drawn.
TEST_F(IoWinManagerTest, OnlyTheTopWindowIsDrawnUnlessItDrawsThoseBelow) {
  auto windows = stack({"C", "B", "A"});
  log.clear();
  IoWinManager::draw();
  windows[0]->drawsBelow = true;
  IoWinManager::draw();
  EXPECT_EQ(log, (Log{"A draw", "A draw", "B draw"}));
}

// Unlinking B closes the gap, so that A's next is C, clears B's own next and drops the capture it
// held. The manager no longer deletes B, so the test has to.
TEST_F(IoWinManagerTest, UnlinkedWindowIsOffTheStackAndOwnedByTheCaller) {
  auto windows = stack({"C", "B", "A"});
  IoWinManager::setCapture(windows[1]);
  IoWinManager::unlink(windows[1]);
  EXPECT_EQ(IoWinManager::capture(), nullptr);
  EXPECT_EQ(windows[1]->getNext(), nullptr);
  EXPECT_EQ(windows[0]->getNext(), windows[2]);
  EXPECT_EQ(dispatch(), (Log{"A event endOfFrame", "C event endOfFrame"}));
  IoWinManager::unlink(windows[1]);  // not there: nothing
  delete windows[1];
}

// Windows that delete or unlink others (or themselves) while a walk is on
// its way: the walk goes on below them and never calls a destroyed window.
TEST_F(IoWinManagerTest, HandlerDeletingTheWindowBelowDuringDelivery) {
  auto windows = stack({"C", "B", "A"});
  // B is destroyed while the walk stands at A. A next pointer read before the handler ran would
  // point to freed memory; the event has to go on to C.
  windows[0]->onEvent = [&] { delete windows[1]; };
  EXPECT_EQ(dispatch(), (Log{"A event endOfFrame", "B deleted", "C event endOfFrame"}));
}

TEST_F(IoWinManagerTest, HandlerUnlinkingTheWindowBelowDuringDelivery) {
  auto windows = stack({"C", "B", "A"});
  // B stays alive but is off the stack, so it must not get the event even though it was next when
  // A was called.
  windows[0]->onEvent = [&] { IoWinManager::unlink(windows[1]); };
  EXPECT_EQ(dispatch(), (Log{"A event endOfFrame", "C event endOfFrame"}));
  delete windows[1];
}

TEST_F(IoWinManagerTest, HandlerDeletingItsOwnWindowDuringDelivery) {
  auto windows = stack({"B", "A"});
  windows[0]->onEvent = [&] { delete windows[0]; };
  // Its answer asks for deletion too: it is not deleted twice.
  windows[0]->eventResult = IWR_DELETE_PASS;
  EXPECT_EQ(dispatch(), (Log{"A event endOfFrame", "A deleted", "B event endOfFrame"}));
}

// K is the capture without being on the stack. Its destruction empties the capture slot, and since
// its answer also passes the event on, A still gets it.
TEST_F(IoWinManagerTest, CaptureDeletingItselfDuringDelivery) {
  auto windows = stack({"A"});
  TestWindow* holder = TestWindow::make("K", log);
  IoWinManager::setCapture(holder);
  holder->onEvent = [&] { delete holder; };
  holder->eventResult = IWR_DELETE_PASS;
  EXPECT_EQ(dispatch(), (Log{"K event endOfFrame", "K deleted", "A event endOfFrame"}));
  EXPECT_EQ(IoWinManager::capture(), nullptr);
}

// Two changes in one walk: A deletes B, so C comes next, then C deletes itself and the walk must
// still find D.
TEST_F(IoWinManagerTest, UpdateDeletingTheWindowBelowAndItself) {
  auto windows = stack({"D", "C", "B", "A"});
  windows[0]->onUpdate = [&] { delete windows[1]; };
  windows[2]->onUpdate = [&] { delete windows[2]; };
  log.clear();
  IoWinManager::update();
  EXPECT_EQ(log, (Log{"A update", "B deleted", "C update", "C deleted", "D update"}));
}

// A owns B and deletes it from its own destructor, which runs because of A's answer. The window
// after A is thus gone by the time A's deletion returns, and the walk has to go on with C.
TEST_F(IoWinManagerTest, DestructorDeletingTheWindowBelowDuringAWalk) {
  auto windows = stack({"C", "B"});
  auto* owner = new (MM_HERE) OwnerWindow("A", log, windows[0]);
  IoWinManager::push(owner);
  owner->updateResult = IWR_DELETE_PASS;
  log.clear();
  IoWinManager::update();
  EXPECT_EQ(log, (Log{"A update", "B deleted", "A deleted", "C update"}));
}

TEST_F(IoWinManagerTest, ResizeReachesTheWindowsThroughTheTop) {
  // Records the new width, the fourth argument of resize, so that a call arriving from above
  // becomes visible.
  class Sized : public IoWin {
   public:
    explicit Sized(int* seen) : IoWin("sized"), seen(seen) {}
    void resize(int, int, int, int newWidth, int, int) override { *seen = newWidth; }
    int* seen;
  };
  int seen = 0;
  IoWinManager::push(new (MM_HERE) Sized(&seen));
  // The base passes it down.
  IoWinManager::push(new (MM_HERE) IoWin("top"));
  IoWinManager::resize(640, 480, 2, 800, 600, 2);
  EXPECT_EQ(seen, 800);
}

// An answer to the shutdown event, and whether the manager deletes the window for it.
struct ShutdownCase {
  const char* name;
  IoWinResult answer;
  bool deleted;
};

class ShutdownTest : public IoWinManagerTest, public testing::WithParamInterface<ShutdownCase> {};

// remove() goes through the whole stack whatever the windows answer: even IWR_HANDLED does not
// keep the event from those below. The answer decides only whether the window is deleted.
TEST_P(ShutdownTest, EveryWindowSeesOneShutdownEvent) {
  auto windows = stack({"C", "B", "A"});
  for (TestWindow* window : windows) window->eventResult = GetParam().answer;
  // Still queued when the stack is removed. It is not delivered: the expected log holds no key
  // down.
  IoWinManager::postEvent(IWE_KEY_DOWN);
  log.clear();
  IoWinManager::remove();
  Log expected;
  for (const char* name : {"A", "B", "C"}) {
    expected.push_back(std::string(name) + " event shutdown");
    if (GetParam().deleted) expected.push_back(std::string(name) + " deleted");
  }
  EXPECT_EQ(log, expected);
  EXPECT_EQ(IoWinManager::stackTop(), nullptr);
  EXPECT_FALSE(IoWinManager::installed());
  if (!GetParam().deleted) {
    // Windows that did not ask for deletion come out unlinked, and they belong to the test from
    // here on.
    for (TestWindow* window : windows) {
      EXPECT_EQ(window->getNext(), nullptr);
      delete window;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Answers, ShutdownTest,
                         testing::Values(ShutdownCase{"pass", IWR_PASS, false},
                                         ShutdownCase{"handled", IWR_HANDLED, false},
                                         ShutdownCase{"deleteAndPass", IWR_DELETE_PASS, true},
                                         ShutdownCase{"deleteAndStop", IWR_DELETE_STOP, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The manager registers its removal in the exit chain, so running the chain alone sends the
// shutdown event and deletes the window that asks for it.
TEST_F(IoWinManagerTest, ExitChainRemovesTheStack) {
  ASSERT_NE(ExitChain::first(), nullptr);
  EXPECT_STREQ(ExitChain::first()->name, "iowin manager");
  stack({"A"})[0]->eventResult = IWR_DELETE_STOP;
  log.clear();
  ExitChain::exit();
  EXPECT_EQ(log, (Log{"A event shutdown", "A deleted"}));
}

// A repeated install must neither empty the stack nor add another exit record, which would run the
// removal twice.
TEST_F(IoWinManagerTest, SecondInstallDoesNothing) {
  auto windows = stack({"A"});
  IoWinManager::install();
  EXPECT_EQ(IoWinManager::stackTop(), windows[0]);
  int records = 0;
  for (const ExitChainRecord* r = ExitChain::first(); r; r = r->next) ++records;
  EXPECT_EQ(records, 1);
}

// The tooltip, drawn with a demo font on the recording rasterizer; every
// frame lasts 0.25 s.
struct TooltipStep {
  int32_t cursorX;
  int32_t cursorY;
  // Whether the tooltip is asked for in this frame. It has to be asked for in every frame in which
  // it should stay.
  bool requested;
  std::optional<std::pair<int32_t, int32_t>> drawnAt;  // none: not drawn
};

struct TooltipCase {
  const char* name;
  std::vector<TooltipStep> steps;
};

// Adds what the tooltip needs beyond the stack: demo archives on disk, the font loaded from them,
// a clock and the recording GL.
class TooltipFixture : public IoWinManagerTest {
 protected:
  void SetUp() override {
    IoWinManagerTest::SetUp();
    FileStreamer::install();
    TreeFile::install();
    FileName::registerTypes(fileTypeTable, kFileTypeCount);
    // The archives have to be written before they are added, and both have to be in place before
    // the font is fetched.
    databuild::writeDemoData(directory.string());
    TreeFile::addArchive((directory / "data.tre").c_str(), 0);
    TreeFile::addArchive((directory / "speech.tre").c_str(), 0);
    LanguageManager::install();
    Clock::install(32.0f, 4.0f);
    font = LanguageManager::getFont("ansi08", 255, 255, 255);
  }
  void TearDown() override { IoWinManagerTest::TearDown(); }

  // What the font draws for the text at (x, y).
  std::vector<std::string> drawing(int32_t x, int32_t y) {
    // Draws the text directly to learn which bitmap calls to expect. These calls stay in the
    // recorder, so the caller has to clear it before the real draw.
    gl.clear();
    font->putStrAt(kText, x, y);
    return gl.named("drawBitmap");
  }

  static constexpr const char* kText = "tip";
  RecordingGl gl;
  testsupport::TempDir temp{"tooltip"};
  // Initialized from temp, so temp has to stay declared above it.
  std::filesystem::path directory = temp.path();
  Font* font = nullptr;
};

class TooltipTest : public TooltipFixture, public testing::WithParamInterface<TooltipCase> {};

TEST_P(TooltipTest, ShowsAfterTheCursorRestsHalfASecond) {
  int frame = 0;
  for (const TooltipStep& step : GetParam().steps) {
    ++frame;
    std::vector<std::string> expected;
    // Without a position the list stays empty, and the comparison then demands that nothing is
    // drawn.
    if (step.drawnAt) expected = drawing(step.drawnAt->first, step.drawnAt->second);
    IoWinManager::setCursorPosition(step.cursorX, step.cursorY);
    if (step.requested) IoWinManager::setTooltip(font, kText);
    // The clock measures real time, so the frame is made to last by sleeping before the update.
    host::sleepMs(250);
    Clock::update();
    gl.clear();
    IoWinManager::draw();
    EXPECT_EQ(gl.named("drawBitmap"), expected) << "frame " << frame;
  }
}

const std::pair<int32_t, int32_t> at(int32_t x, int32_t y) {
  return {x, y};
}

// The tip appears 10 to the right of and 10 below the cursor: (100, 50) gives (110, 60). Moving
// before it shows starts the wait again, so frame 5 is the first to draw, at (130, 60). Once
// shown, it keeps its place even when the cursor goes to (300, 200). A frame without a request
// hides it and restarts the wait, but the same text is not new afterwards: it shows on the second
// request after the gap, not on the third as at the start.
INSTANTIATE_TEST_SUITE_P(
    Cursor, TooltipTest,
    testing::Values(
        // The first request is new; the two that repeat it add up to 0.5 s.
        TooltipCase{"still",
                    {{100, 50, true, {}}, {100, 50, true, {}}, {100, 50, true, at(110, 60)},
                     {100, 50, true, at(110, 60)}}},
        TooltipCase{"movedBeforeItShows",
                    {{100, 50, true, {}}, {100, 50, true, {}}, {120, 50, true, {}}, {120, 50, true, {}},
                     {120, 50, true, at(130, 60)}}},
        TooltipCase{"movedAfterItShows",
                    {{100, 50, true, {}}, {100, 50, true, {}}, {100, 50, true, at(110, 60)},
                     {300, 200, true, at(110, 60)}}},
        TooltipCase{"oneFrameWithoutRequest",
                    {{100, 50, true, {}}, {100, 50, true, {}}, {100, 50, true, at(110, 60)},
                     {100, 50, false, {}}, {100, 50, true, {}}, {100, 50, true, at(110, 60)}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TooltipFixture, NewRequestStartsTheWaitAgain) {
  const char* other = "other";
  // Three requests bring the first text to the point where it is shown. The other text then comes
  // with no time passing, so it would be drawn at once if it inherited the time already waited.
  for (int i = 0; i < 3; ++i) {
    IoWinManager::setTooltip(font, kText);
    host::sleepMs(250);
    Clock::update();
    IoWinManager::draw();
  }
  gl.clear();
  IoWinManager::setTooltip(font, other);
  IoWinManager::draw();
  EXPECT_EQ(gl.count("drawBitmap"), 0);
}

}  // namespace
