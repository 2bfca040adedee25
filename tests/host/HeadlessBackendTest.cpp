/*
 * Drives the headless host backend through its public calls and checks what it queues, records and
 * refuses, with no real screen and no real waiting. Most tests load a script of actions stamped
 * with frame numbers, advance with beginPump, empty the queue through drain and compare the
 * messages field by field. A frame is one beginPump call, so an action for frame 2 shows up after
 * the second call. The last group works on the process-wide backend that selectBackend installs,
 * and the fixture puts the default back after each test.
 */
#include "host/headless/HeadlessBackend.h"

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

// Polls until peekMessage answers false, so the queue is empty afterwards and a later drain shows
// only what was posted in between. It calls no beginPump, so the frame stays where the test left
// it.
std::vector<Message> drain(host::Backend& backend) {
  std::vector<Message> messages;
  Message message;
  while (backend.peekMessage(message)) messages.push_back(message);
  return messages;
}

// Compares all four fields, so a stray x or y in a message that should carry only a param fails
// too.
bool sameMessage(const Message& a, const Message& b) {
  return a.type == b.type && a.param == b.param && a.x == b.x && a.y == b.y;
}

// The arguments fill Message in order, so they must follow its field order: type, param, x, y.
MATCHER_P4(IsMessage, type, param, x, y, "") { return sameMessage(arg, Message{type, param, x, y}); }

