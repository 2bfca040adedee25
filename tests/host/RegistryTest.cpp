/*
 * Checks a registry-like store of keys and typed values, first held in memory and then backed by
 * an ini file. Both fixtures choose the store with registryUseMemory, and the tests then create or
 * open a key, set or query values through its handle and close it. The file tests call
 * registryUseMemory(false) again to drop what is loaded, so that later reads come from the file.
 * The environment variables that locate the file must be set before that call.
 */
#include "host/Registry.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/TempDir.h"

namespace {

constexpr const char* kGameKey = "SOFTWARE\\Halvard Systems\\Velmorin Keldrane";
constexpr host::RegistryRoot kMachine = host::RegistryRoot::LocalMachine;

// Result of one query. The size is kept even when the query fails, because a failed query can
// report the room it needs.
struct Read {
  bool found = false;
  uint32_t type = 0;
  uint32_t size = 0;
  std::string bytes;
};

// The size goes in as the room available and comes out as the size of the value. The room must not
// exceed the 256 bytes of the local buffer.
Read query(host::RegistryHandle* key, const char* name, uint32_t room = 256) {
  Read read;
  char buffer[256] = {};
  read.size = room;
  read.found = host::registryQuery(key, name, &read.type, buffer, &read.size);
  // On failure the size may be larger than the buffer, so bytes are copied only after success.
  if (read.found) read.bytes.assign(buffer, read.size);
  return read;
}

uint32_t readDword(host::RegistryHandle* key, const char* name) {
  uint32_t value = 0;
  uint32_t size = sizeof(value);
  uint32_t type = 0;
  // These checks do not stop the test, so a missing value returns 0 and the caller's own
  // comparison still runs.
  EXPECT_TRUE(host::registryQuery(key, name, &type, &value, &size));
  EXPECT_EQ(type, uint32_t{host::RegDword});
  EXPECT_EQ(size, 4u);
  return value;
}

void setDword(host::RegistryHandle* key, const char* name, uint32_t value) {
  // A failed ASSERT leaves only this helper, and the calling test goes on.
  ASSERT_TRUE(host::registrySet(key, name, host::RegDword, &value, sizeof(value)));
}

class RegistryMemoryTest : public testing::Test {
 protected:
  // Tests reuse the same key, so each relies on this call to start with an empty store.
  // MissingKeyDoesNotOpen would fail if an earlier test's key remained.
  void SetUp() override { host::registryUseMemory(true); }
};

TEST_F(RegistryMemoryTest, MissingKeyDoesNotOpen) {
  EXPECT_EQ(host::registryOpen(kMachine, kGameKey), nullptr);
}

TEST_F(RegistryMemoryTest, DwordReadsBackIntoFourBytes) {
  host::RegistryHandle* key = host::registryCreate(kMachine, kGameKey);
  ASSERT_NE(key, nullptr);
  setDword(key, "Video Card Number", 2);
  host::registryClose(key);

  key = host::registryOpen(kMachine, kGameKey);
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(readDword(key, "Video Card Number"), 2u);
  host::registryClose(key);
}

TEST_F(RegistryMemoryTest, KeysAndNamesCompareWithoutCase) {
  host::RegistryHandle* key = host::registryCreate(kMachine, kGameKey);
  setDword(key, "Video Card Number", 5);
  host::registryClose(key);
  // Besides the changed case, the path ends in a backslash, which must not count as another, empty
  // key.
  key = host::registryOpen(kMachine, "software\\HALVARD SYSTEMS\\velmorin keldrane\\");
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(readDword(key, "VIDEO CARD NUMBER"), 5u);
  host::registryClose(key);
}

TEST_F(RegistryMemoryTest, ParentsOfACreatedKeyExistOtherRootsDoNot) {
  // Only the deepest key is created by name; its parents must come into being with it.
  host::registryClose(host::registryCreate(kMachine, kGameKey));
  host::RegistryHandle* parent = host::registryOpen(kMachine, "SOFTWARE\\Halvard Systems");
  EXPECT_NE(parent, nullptr);
  host::registryClose(parent);
  EXPECT_EQ(host::registryOpen(host::RegistryRoot::CurrentUser, kGameKey), nullptr);
}

TEST_F(RegistryMemoryTest, TextAndBinaryKeepTheirBytes) {
  host::RegistryHandle* key = host::registryCreate(kMachine, kGameKey);
  const char text[] = "C:\\Games\\Keldrane";
  // sizeof includes the terminating NUL, and the store must return that byte too.
  ASSERT_TRUE(host::registrySet(key, "Path", host::RegSz, text, sizeof(text)));
  // The zero at the start would cut the value to nothing if it were handled as a C string.
  const uint8_t blob[] = {0, 1, 0xFF, 0x7F};
  ASSERT_TRUE(host::registrySet(key, "Blob", host::RegBinary, blob, sizeof(blob)));

  const Read path = query(key, "Path");
  EXPECT_TRUE(path.found);
  EXPECT_EQ(path.type, uint32_t{host::RegSz});
  EXPECT_EQ(path.bytes, std::string(text, sizeof(text)));
  const Read binary = query(key, "Blob");
  EXPECT_EQ(binary.type, uint32_t{host::RegBinary});
  EXPECT_EQ(binary.bytes, std::string(reinterpret_cast<const char*>(blob), sizeof(blob)));
  host::registryClose(key);
}

TEST_F(RegistryMemoryTest, TooSmallRoomFailsAndTellsTheSize) {
  host::RegistryHandle* key = host::registryCreate(kMachine, kGameKey);
  const char text[] = "twelve chars";
  ASSERT_TRUE(host::registrySet(key, "Name", host::RegSz, text, sizeof(text)));
  // The text takes 13 bytes with its NUL, so room for 4 fails and the size comes back as 13.
  const Read read = query(key, "Name", 4);
  EXPECT_FALSE(read.found);
  EXPECT_EQ(read.size, sizeof(text));
  uint32_t size = 0;
  // Without a buffer the query succeeds and only tells the size, even though the size passed in is
  // 0.
  EXPECT_TRUE(host::registryQuery(key, "Name", nullptr, nullptr, &size));
  EXPECT_EQ(size, sizeof(text));
  host::registryClose(key);
}

TEST_F(RegistryMemoryTest, MissingValueAndBadWritesFail) {
  host::RegistryHandle* key = host::registryCreate(kMachine, kGameKey);
  EXPECT_FALSE(query(key, "Nothing").found);
  const uint16_t shortWord = 1;
  // A dword must be exactly four bytes, and this value has two.
  EXPECT_FALSE(host::registrySet(key, "Short", host::RegDword, &shortWord, sizeof(shortWord)));
  const uint32_t value = 1;
  // This name and the next two would be misread in a file of name=value lines and [key] headings.
  // They are refused in the memory store as well.
  EXPECT_FALSE(host::registrySet(key, "a=b", host::RegDword, &value, sizeof(value)));
  EXPECT_FALSE(host::registrySet(key, "[section", host::RegDword, &value, sizeof(value)));
  EXPECT_FALSE(host::registrySet(key, "line\nbreak", host::RegDword, &value, sizeof(value)));
  EXPECT_FALSE(host::registrySet(key, "Other", 7, &value, sizeof(value)));
  EXPECT_FALSE(host::registrySet(nullptr, "Null", host::RegDword, &value, sizeof(value)));
  host::registryClose(key);
}

class RegistryFileTest : public testing::Test {
 protected:
  void SetUp() override {
    setenv("XDG_CONFIG_HOME", directory_.c_str(), 1);
    // Comes after setenv, so that the store uses this test's directory.
    host::registryUseMemory(false);
  }

