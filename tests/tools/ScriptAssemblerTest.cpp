/*
 * Feeds short script texts to assembleScript and compares the 32-bit words, or the error text,
 * that come back. The result has separate parts for functions, flags, CRC names and properties;
 * wordsOf turns their bytes into words, and scriptFile packs the whole into one file. A command
 * word holds the upper 24 bits of a name's CRC and, in its low byte, the size of the operands in
 * bytes, which is the rule most of the expected values rest on. The source name "t" is passed in
 * so that error messages can be compared in full.
 */
#include "databuild/ScriptAssembler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "databuild/DataBuildError.h"
#include "engine/engine/Crc.h"

namespace {

using databuild::assembleScript;

// Joins each four bytes, low byte first. Bytes left over at the end are dropped, so a chunk whose
// size isn't a multiple of four needs its tail checked separately.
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
  // The head is the name's CRC, the reserved word, the argument count, one word for each argument
  // and the size of the code in bytes. Add has two arguments but gives a word for only one, so the
  // second is 0. The code is 21 words, hence 84. A function without arguments has a head of four
  // words, which is why later tests find the first command at index 4.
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
  // The operands show each form once translated: result is 0, a0 is 16, s7 is 15 and l1 is 25, <=
  // is 3, -3 is its two's complement and 1.5 its float bits. A bare name such as Kills becomes its
  // CRC, and the $ in $s0 makes that a name too instead of a variable. A label and the jump to it
  // both carry the CRC of the label's name, not a position.
  EXPECT_EQ(wordsOf(assembly.func), expected);
}

TEST(ScriptAssemblerTest, FlagsCrcsAndPropertiesAsTheirChunks) {
  const auto assembly = assembleScript(
      "flags\n  long Kills 3\n  int Stage -1\nend\n"
      "crcs\n  Kills\nend\n"
      "properties\n  Radius i32 7\n  0x164a8982 text32 Main\nend\n",
      "t");
  // Three words for each flag: the CRC of its name, a word for its type, which differs between
  // long and int, and the value.
  EXPECT_EQ(wordsOf(assembly.flags),
            (std::vector<uint32_t>{crcString("Kills"), 0x1ad37674, 3, crcString("Stage"), 0xeb1003a3, 0xffffffff}));
  // Eight bytes come before the text, the second word being the name's CRC, and then "Kills" with
  // its NUL takes six. That makes 14, so the text is compared as bytes and not through wordsOf.
  ASSERT_EQ(assembly.crcs.size(), 4u + 4u + 6u);
  EXPECT_EQ(wordsOf(assembly.crcs)[1], crcString("Kills"));
  EXPECT_EQ(std::memcmp(assembly.crcs.data() + 8, "Kills", 6), 0);
  ASSERT_EQ(assembly.properties.size(), 2u);
  // Radius is written by name and the next property by its hex key; both spellings are accepted.
  EXPECT_EQ(assembly.properties[0].key, 0x8d12cacfu);
  // A text32 value fills 32 bytes however short the text is.
  EXPECT_EQ(assembly.properties[1].content.size(), 32u);

  // The property's chunk tag is its key's bytes, low byte first.
  const std::vector<uint8_t> file = databuild::scriptFile(assembly);
  const uint8_t tag[4] = {0xcf, 0xca, 0x12, 0x8d};
  // Searches the whole file for the four bytes, so the check holds wherever the chunk ends up.
  EXPECT_NE(std::search(file.begin(), file.end(), tag, tag + 4), file.end());
}

struct MistakeCase {
  const char* what;
  const char* text;
  const char* message;  // the whole error, source "t" and line first
};