TEST(HeadlessBackendTest, SleepAdvancesTheVirtualClockAtOnce) {
  host::HeadlessBackend backend;
  EXPECT_EQ(backend.frequency(), 1'000'000u);
  EXPECT_EQ(backend.counter(), 0u);
  // At 1,000,000 counts a second one millisecond is 1,000 counts: sleep(31) adds 31 * 1,000 =
  // 31,000 to counter and 31 to ticks.
  backend.sleep(31);
  EXPECT_EQ(backend.counter(), 31'000u);
  EXPECT_EQ(backend.ticks(), 31u);
  backend.sleep(0);
  EXPECT_EQ(backend.counter(), 31'000u);
}

TEST(HeadlessBackendTest, QuitFollowsTheLastCountedFrame) {
  host::BackendSettings settings;
  // The limit counts whole frames: pumps 1 to 3 stay silent and the fourth one brings Quit.
  settings.headlessFrames = 3;
  host::HeadlessBackend backend(settings);
  for (int frame = 1; frame <= 3; ++frame) {
    backend.beginPump();
    EXPECT_TRUE(drain(backend).empty()) << frame;
  }
  backend.beginPump();
  EXPECT_THAT(drain(backend), testing::ElementsAre(IsMessage(MessageType::Quit, 0, 0, 0)));
  // Quit is posted once; pumping on past the limit doesn't repeat it.
  backend.beginPump();
  EXPECT_TRUE(drain(backend).empty());
}

TEST(HeadlessBackendTest, WindowOpensActiveAndClosesWithDestroy) {
  host::HeadlessBackend backend;
  ASSERT_TRUE(backend.openWindow("Velmorin: Keldrane", 640, 480, true));
  // One window at a time: the second open answers false and leaves the first window's title as it
  // was.
  EXPECT_FALSE(backend.openWindow("second", 1, 1, false));
  EXPECT_TRUE(backend.hasWindow());
  EXPECT_EQ(backend.window().title, "Velmorin: Keldrane");
  // The refused open adds nothing here. These three messages come from the first window, and their
  // order is part of the check; param 1 means the window became active.
  EXPECT_THAT(drain(backend), testing::ElementsAre(IsMessage(MessageType::Create, 0, 0, 0),
                                                   IsMessage(MessageType::Activate, 1, 0, 0),
                                                   IsMessage(MessageType::AppActivate, 1, 0, 0)));
  backend.minimizeWindow();
  EXPECT_TRUE(backend.window().minimized);
  // Raising also restores a minimized window; no separate restore call is needed.
  backend.raiseWindow();
  EXPECT_FALSE(backend.window().minimized);
  backend.setCursor(host::CursorShape::None);
  backend.setKeyboardGrab(true);
  EXPECT_EQ(backend.window().cursor, host::CursorShape::None);
  EXPECT_TRUE(backend.window().keyboardGrab);
  backend.closeWindow();
  EXPECT_FALSE(backend.hasWindow());
  // Destroy stands alone, so minimizing, raising, changing the cursor and grabbing the keyboard
  // post no messages, and closing sends no deactivation first.
  EXPECT_THAT(drain(backend), testing::ElementsAre(IsMessage(MessageType::Destroy, 0, 0, 0)));
}

TEST(HeadlessBackendTest, ActionsArriveWhenTheirFrameIsPumped) {
  host::HeadlessBackend backend;
  // Twelve of the thirteen actions share frame 2, so their order in the text alone decides the
  // order of delivery.
  ASSERT_TRUE(backend.loadScript(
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
  backend.beginPump();
  EXPECT_TRUE(drain(backend).empty());
  backend.beginPump();
  // The twelve actions make eight messages: focus gives two, the key, joy and shot lines give
  // none. Command 44001 stays a Command while 0xF020 becomes a SysCommand. For the mouse button,
  // param is the button number and x is 1 for down.
  EXPECT_THAT(drain(backend),
              testing::ElementsAre(IsMessage(MessageType::Char, 65, 0, 0), IsMessage(MessageType::Activate, 0, 0, 0),
                                   IsMessage(MessageType::AppActivate, 0, 0, 0),
                                   IsMessage(MessageType::Command, 44001, 0, 0),
                                   IsMessage(MessageType::SysCommand, 0xF020, 0, 0),
                                   IsMessage(MessageType::MouseMove, 0, 10, 20),
                                   IsMessage(MessageType::MouseButton, 0, 1, 0), IsMessage(MessageType::Quit, 5, 0, 0)));
  using Kind = host::ScriptAction::Kind;
  std::vector<Kind> input;
  for (const host::ScriptAction& action : backend.takeInputActions()) input.push_back(action.kind);
  // Mouse and button actions are delivered twice, as messages above and as raw input here, while
  // key and joystick actions exist only as raw input.
  EXPECT_EQ(input, (std::vector<Kind>{Kind::Mouse, Kind::Button, Kind::Key, Kind::JoyAxis, Kind::JoyButton,
                                      Kind::JoyHat}));
  // Taking the input actions also clears them, so a caller sees each one once.
  EXPECT_TRUE(backend.takeInputActions().empty());
  EXPECT_EQ(backend.takeScreenShots(), std::vector<std::string>{"one.bmp"});
  // What remains is "3 char 66", whose frame hasn't been pumped yet.
  EXPECT_EQ(backend.pendingActions(), 1u);
}

TEST(HeadlessBackendTest, BlockingWaitTakesTheNextActionEarly) {
  host::HeadlessBackend backend;
  ASSERT_TRUE(backend.loadScript("100 key 1 down\n200 focus 1\n300 quit 0\n", "script"));
  backend.beginPump();
  // The key becomes raw input only; the wait goes on to the focus action.
  EXPECT_THAT(backend.waitMessage(), IsMessage(MessageType::Activate, 1, 0, 0));
  EXPECT_EQ(backend.takeInputActions().size(), 1u);
  // "focus 1" made two messages, so this wait returns the second from the queue and takes no
  // further action from the script.
  EXPECT_THAT(backend.waitMessage(), IsMessage(MessageType::AppActivate, 1, 0, 0));
  // The waits took actions meant for frames 100 and 200, yet the frame is still 1: waiting ahead
  // doesn't advance the frame count.
  EXPECT_EQ(backend.frame(), 1);
  EXPECT_EQ(backend.pendingActions(), 1u);
}

TEST(HeadlessBackendTest, BlockingWaitPrefersQueuedMessages) {
  host::HeadlessBackend backend;
  ASSERT_TRUE(backend.loadScript("100 quit 1\n", "script"));
  backend.postMessage({MessageType::Paint, 0, 0, 0});
  // A message already in the queue ends the wait at once, so the quit action for frame 100 stays
  // in the script.
  EXPECT_THAT(backend.waitMessage(), IsMessage(MessageType::Paint, 0, 0, 0));
  EXPECT_EQ(backend.pendingActions(), 1u);
}

TEST(HeadlessBackendDeathTest, BlockingWaitWithTheScriptUsedUpExits) {
  host::HeadlessBackend backend;
  ASSERT_TRUE(backend.loadScript("1 key 1 down\n", "script"));
  // The only action is a key, which makes no message, so the wait runs on to the end of the script
  // and ends the process with code 3. EXPECT_EXIT runs the call in a child process and matches the
  // text against its stderr.
  EXPECT_EXIT(backend.waitMessage(), testing::ExitedWithCode(3),
              "headless: waiting for input but the script is used up");
}

// Builds a menu that flattens to five lines: the submenu title, its one item, the separator and
// two items. The submenu is handed over by unique_ptr, so print is empty after appendSubmenu.
host::Menu debugMenu() {
  host::Menu menu;
  auto print = std::make_unique<host::Menu>();
  print->appendItem("&Memory", 41000);
  menu.appendSubmenu("Debug &Print", std::move(print));
  menu.appendSeparator();
  menu.appendItem("E&xit", 44000);
  menu.appendItem("Mi&nimize", host::kSysCommandMinimize);
  return menu;
}

// script is what the open popup finds to act on, expected the messages it leaves in the queue.
struct PopupCase {
  const char* script;
  std::vector<Message> expected;
};

class PopupTest : public testing::TestWithParam<PopupCase> {};

TEST_P(PopupTest, NextActionPicksOrDismisses) {
  host::HeadlessBackend backend;
  ASSERT_TRUE(backend.loadScript(GetParam().script, "script"));
  // No beginPump comes before this, so the popup itself brings the action for frame 50 forward.
  backend.trackPopupMenu(debugMenu());
  const std::vector<Message> messages = drain(backend);
  // The sizes must match before the loop, which indexes expected by the length of messages.
  ASSERT_EQ(messages.size(), GetParam().expected.size());
  for (size_t i = 0; i < messages.size(); ++i) EXPECT_TRUE(sameMessage(messages[i], GetParam().expected[i])) << i;
  ASSERT_EQ(backend.popups().size(), 1u);
}

// A picked item arrives as Command, or as SysCommand for the minimize id, which the script writes
// as 0xF020. An action that is no menu choice, such as char 32, still reaches the queue as its own
// message.
INSTANTIATE_TEST_SUITE_P(
    Picks, PopupTest,
    testing::Values(PopupCase{"50 command 44000\n", {{MessageType::Command, 44000, 0, 0}}},
                    PopupCase{"50 command 0xF020\n", {{MessageType::SysCommand, host::kSysCommandMinimize, 0, 0}}},
                    PopupCase{"50 char 32\n", {{MessageType::Char, 32, 0, 0}}}, PopupCase{"", {}}));

TEST(HeadlessBackendTest, PopupIsRecordedFlattened) {
  host::HeadlessBackend backend;
  host::Menu menu = debugMenu();
  // 41000 sits inside the submenu, so setChecked on the outer menu has to reach nested items.
  menu.setChecked(41000, true);
  backend.trackPopupMenu(menu);
  ASSERT_EQ(backend.popups().size(), 1u);
  const auto& lines = backend.popups()[0];
  // The lines run depth first: the submenu title at index 0, its item at depth 1 right after it,
  // then the rest of the outer menu.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0].text, "Debug &Print");
  EXPECT_TRUE(lines[0].submenu);
  EXPECT_EQ(lines[1].depth, 1);
  EXPECT_EQ(lines[1].id, 41000);
  EXPECT_TRUE(lines[1].checked);
  EXPECT_TRUE(lines[2].separator);
  EXPECT_EQ(lines[3].id, 44000);
}

TEST(HeadlessBackendTest, MessageBoxIsRecordedAndPrinted) {
  host::HeadlessBackend backend;
  testing::internal::CaptureStderr();
  backend.messageBox("Fatal", "Main read 3 of 5");
  const std::string printed = testing::internal::GetCapturedStderr();
  ASSERT_EQ(backend.messageBoxes().size(), 1u);
  EXPECT_EQ(backend.messageBoxes()[0].title, "Fatal");
  EXPECT_EQ(backend.messageBoxes()[0].text, "Main read 3 of 5");
  EXPECT_NE(printed.find("Main read 3 of 5"), std::string::npos);
}

TEST(HeadlessBackendTest, PresentKeepsTheLastFrameWithoutPadding) {
  host::HeadlessBackend backend;
  // Two rows of two pixels, each followed by one padding value of 0xFFFF that must not turn up in
  // the stored frame.
  const uint16_t pixels[] = {1, 2, 0xFFFF, 3, 4, 0xFFFF};
  // Width 2, height 2, pitch 3. The pitch counts pixels, not bytes: row 1 starts at pixels[3].
  backend.present(pixels, 2, 2, 3);
  EXPECT_EQ(backend.presentCount(), 1);
  EXPECT_EQ(backend.lastFrame().width, 2);
  EXPECT_EQ(backend.lastFrame().pixels, (std::vector<uint16_t>{1, 2, 3, 4}));
  backend.present(pixels, 4, 1, 3);  // a pitch shorter than a row is refused
  EXPECT_EQ(backend.presentCount(), 1);
}

class SelectBackendTest : public testing::Test {
 protected:
  // The selected backend is shared by the whole process, so it is reset even when an ASSERT ends a
  // test early.
  void TearDown() override { host::resetBackend(); }
};

TEST_F(SelectBackendTest, HeadlessByNameReadsItsScript) {
  const testsupport::TempDir directory("headless-select");
  const std::string file = (directory / "file").string();
  const char* path = file.c_str();
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before selectBackend reads it.
  std::ofstream(path) << "1 quit 7\n";
  host::BackendSettings settings;
  settings.name = "headless";
  settings.headlessScript = path;
  host::selectBackend(settings);
  EXPECT_EQ(host::backendError(), "");
  EXPECT_STREQ(host::backend().name(), "headless");
  host::backend().beginPump();
  EXPECT_THAT(drain(host::backend()), testing::ElementsAre(IsMessage(MessageType::Quit, 7, 0, 0)));
}

TEST_F(SelectBackendTest, BrokenScriptLeavesAnError) {
  const testsupport::TempDir directory("headless-broken");
  const std::string file = (directory / "file").string();
  const char* path = file.c_str();
  std::ofstream(path) << "1 quit 7\n2 jump\n";
  host::BackendSettings settings;
  settings.name = "headless";
  settings.headlessScript = path;
  host::selectBackend(settings);
  EXPECT_EQ(host::backendError(), std::string("headlessScript ") + path + ":2: bad action");
  EXPECT_STREQ(host::backend().name(), "headless");
}

TEST_F(SelectBackendTest, UnknownNameIsReportedAndChosenAutomatically) {
  // With both variables gone the automatic choice can only fall on headless. The removal lasts for
  // the whole process, so it also holds for tests that run later.
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  host::BackendSettings settings;
  settings.name = "vulkan";
  host::selectBackend(settings);
  // An unknown name is no dead end: the error is kept for the caller to read and a working backend
  // is chosen all the same.
  EXPECT_EQ(host::backendError(), "unknown backend vulkan");
  EXPECT_STREQ(host::backend().name(), "headless");
}

TEST_F(SelectBackendTest, AutomaticWithoutADisplayIsHeadless) {
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  EXPECT_FALSE(host::displayAvailable());
  host::selectBackend({});
  EXPECT_STREQ(host::backend().name(), "headless");
  EXPECT_EQ(host::backendError(), "");
}

TEST_F(SelectBackendTest, ResetClosesTheWindowAndReturnsToTheDefault) {
  host::Backend* original = &host::backend();
  host::BackendSettings settings;
  settings.name = "headless";
  host::selectBackend(settings);
  // Has to be an ASSERT: if the selection had no effect, the window below would open on the
  // default backend.
  ASSERT_NE(&host::backend(), original);
  ASSERT_TRUE(host::backend().openWindow("w", 1, 1, false));
  host::resetBackend();
  EXPECT_EQ(&host::backend(), original);
  EXPECT_FALSE(host::backend().hasWindow());
}

}  // namespace
