/*
 * Checks opening a key and reading its values against a registry held in memory. The fixture
 * creates the game's key with one DWORD, and the tests then open it, or a key that does not exist,
 * through RegistryKey. They pin down what the object holds after a failure as well as after a
 * success.
 */
#include "platform/win95/RegistryKey.h"

#include <gtest/gtest.h>

#include "engine/engine/MemoryManager.h"

namespace {

constexpr const char* kGamePath = "SOFTWARE\\Halvard Systems\\Velmorin Keldrane";

class RegistryKeyTest : public testing::Test {
 protected:
  void SetUp() override {
    MemoryManager::install();
    // Has to come before the key is created, so that the value below lands in the memory registry.
    host::registryUseMemory(true);
    const host::UniqueRegistryKey key(host::registryCreate(host::RegistryRoot::LocalMachine, kGamePath));
    const uint32_t cardNumber = 2;
    host::registrySet(key.get(), "Video Card Number", host::RegDword, &cardNumber, sizeof(cardNumber));
  }
};

TEST_F(RegistryKeyTest, MissingKeyLeavesTheObjectEmpty) {
  RegistryKey key;
  EXPECT_FALSE(key.open(host::RegistryRoot::LocalMachine, "SOFTWARE\\Nobody", 0));
  EXPECT_FALSE(key.isOpen());
  EXPECT_EQ(nullptr, key.path());
  uint32_t value = 0;
  // The size goes in as the room in the buffer and comes back as the bytes stored.
  uint32_t size = sizeof(value);
  uint32_t type = 0;
  EXPECT_FALSE(key.queryValue("Video Card Number", &type, &value, &size));
}

TEST_F(RegistryKeyTest, DwordReadsBackWithSizeFour) {
  RegistryKey key;
  ASSERT_TRUE(key.open(host::RegistryRoot::LocalMachine, kGamePath, 0));
  EXPECT_STREQ(kGamePath, key.path());
  uint32_t type = 0;
  uint32_t value = 0;
  uint32_t size = sizeof(value);
  ASSERT_TRUE(key.queryValue("Video Card Number", &type, &value, &size));
  EXPECT_EQ(4u, size);
  EXPECT_EQ(static_cast<uint32_t>(host::RegDword), type);
  EXPECT_EQ(2u, value);
}

TEST_F(RegistryKeyTest, MissingValueIsFalse) {
  RegistryKey key;
  ASSERT_TRUE(key.open(host::RegistryRoot::LocalMachine, kGamePath, 0));
  uint32_t type = 0;
  uint32_t value = 0;
  uint32_t size = sizeof(value);
  EXPECT_FALSE(key.queryValue("Nothing", &type, &value, &size));
}

TEST_F(RegistryKeyTest, FailedOpenKeepsTheKeyAndPath) {
  RegistryKey key;
  ASSERT_TRUE(key.open(host::RegistryRoot::LocalMachine, kGamePath, 0));
  // A failed open on an object that is already open leaves the earlier key and path in place.
  EXPECT_FALSE(key.open(host::RegistryRoot::LocalMachine, "SOFTWARE\\Nobody", 0));
  EXPECT_STREQ(kGamePath, key.path());
  EXPECT_TRUE(key.isOpen());
  // Dropping the path is a step of its own, after which path() answers null.
  key.freePath();
  EXPECT_EQ(nullptr, key.path());
}

}  // namespace