  std::string file() const { return directory_.string() + "/keldrane/registry.ini"; }
  void writeFile(const std::string& text) {
    std::filesystem::create_directories(directory_ / "keldrane");
    std::ofstream(file(), std::ios::binary) << text;
    host::registryUseMemory(false);  // read it afresh
  }

  testsupport::TempDir directory_{"registry"};
};

TEST_F(RegistryFileTest, ValuesSurviveAReload) {
  host::RegistryHandle* key = host::registryCreate(kMachine, kGameKey);
  ASSERT_NE(key, nullptr);
  setDword(key, "Video Card Number", 0xDEADBEEF);
  // The line break and the backslash must be escaped in a file that holds one value per line, and
  // restored on reading.
  const char text[] = "back\\slash\nand line";
  ASSERT_TRUE(host::registrySet(key, "Text", host::RegSz, text, sizeof(text)));
  host::registryClose(key);
  EXPECT_TRUE(std::filesystem::exists(file()));

  // Drops the loaded values; without this the reads below could be answered from memory and prove
  // nothing about the file.
  host::registryUseMemory(false);
  key = host::registryOpen(kMachine, kGameKey);
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(readDword(key, "Video Card Number"), 0xDEADBEEFu);
  EXPECT_EQ(query(key, "Text").bytes, std::string(text, sizeof(text)));
  host::registryClose(key);
}

TEST_F(RegistryFileTest, HomeConfigServesWithoutXdgConfigHome) {
  unsetenv("XDG_CONFIG_HOME");
  setenv("HOME", directory_.c_str(), 1);
  // SetUp already chose a file under XDG_CONFIG_HOME, so the choice is made again with the changed
  // environment.
  host::registryUseMemory(false);
  host::registryClose(host::registryCreate(kMachine, kGameKey));
  EXPECT_TRUE(std::filesystem::exists(directory_.string() + "/.config/keldrane/registry.ini"));
}

TEST_F(RegistryFileTest, BrokenLinesAreSkipped) {
  // One good value stands among lines that each break a rule: no key heading yet, no equals sign,
  // digits that are not hex, nine digits where eight fit, an odd count of binary digits, an
  // unknown type, an unknown root, an unclosed heading. The good line has blanks around the equals
  // sign and a carriage return, which must be tolerated. The length 17 is given because the string
  // would otherwise end at its embedded NUL.
  writeFile(
      "Orphan=dword:00000001\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Halvard Systems\\Velmorin Keldrane]\n"
      "no equals sign\n"
      "Bad Hex=dword:zz\n"
      "Too Long=dword:123456789\n"
      "Odd Binary=binary:abc\n"
      "Unknown Type=qword:1\n"
      "=\n"
      "; a comment\n"
      "   \n"
      "Video Card Number = dword:00000003\r\n"
      "[HKEY_NOWHERE\\SOFTWARE]\n"
      "Lost=dword:00000004\n"
      "[HKEY_LOCAL_MACHINE\\Unclosed\n"
      "Also Lost=dword:00000005\n" +
      std::string("Nul\0Name=dword:1\n", 17) + std::string(100000, 'x') + "\n");
  host::RegistryHandle* key = host::registryOpen(kMachine, kGameKey);
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(readDword(key, "Video Card Number"), 3u);
  // The last two names follow bad headings. They must be dropped and not be added to the last good
  // key.
  for (const char* name : {"Orphan", "Bad Hex", "Too Long", "Odd Binary", "Unknown Type", "Lost", "Also Lost"}) {
    EXPECT_FALSE(query(key, name).found) << name;
  }
  host::registryClose(key);
  EXPECT_EQ(host::registryOpen(kMachine, "Unclosed"), nullptr);
}

TEST_F(RegistryFileTest, UnwritableFileFailsAndKeepsNothing) {
  // A plain file where the configuration folder should be.
  std::ofstream(directory_.string() + "/keldrane") << "in the way";
  host::registryUseMemory(false);
  EXPECT_EQ(host::registryCreate(kMachine, kGameKey), nullptr);
  // The failed create must not leave the key in memory, where it would look stored until the next
  // start.
  EXPECT_EQ(host::registryOpen(kMachine, kGameKey), nullptr);
}

}  // namespace
