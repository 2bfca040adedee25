/*
 * Checks the headless platform part by part: a virtual clock, an event source fed by a script, a
 * display that remembers its window and last frame, and dialogs that record what they were asked
 * to show. The clock and the event source are tested alone, while display and dialog tests build a
 * whole platform, because opening a window or picking from a menu posts into that platform's event
 * queue. A script action reaches the queue when beginPump arrives at its frame, or sooner when
 * waitMessage or an open popup needs input. The selection tests share one process-wide platform
 * and reset it after each test.
 */
#include "host/headless/HeadlessPlatform.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <vector>

#include "support/TempDir.h"

namespace {

using host::Message;
using host::MessageType;

// Takes the host::Events interface, so it serves a HeadlessEvents built alone as well as the
// events of the selected platform. It stops at the first false from peekMessage and never blocks,
// unlike waitMessage.
std::vector<Message> drain(host::Events& events) {
  std::vector<Message> messages;
  Message message;
  while (events.peekMessage(message)) messages.push_back(message);
  return messages;
}

// Every field counts, including those a message type doesn't use, which the tests expect to be 0.
bool sameMessage(const Message& a, const Message& b) {
  return a.type == b.type && a.param == b.param && a.x == b.x && a.y == b.y;
}

// Wraps sameMessage so that ElementsAre can check the number, order and content of the messages in
// one step.
MATCHER_P4(IsMessage, type, param, x, y, "") { return sameMessage(arg, Message{type, param, x, y}); }

TEST(HeadlessClockTest, SleepAdvancesTheVirtualClockAtOnce) {
  host::HeadlessClock clock;
  EXPECT_EQ(clock.frequency(), 1'000'000u);
  EXPECT_EQ(clock.counter(), 0u);
  // Time moves only by the amount asked for: 31 ms gives 31 * 1,000 = 31,000 counts at this
  // frequency and 31 ticks, which is why exact equality can be tested.
  clock.sleep(31);
  EXPECT_EQ(clock.counter(), 31'000u);
  EXPECT_EQ(clock.ticks(), 31u);
  // Sleeping for 0 adds nothing, not even a minimal step.
  clock.sleep(0);
  EXPECT_EQ(clock.counter(), 31'000u);
}

TEST(HeadlessEventsTest, QuitFollowsTheLastCountedFrame) {
  // The first argument is the number of frames to run before Quit. The later tests pass 0, which
  // sets no limit: their first pump brings no Quit.
  host::HeadlessEvents events(3, "");
  for (int frame = 1; frame <= 3; ++frame) {
    events.beginPump();
    EXPECT_TRUE(drain(events).empty()) << frame;
  }
  // The fourth pump is the first one past the limit of 3, and the one after it must not post Quit
  // again.
  events.beginPump();
  EXPECT_THAT(drain(events), testing::ElementsAre(IsMessage(MessageType::Quit, 0, 0, 0)));
  events.beginPump();
  EXPECT_TRUE(drain(events).empty());
}

TEST(HeadlessDisplayTest, WindowOpensActiveAndClosesWithDestroy) {
  host::HeadlessPlatform platform;
  // The display belongs to the platform, so this reference is good only as long as platform lives.
  host::HeadlessDisplay& display = platform.display();
  ASSERT_TRUE(display.openWindow("Velmorin: Keldrane", 640, 480, true));
  // The open window refuses a second one; its title and its messages below stay those of the first
  // call.
  EXPECT_FALSE(display.openWindow("second", 1, 1, false));
  EXPECT_TRUE(display.hasWindow());
  EXPECT_EQ(display.window().title, "Velmorin: Keldrane");
  // The display has no queue of its own: what it does is read back through platform.events().
  EXPECT_THAT(drain(platform.events()), testing::ElementsAre(IsMessage(MessageType::Create, 0, 0, 0),
                                                             IsMessage(MessageType::Activate, 1, 0, 0),
                                                             IsMessage(MessageType::AppActivate, 1, 0, 0)));
  display.minimizeWindow();
  EXPECT_TRUE(display.window().minimized);
  // Raising clears the minimized flag that the call above set.
  display.raiseWindow();
  EXPECT_FALSE(display.window().minimized);
  display.setCursor(host::CursorShape::None);
  display.setKeyboardGrab(true);
  EXPECT_EQ(display.window().cursor, host::CursorShape::None);
  EXPECT_TRUE(display.window().keyboardGrab);
  display.closeWindow();
  EXPECT_FALSE(display.hasWindow());
  // The earlier drain emptied the queue, so this shows everything posted since: the state changes
  // made no message, closing made one.
  EXPECT_THAT(drain(platform.events()), testing::ElementsAre(IsMessage(MessageType::Destroy, 0, 0, 0)));
}

TEST(HeadlessEventsTest, ActionsArriveWhenTheirFrameIsPumped) {
  host::HeadlessEvents events(0, "");
  // The frame 2 actions mix those that become messages, those that become raw input and a
  // screenshot request, to show that one pump sorts them into separate lists.
  ASSERT_TRUE(events.loadScript(
      "2 char 65\n"
      "2 focus 0\n"
      "2 command 44001\n"
      "2 command 0xF020\n"
      "2 mouse 10 20\n"
      "2 button 0 down\n"
      "2 quit 5\n"
      "2 key 0x1c down\n"
      "2 joy axis 1 100\n"
      "2 joy button 3 down\n"
      "2 joy hat 18000\n"
      "2 shot one.bmp\n"
      "3 char 66\n",
      "script"));
  events.beginPump();
  EXPECT_TRUE(drain(events).empty());
  events.beginPump();
  // Shows how script values land in a message: "mouse 10 20" puts the position in x and y, "button
  // 0 down" puts the button in param and 1 in x, "quit 5" puts the exit code in param. "focus 0"
  // becomes Activate and AppActivate, both with param 0.
  EXPECT_THAT(drain(events),
              testing::ElementsAre(IsMessage(MessageType::Char, 65, 0, 0), IsMessage(MessageType::Activate, 0, 0, 0),
                                   IsMessage(MessageType::AppActivate, 0, 0, 0),
                                   IsMessage(MessageType::Command, 44001, 0, 0),
                                   IsMessage(MessageType::SysCommand, 0xF020, 0, 0),
                                   IsMessage(MessageType::MouseMove, 0, 10, 20),
                                   IsMessage(MessageType::MouseButton, 0, 1, 0), IsMessage(MessageType::Quit, 5, 0, 0)));
  using Kind = host::ScriptAction::Kind;
  std::vector<Kind> input;
  for (const host::ScriptAction& action : events.takeInputActions()) input.push_back(action.kind);
  // The raw input keeps the script order across devices. Char, focus, command, quit and shot
  // actions don't appear in it.
  EXPECT_EQ(input, (std::vector<Kind>{Kind::Mouse, Kind::Button, Kind::Key, Kind::JoyAxis, Kind::JoyButton,
                                      Kind::JoyHat}));
  EXPECT_TRUE(events.takeInputActions().empty());
  // Screenshot requests are handed over as bare file names and, like the input actions, are
  // cleared by the call that takes them.
  EXPECT_EQ(events.takeScreenShotRequests(), std::vector<std::string>{"one.bmp"});
  EXPECT_TRUE(events.takeScreenShotRequests().empty());
  // Only the action for frame 3 is left; pumping frame 2 must not touch it.
  EXPECT_EQ(events.pendingActions(), 1u);
}

TEST(HeadlessEventsTest, BlockingWaitTakesTheNextActionEarly) {
  host::HeadlessEvents events(0, "");
  ASSERT_TRUE(events.loadScript("100 key 1 down\n200 focus 1\n300 quit 0\n", "script"));
  events.beginPump();
  // The key becomes raw input only; the wait goes on to the focus action.
  EXPECT_THAT(events.waitMessage(), IsMessage(MessageType::Activate, 1, 0, 0));
  // The key that the wait passed over isn't lost: it was put aside for the input devices.
  EXPECT_EQ(events.takeInputActions().size(), 1u);
  // Still part of "focus 1". The message was already queued, so "300 quit 0" stays in the script,
  // as the count below confirms.
  EXPECT_THAT(events.waitMessage(), IsMessage(MessageType::AppActivate, 1, 0, 0));
  // Only the one beginPump is counted, although actions for frames 100 and 200 were used up.
  EXPECT_EQ(events.frame(), 1);
  EXPECT_EQ(events.pendingActions(), 1u);
}

TEST(HeadlessEventsTest, BlockingWaitPrefersQueuedMessages) {
  host::HeadlessEvents events(0, "");
  ASSERT_TRUE(events.loadScript("100 quit 1\n", "script"));
  // Posted by hand, so the queue isn't empty when the wait starts and the script needn't be read.
  events.postMessage({MessageType::Paint, 0, 0, 0});
  EXPECT_THAT(events.waitMessage(), IsMessage(MessageType::Paint, 0, 0, 0));
  EXPECT_EQ(events.pendingActions(), 1u);
}

TEST(HeadlessEventsDeathTest, BlockingWaitWithTheScriptUsedUpExits) {
  host::HeadlessEvents events(0, "");
  ASSERT_TRUE(events.loadScript("1 key 1 down\n", "script"));
  // A key makes no message, so after it the script has nothing left that could end the wait.
  // Exiting with code 3 keeps an unattended run from hanging, and the child process of EXPECT_EXIT
  // keeps that exit away from the other tests.
  EXPECT_EXIT(events.waitMessage(), testing::ExitedWithCode(3),
              "headless: waiting for input but the script is used up");
}

host::Menu debugMenu() {
  host::Menu menu;
  auto print = std::make_unique<host::Menu>();
  print->appendItem("&Memory", 41000);
  menu.appendSubmenu("Debug &Print", std::move(print));
  menu.appendSeparator();
  // The third argument comes back as acts in the recorded lines. "&Memory" above leaves it out and
  // is recorded with acts false.
  menu.appendItem("E&xit", 44000, true);
  menu.appendItem("Mi&nimize", host::kSysCommandMinimize, true);
  return menu;
}

// Pairs a script that closes the popup with the messages that closing it leaves behind. Each
// script needs at least one action that makes a message, or the popup's wait would end the
// process.
struct PopupCase {
  const char* script;
  std::vector<Message> expected;
};

class PopupTest : public testing::TestWithParam<PopupCase> {};

TEST_P(PopupTest, NextActionPicksOrDismisses) {
  host::HeadlessPlatform platform;
  ASSERT_TRUE(platform.events().loadScript(GetParam().script, "script"));
  // The popup waits on the platform's own events, so it takes the action for frame 50 although no
  // frame has been pumped.
  platform.dialogs().trackPopupMenu(debugMenu());
  const std::vector<Message> messages = drain(platform.events());
  ASSERT_EQ(messages.size(), GetParam().expected.size());
  for (size_t i = 0; i < messages.size(); ++i) EXPECT_TRUE(sameMessage(messages[i], GetParam().expected[i])) << i;
  // The popup is recorded whether an item was picked or the menu was dismissed.
  ASSERT_EQ(platform.dialogs().popups().size(), 1u);
}

// The minimize id is sent as SysCommand and other picks as Command. Char 32 picks nothing, but it
// closes the menu and is passed on.
INSTANTIATE_TEST_SUITE_P(
    Picks, PopupTest,
    testing::Values(PopupCase{"50 command 44000\n", {{MessageType::Command, 44000, 0, 0}}},
                    PopupCase{"50 command 0xF020\n", {{MessageType::SysCommand, host::kSysCommandMinimize, 0, 0}}},
                    PopupCase{"50 char 32\n", {{MessageType::Char, 32, 0, 0}}}));

// The popup waits for input as the paused pump does: a script that leaves
// it open has nothing more to say.
TEST(PopupDeathTest, ScriptUsedUpWhileTheMenuIsOpenExits) {
  host::HeadlessPlatform platform;
  // No script is loaded, so the first wait finds nothing and the process exits, here in the child
  // that EXPECT_EXIT starts.
  EXPECT_EXIT(platform.dialogs().trackPopupMenu(debugMenu()), testing::ExitedWithCode(3),
              "headless: waiting for input but the script is used up");
}

TEST(HeadlessDialogsTest, PopupIsRecordedFlattened) {
  host::HeadlessPlatform platform;
  // The popup needs some action to close it. Without this line trackPopupMenu would exit with code
  // 3 and take the test program with it.
  ASSERT_TRUE(platform.events().loadScript("1 char 32\n", "script"));
  host::Menu menu = debugMenu();
  menu.setChecked(41000, true);
  platform.dialogs().trackPopupMenu(menu);
  ASSERT_EQ(platform.dialogs().popups().size(), 1u);
  const auto& lines = platform.dialogs().popups()[0];
  // Five lines: title, nested item, separator, "E&xit" and "Mi&nimize". The nested item has depth
  // 1 and directly follows its title.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0].text, "Debug &Print");
  EXPECT_TRUE(lines[0].submenu);
  EXPECT_EQ(lines[1].depth, 1);
  EXPECT_EQ(lines[1].id, 41000);
  EXPECT_TRUE(lines[1].checked);
  EXPECT_FALSE(lines[1].acts);
  EXPECT_TRUE(lines[2].separator);
  EXPECT_EQ(lines[3].id, 44000);
  EXPECT_TRUE(lines[3].acts);
}

TEST(HeadlessDialogsTest, MessageBoxIsRecordedAndPrinted) {
  host::HeadlessPlatform platform;
  host::HeadlessDialogs& dialogs = platform.dialogs();
  // Capturing must start before the box is shown, since the text goes to stderr during the call.
  testing::internal::CaptureStderr();
  dialogs.messageBox("Fatal", "Main read 3 of 5");
  const std::string printed = testing::internal::GetCapturedStderr();
  ASSERT_EQ(dialogs.messageBoxes().size(), 1u);
  EXPECT_EQ(dialogs.messageBoxes()[0].title, "Fatal");
  EXPECT_EQ(dialogs.messageBoxes()[0].text, "Main read 3 of 5");
  // Searches for the text instead of comparing the whole output, so the layout around it may
  // change.
  EXPECT_NE(printed.find("Main read 3 of 5"), std::string::npos);
}

TEST(HeadlessDisplayTest, PresentKeepsTheLastFrameWithoutPadding) {
  host::HeadlessPlatform platform;
  host::HeadlessDisplay& display = platform.display();
  const uint16_t pixels[] = {1, 2, 0xFFFF, 3, 4, 0xFFFF};
  // Rows are 3 pixels apart and 2 wide, so the copy takes indexes 0, 1, 3 and 4 and skips the
  // 0xFFFF padding at 2 and 5.
  display.present(pixels, 2, 2, 3);
  EXPECT_EQ(display.presentCount(), 1);
  EXPECT_EQ(display.lastFrame().width, 2);
  EXPECT_EQ(display.lastFrame().pixels, (std::vector<uint16_t>{1, 2, 3, 4}));
  display.present(pixels, 4, 1, 3);  // a pitch shorter than a row is refused
  // A refused frame doesn't count as presented.
  EXPECT_EQ(display.presentCount(), 1);
}

class SelectPlatformTest : public testing::Test {
 protected:
  // Runs after failed tests too, so a platform selected in one test can't leak into the next.
  void TearDown() override { host::resetPlatform(); }
};

TEST_F(SelectPlatformTest, HeadlessByNameReadsItsScript) {
  const testsupport::TempDir directory("headless-select");
  const std::string file = (directory / "file").string();
  const char* path = file.c_str();
  // The unnamed stream closes the file at the semicolon; with a named one the script could still
  // sit in its buffer when selectPlatform reads it.
  std::ofstream(path) << "1 quit 7\n";
  host::PlatformSettings settings;
  settings.name = "headless";
  settings.headlessScript = path;
  host::selectPlatform(settings);
  EXPECT_EQ(host::platformError(), "");
  EXPECT_STREQ(host::platform().name(), "headless");
  // Selecting only loads the script; the action for frame 1 waits for this first pump.
  host::platform().events().beginPump();
  EXPECT_THAT(drain(host::platform().events()), testing::ElementsAre(IsMessage(MessageType::Quit, 7, 0, 0)));
}

TEST_F(SelectPlatformTest, BrokenScriptLeavesAnError) {
  const testsupport::TempDir directory("headless-broken");
  const std::string file = (directory / "file").string();
  const char* path = file.c_str();
  std::ofstream(path) << "1 quit 7\n2 jump\n";
  host::PlatformSettings settings;
  settings.name = "headless";
  settings.headlessScript = path;
  host::selectPlatform(settings);
  // The path and the line number are part of the text, so whoever wrote the script can find the
  // bad line. The valid first line doesn't prevent the error.
  EXPECT_EQ(host::platformError(), std::string("headlessScript ") + path + ":2: bad action");
  EXPECT_STREQ(host::platform().name(), "headless");
}

TEST_F(SelectPlatformTest, UnknownNameIsReportedAndChosenAutomatically) {
  // Both variables have to go before selectPlatform runs, because the automatic choice depends on
  // whether a display is available.
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  host::PlatformSettings settings;
  settings.name = "vulkan";
  host::selectPlatform(settings);
  // The text says "backend" although the call selects a platform; the comparison is exact, so the
  // wording is fixed here.
  EXPECT_EQ(host::platformError(), "unknown backend vulkan");
  EXPECT_STREQ(host::platform().name(), "headless");
}

TEST_F(SelectPlatformTest, AutomaticWithoutADisplayIsHeadless) {
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  EXPECT_FALSE(host::displayAvailable());
  // Default settings name no platform and no script, so the choice is automatic and leaves no
  // error.
  host::selectPlatform({});
  EXPECT_STREQ(host::platform().name(), "headless");
  EXPECT_EQ(host::platformError(), "");
}

TEST_F(SelectPlatformTest, ResetClosesTheWindowAndReturnsToTheDefault) {
  // The default platform's address is its identity: after the reset the very same object must be
  // in place, not a fresh one.
  host::Platform* original = &host::platform();
  host::PlatformSettings settings;
  settings.name = "headless";
  host::selectPlatform(settings);
  ASSERT_NE(&host::platform(), original);
  ASSERT_TRUE(host::platform().display().openWindow("w", 1, 1, false));
  host::resetPlatform();
  EXPECT_EQ(&host::platform(), original);
  EXPECT_FALSE(host::platform().display().hasWindow());
}

}  // namespace