TEST(ScriptAssemblerTest, MistakesNameTheLine) {
  // Each text goes wrong in one way. Some lines to note: a section left open is reported on the
  // line after the last one; a bad jump is reported where the jump stands, not at the end of its
  // function; labels count only inside their own function, and _Label with a number defines one as
  // well. The hex word 0x84857304 promises 4 bytes of operands and gets none. The CRC name has 40
  // characters, one over the limit. A _Goto spelled as its hex word is still recognised and
  // checked as a jump.
  const MistakeCase cases[] = {
      {"nine arguments", "function A 9\nend\n", "t:1: at most 8 arguments"},
      {"hex word against its operands", "function A\n  0x84857304\nend\n",
       "t:2: the word's low byte does not match its operand count"},
      {"number too big", "function A\n  _Assign_Fi s0, 99999999999\nend\n",
       "t:2: '99999999999' is not a 32-bit number"},
      {"not a number", "function A\n\n  _Assign_Fi s0, 1.x\nend\n", "t:3: '1.x' is not a number"},
      {"hex without digits", "function A\n  _Assign_Fi s0, 0x\nend\n", "t:2: '0x' is not a number"},
      {"digit beyond the base", "flags\n  long K 0x1g\nend\n", "t:2: '0x1g' is not a number"},
      {"flag type", "flags\n  float X 1\nend\n", "t:2: a flag is: long|int NAME VALUE"},
      {"long CRC name", "crcs\n  0123456789012345678901234567890123456789\nend\n",
       "t:2: a CRC name has at most 39 characters"},
      {"unclosed section", "function A\n", "t:2: a section is not closed with 'end'"},
      {"stray line", "stray\n", "t:1: 'stray' outside a section"},
      // A core command with another operand count would be a word no
      // dispatcher knows.
      {"operand missing", "function A\n  _Return_F\nend\n", "t:2: '_Return_F' takes 1 operands, not 0"},
      {"second operand missing", "function A\n  _Assign_Fi s0\nend\n", "t:2: '_Assign_Fi' takes 2 operands, not 1"},
      {"operand too many", "function A\n  _Return s0\nend\n", "t:2: '_Return' takes 0 operands, not 1"},
      {"call without its count", "function A\n  _Call_ii A\nend\n", "t:2: '_Call_ii' takes 2 operands, not 1"},
      {"event word without its event", "function A\n  SYS_EventSet\nend\n",
       "t:2: 'SYS_EventSet' takes 1 operands, not 0"},
      // Jumps.
      {"missing label", "function A\nhere:\n  _Goto there\nend\n", "t:3: _Goto there: no such label in this function"},
      {"label of another function", "function A\nhere:\nend\nfunction B\n  _Return\n  _Goto here\nend\n",
       "t:6: _Goto here: no such label in this function"},
      {"missing numbered label", "function A\n  _Label 7\n  _Goto 8\nend\n",
       "t:3: _Goto 8: no such label in this function"},
      {"goto spelled in hex", "function A\n  0x69557404 nowhere\nend\n",
       "t:2: _Goto nowhere: no such label in this function"},
      // Functions.
      {"one name twice", "function A\n  _Return\nend\n\nfunction A 1\n  _Return\nend\n",
       "t:5: function 'A' is defined twice (first at line 1)"},
  };
  for (const MistakeCase& c : cases) {
    try {
      assembleScript(c.text, "t");
      // Says which case slipped through when the assembler accepts a text it should refuse.
      ADD_FAILURE() << c.what << ": no error";
    } catch (const databuild::DataBuildError& error) {
      // The whole message is compared, so changing its wording or its line number breaks the case.
      EXPECT_STREQ(error.what(), c.message) << c.what;
    }
  }
}

// MY_Command is not one of the assembler's own commands, so it has no fixed operand count to be
// held to, unlike _Return or _Goto. The count only goes into the low byte, which means the same
// name gives a different word with each number of operands.
TEST(ScriptAssemblerTest, OwnerCommandsTakeAnyOperandCount) {
  const std::vector<uint32_t> code =
      wordsOf(assembleScript("function A\n  MY_Command\n  MY_Command s0\nend\n", "t").func);
  // Four words of head, then one for the bare command and two for the command with its operand.
  ASSERT_EQ(code.size(), 4u + 3u);
  EXPECT_EQ(code[4], crcString("MY_Command") & ~0xffu);
  EXPECT_EQ(code[5], (crcString("MY_Command") & ~0xffu) | 4);
}

struct CommandCase {
  const char* name;
  uint32_t word;
};

