#include "databuild/ScriptAssembler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "databuild/DataBuildError.h"
#include "engine/engine/Crc.h"

namespace {

using databuild::assembleScript;

std::vector<uint32_t> wordsOf(const std::vector<uint8_t>& bytes) {
  std::vector<uint32_t> words(bytes.size() / 4);
  for (size_t i = 0; i < words.size(); ++i) {
    words[i] = uint32_t(bytes[4 * i]) | uint32_t(bytes[4 * i + 1]) << 8 | uint32_t(bytes[4 * i + 2]) << 16 |
               uint32_t(bytes[4 * i + 3]) << 24;
  }
  return words;
}

TEST(ScriptAssemblerTest, AFunctionIsItsHeadThenItsCode) {
  const auto assembly = assembleScript(
      "function Add 2 5 0x11 ; two arguments, reserved word 5\n"
      "  _Add_FFF result, a0, a1\n"
      "top:\n"
      "  {\n"
      "  }\n"
      "  _Compare_Fii s7, <=, -3\n"
      "  SYS_EventSet l1\n"
      "  0x84857300\n"
      "  MY_Command Kills, 1.5, $s0\n"
      "  _Goto top\n"
      "end\n",
      "t");
  const std::vector<uint32_t> expected = {
      crcString("Add"), 5, 2, 0x11, 0, 4 * 21,
      0x4f48e10c, 0, 16, 17,
      0xf49c3204, crcString("top"),
      0x15fbbb00, 0x00827700,
      0x7d04e60c, 15, 3, 0xfffffffd,
      0xe7191c04, 25,
      0x84857300,
      (crcString("MY_Command") & ~0xffu) | 12, crcString("Kills"), 0x3fc00000, crcString("s0"),
      0x69557404, crcString("top")};
  EXPECT_EQ(wordsOf(assembly.func), expected);
}

TEST(ScriptAssemblerTest, FlagsCrcsAndPropertiesAsTheirChunks) {
  const auto assembly = assembleScript(
      "flags\n  long Kills 3\n  int Stage -1\nend\n"
      "crcs\n  Kills\nend\n"
      "properties\n  Radius i32 7\n  0x164a8982 text32 Main\nend\n",
      "t");
  EXPECT_EQ(wordsOf(assembly.flags),
            (std::vector<uint32_t>{crcString("Kills"), 0x1ad37674, 3, crcString("Stage"), 0xeb1003a3, 0xffffffff}));
  ASSERT_EQ(assembly.crcs.size(), 4u + 4u + 6u);
  EXPECT_EQ(wordsOf(assembly.crcs)[1], crcString("Kills"));
  EXPECT_EQ(std::memcmp(assembly.crcs.data() + 8, "Kills", 6), 0);
  ASSERT_EQ(assembly.properties.size(), 2u);
  EXPECT_EQ(assembly.properties[0].key, 0x8d12cacfu);
  EXPECT_EQ(assembly.properties[1].content.size(), 32u);

  // The property's chunk tag is its key's bytes, low byte first.
  const std::vector<uint8_t> file = databuild::scriptFile(assembly);
  const uint8_t tag[4] = {0xcf, 0xca, 0x12, 0x8d};
  EXPECT_NE(std::search(file.begin(), file.end(), tag, tag + 4), file.end());
}

TEST(ScriptAssemblerTest, MistakesNameTheLine) {
  const char* cases[] = {
      "function A\n  _Return_F\nend\n",  // wrong operand count? no: any count is a new word
      "function A 9\nend\n",
      "function A\n  0x84857304\nend\n",
      "function A\n  _Assign_Fi s0, 99999999999\nend\n",
      "flags\n  float X 1\nend\n",
      "crcs\n  " "0123456789012345678901234567890123456789" "\nend\n",
      "function A\n",
      "stray\n",
  };
  for (size_t i = 1; i < std::size(cases); ++i) {
    EXPECT_THROW(assembleScript(cases[i], "t"), databuild::DataBuildError) << cases[i];
  }
  // Any parameter count makes a word of its own.
  EXPECT_EQ(wordsOf(assembleScript(cases[0], "t").func)[4], 0xe3041200u);
  try {
    assembleScript("function A\n\n  _Assign_Fi s0, 1.x\nend\n", "file.txt");
  } catch (const databuild::DataBuildError& error) {
    EXPECT_STREQ(error.what(), "file.txt:3: '1.x' is not a number");
  }
}

}  // namespace
