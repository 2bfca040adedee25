/*
 * Runs the SDL platform through one window's life, with the window and frames handled by its
 * display part and the messages by its events part. Opening must queue Create first, and closing
 * must queue Destroy. The platform is selected before either part is fetched and reset at the end.
 */
#include "host/sdl/SdlPlatform.h"

#include <gtest/gtest.h>

#include <vector>

#include "host/Platform.h"

namespace {

// Needs a display (CI runs it under xvfb-run).
TEST(SdlPlatformTest, OpensShowsAndClosesAWindow) {
  // Skips before the platform is selected, so there is nothing to reset.
  if (!host::displayAvailable()) GTEST_SKIP() << "no display";
  host::PlatformSettings settings;
  settings.name = "sdl";
  host::selectPlatform(settings);
  host::Platform& platform = host::platform();
  ASSERT_STREQ(platform.name(), "sdl");
  host::Display& display = platform.display();
  host::Events& events = platform.events();
  ASSERT_TRUE(display.openWindow("Velmorin: Keldrane", 640, 480, true));
  EXPECT_TRUE(display.hasWindow());
  host::Message message;
  ASSERT_TRUE(events.peekMessage(message));
  EXPECT_EQ(message.type, host::MessageType::Create);
  const std::vector<uint16_t> frame(64 * 48, 0xF800);
  display.present(frame.data(), 64, 48, 64);
  // A message posted from anywhere reaches the pump.
  events.postMessage({host::MessageType::Char, 'x', 0, 0});
  // The posted message is still unread here, so closing the window must not discard what is
  // queued.
  display.closeWindow();
  EXPECT_FALSE(display.hasWindow());
  bool destroyed = false;
  bool character = false;
  // Both messages are looked for in one pass, because reading removes them and unrelated ones may
  // lie between.
  while (events.peekMessage(message)) {
    destroyed = destroyed || message.type == host::MessageType::Destroy;
    character = character || (message.type == host::MessageType::Char && message.param == 'x');
  }
  EXPECT_TRUE(destroyed);
  EXPECT_TRUE(character);
  host::resetPlatform();
}

}  // namespace