// The words that the spaceflight, nav and briefing command sets dispatch
// on: each name, with as many operands as its word's low byte says,
// assembles to exactly that word.
TEST(ScriptAssemblerTest, NamedCommandsAssembleToTheirDispatchedWords) {
  // The name and the low byte of the word together decide the outcome. NAV_CreateShip ends in
  // 0x20, 32 bytes, so it is assembled with eight operands; SF_Exit ends in 00 and gets none. A
  // misspelt name changes the upper 24 bits and a wrong operand count the low byte, and either
  // would leave a script with a word that its command set doesn't dispatch on.
  const CommandCase cases[] = {
      {"SF_ActivateSelf", 0x1955e804},
      {"SF_DeactivateSelf", 0xfcbbed04},
      {"SF_ActivateObject", 0x82313e08},
      {"SF_DeactivateObject", 0xbfa84a08},
      {"SF_DestroySelf", 0x342c1700},
      {"SF_DestroyObject", 0x9d059e04},
      {"SF_IsActive", 0xc9310904},
      {"SF_GetX", 0x17434e00},
      {"SF_GetY", 0x60447e00},
      {"SF_GetZ", 0xf94d2f00},
      {"SF_GetXObj", 0x29b95904},
      {"SF_GetYObj", 0x91053e04},
      {"SF_GetZObj", 0x83b09104},
      {"SF_GetDistance", 0xedd91304},
      {"SF_WithinRangeObj", 0xaf672c0c},
      {"SF_WithinRangeObjObj", 0x7cf73010},
      {"SF_GetVelocity", 0x4f935f00},
      {"SF_GetVelocityObject", 0xdda6f804},
      {"SF_GetRadius", 0x8aca7800},
      {"SF_GetRadiusObject", 0xaf854b04},
      {"SF_GetHitPoints", 0xb1a25500},
      {"SF_SetHitPoints", 0xbebc8304},
      {"SF_AddHitPoints", 0xb8bfae04},
      {"SF_SubHitPoints", 0x3afab604},
      {"SF_SetShipDamage", 0x03b7480c},
      {"SF_GetObjectFlag", 0x11ca8b04},
      {"SF_SetObjectFlag", 0x65744708},
      {"SF_IsIdentified", 0xed423400},
      {"SF_IsIdentifiedObj", 0xd6856904},
      {"SF_GetNumComponentParts", 0x28bed704},
      {"SF_GetNumComponentPartsObj", 0x4425b708},
      {"SF_AmIWingLeader", 0x60198a00},
      {"SF_NumBulletsLeft", 0x8a7e1704},
      {"SF_NumMissilesLeft", 0x0d1f5904},
      {"SF_GetMinMinesAroundObj", 0xee1d6a08},
      {"SF_SetPlayerNav", 0x463b1604},
      {"SF_SetActiveCamera", 0x7cef5d04},
      {"SF_PlayerSwitchToCam", 0x98328308},
      {"SF_ExitLand", 0x6b36ad08},
      {"SF_ExitLandObj", 0xc1999c0c},
      {"SF_Exit", 0x6400b600},
      {"SF_SetMissionSuccess", 0x030ebb00},
      {"SF_SetMissionFailure", 0x4d956700},
      {"SF_AutopilotResumeNormal", 0x2da86300},
      {"SF_AutopilotEnable", 0xc28b3100},
      {"SF_AutopilotDisable", 0xd8a9d500},
      {"SF_DeathMovieQueueAdd", 0x0f39e804},
      {"SF_TestPlayerShotAlignmentFlag", 0x7d4c6104},
      {"SF_ObjectiveEnable", 0x85dfad04},
      {"SF_ObjectiveDisable", 0xf8810404},
      {"SF_ObjectiveSetComplete", 0xac843004},
      {"SF_ObjectiveSetFailure", 0xc370a804},
      {"SF_ObjectiveSetTotal", 0xc56f7a08},
      {"SF_ObjectiveIncrementTotal", 0xc4313204},
      {"SF_ObjectiveDecrementTotal", 0x9402fd04},
      {"SF_ObjectiveSetTotalNeededForSuccess", 0xcacef608},
      {"SF_ObjectiveIncrementTotalNeededForSuccess", 0xc2507404},
      {"SF_ObjectiveDecrementTotalNeededForSuccess", 0x3c11ab04},
      {"SF_ObjectiveIncrementCount", 0x83c79704},
      {"SF_ObjectiveDecrementCount", 0xd3f45804},
      {"NAV_WithinSphere", 0x00169104},
      {"NAV_HideSelf", 0x0ba9f600},
      {"NAV_ShowSelf", 0xfce8e400},
      {"NAV_HideNav", 0xffd91a04},
      {"NAV_ShowNav", 0xdc9caf04},
      {"NAV_ActivateSelf", 0x9dfffa00},
      {"NAV_DeactivateSelf", 0x7a51b800},
      {"NAV_ActivateNav", 0xa07d5e04},
      {"NAV_DeactivateNav", 0xb612dc04},
      {"NAV_SetPlayerNav", 0xc2910404},
      {"NAV_SetInterceptPlayer", 0xf5a26304},
      {"NAV_SetInterceptPlayerNav", 0x84140908},
      {"NAV_SetEjectSequence", 0xd9cfb804},
      {"NAV_CreateShip", 0x760cae20},
      {"NAV_CreateShipLaunch", 0x8d181518},
      {"BRIEF_Activate", 0xd7a9c900},
      {"BRIEF_Deactivate", 0xa6752f00},
      {"BRIEF_SetAppearance", 0x15213f04},
      {"BRIEF_SetColor", 0x0eba380c},
      {"BRIEF_SetSize", 0xc969ef04},
      {"BRIEF_DisplayName", 0x66a33b04},
      {"BRIEF_DisplayNamePos", 0x2b1a1308},
      {"BRIEF_GetX", 0xe3748000},
      {"BRIEF_GetY", 0x9473b000},
      {"BRIEF_GetZ", 0x0d7ae100},
      {"BRIEF_GetXObj", 0xa39d6f04},
      {"BRIEF_GetYObj", 0x1b210804},
      {"BRIEF_GetZObj", 0x0994a704},
      {"BRIEF_FaceObject", 0xb501be04},
      {"BRIEF_GotoPointSeconds", 0x35151d14},
      {"BRIEF_GotoObjRelWorldSeconds", 0x6793c818},
      {"BRIEF_GotoObjRelFrameSeconds", 0x8204ce18},
      {"BRIEF_MoveSeconds", 0xb712960c},
      {"BRIEF_MoveMilliseconds", 0x8049dd0c},
      {"BRIEF_MoveObjSeconds", 0x8d6c6e08},
      {"BRIEF_MoveObjMilliseconds", 0xbad93008},
      {"BRIEF_AttachToObj", 0xc4b8a910},
      {"BRIEF_DetachFromObj", 0xb0817704},
      {"BRIEF_WaitSeconds", 0x26ea8604},
      {"BRIEF_WaitMilliseconds", 0x2619b604},
      {"BRIEF_Voiceover", 0x1c85ea0c},
      {"BRIEF_PlayBitmapAnimation", 0x4ea4fb14},
      {"BRIEF_SetCameraMode", 0x4bb4ec04},
      {"BRIEF_SetCameraSwoop", 0x72ed0104},
      {"BRIEF_SetCameraPos", 0x2715f50c},
      {"BRIEF_SetCameraPosObj", 0x5b0d4f04},
      {"BRIEF_SetZoomSeconds", 0xf964ad08},
      {"BRIEF_SetZoomMilliseconds", 0xc6e12208},
      {"BRIEF_Explode", 0xff2b5a00},
      {"BRIEF_Exit", 0x90377800},
  };
  for (const CommandCase& c : cases) {
    std::string line = std::string("  ") + c.name;
    // Divides the low byte by four to get the number of operands. The value s0 is just a filler,
    // as only the command word is compared.
    for (uint32_t i = 0; i < (c.word & 0xffu) / 4; ++i) line += i == 0 ? " s0" : ", s0";
    const std::vector<uint32_t> code = wordsOf(assembleScript("function A\n" + line + "\nend\n", "t").func);
    // Stops here if no code came out, since the next line reads index 4.
    ASSERT_GT(code.size(), 4u) << c.name;
    EXPECT_EQ(code[4], c.word) << c.name;
  }
}

