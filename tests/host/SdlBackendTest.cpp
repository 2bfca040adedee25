/*
 * Runs the SDL backend through one window's life: select it, open, present a frame, close and
 * reset. It checks that opening and closing are reported as Create and Destroy messages in the
 * queue. Without a display the test is skipped before any backend is selected.
 */
#include "host/sdl/SdlBackend.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(SdlBackendTest, OpensAndClosesAWindow) {
  if (!host::displayAvailable()) GTEST_SKIP() << "no display";
  host::BackendSettings settings;
  settings.name = "sdl";
  host::selectBackend(settings);
  host::Backend& backend = host::backend();
  ASSERT_STREQ(backend.name(), "sdl");
  ASSERT_TRUE(backend.openWindow("Velmorin: Keldrane", 640, 480, true));
  EXPECT_TRUE(backend.hasWindow());
  host::Message message;
  ASSERT_TRUE(backend.peekMessage(message));
  EXPECT_EQ(message.type, host::MessageType::Create);
  // The frame is a tenth of the window in each direction, so present has to accept a size other
  // than the window's.
  const std::vector<uint16_t> frame(64 * 48, 0xF800);
  backend.present(frame.data(), 64, 48, 64);
  backend.closeWindow();
  EXPECT_FALSE(backend.hasWindow());
  // Other window messages may be queued before Destroy, so the whole queue is drained.
  bool destroyed = false;
  while (backend.peekMessage(message)) destroyed = destroyed || message.type == host::MessageType::Destroy;
  EXPECT_TRUE(destroyed);
  host::resetBackend();
}

}  // namespace