struct NumberCase {
  const char* text;
  uint32_t word;
};

// Numbers are decimal or 0x hex: a leading zero does not make octal.
TEST(ScriptAssemblerTest, NumbersAreDecimalOrHex) {
  // Both the signed and the unsigned 32-bit range are accepted, from -2147483648 to 4294967295,
  // and end up as the same kind of word: -010 is -10, stored as 0xfffffff6. The cases 010 and 08
  // would come out as 8 and as an error if a leading zero meant octal.
  const NumberCase cases[] = {
      {"10", 10},
      {"010", 10},
      {"08", 8},
      {"-010", 0xfffffff6},
      {"+7", 7},
      {"0", 0},
      {"0x10", 16},
      {"0X1f", 31},
      {"0xffffffff", 0xffffffff},
      {"-2147483648", 0x80000000},
      {"4294967295", 0xffffffff},
  };
  for (const NumberCase& c : cases) {
    const std::string text = std::string("function A\n  _Assign_Fi s0, ") + c.text + "\nend\n";
    // Index 6 is the number: four words of head, the command word, then s0 before it.
    EXPECT_EQ(wordsOf(assembleScript(text, "t").func)[6], c.word) << c.text;
  }
  // Flags, function heads and properties read the same numbers.
  EXPECT_EQ(wordsOf(assembleScript("flags\n  long K 010\nend\n", "t").flags)[2], 10u);
  // The second number in the function line is the reserved word, the second word of the head.
  EXPECT_EQ(wordsOf(assembleScript("function A 0 010\n  _Return\nend\n", "t").func)[1], 10u);
  EXPECT_EQ(wordsOf(assembleScript("properties\n  Radius i32 010\nend\n", "t").properties[0].content)[0], 10u);
}

TEST(ScriptAssemblerTest, FunctionsOfOtherNamesAndLabelsOfTheirOwn) {
  // The same label name in two functions, and labels after their jumps.
  const auto assembly = assembleScript(
      "function A\n  _Goto out\nout:\nend\n"
      "function B\n  _Goto out\n  _Label 5\n  _Goto 5\nout:\nend\n",
      "t");
  // A takes 4 words of head, 2 for the jump and 2 for the label, 8 in all. B has 4 of head and
  // four lines of 2 words each, 12 in all. Getting this far already shows that a jump may come
  // before its label and that out may be used again in another function, since either would
  // otherwise have thrown.
  EXPECT_EQ(wordsOf(assembly.func).size(), 8u + 12u);
}

}  // namespace
