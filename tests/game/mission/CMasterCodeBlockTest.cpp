/*
 * Checks how a CMasterCodeBlock reads a chunk of functions: lookup by the checksum of a name, and
 * a fatal stop on a chunk whose sizes do not add up. Good chunks come from the assembler, broken
 * ones are put together word by word.
 */
#include "game/mission/CMasterCodeBlock.h"

#include <gtest/gtest.h>

#include <vector>

#include "databuild/IffWriter.h"
#include "game/mission/ScriptFixture.h"
#include "game/mission/ScriptWords.h"

namespace {

using CMasterCodeBlockTest = ScriptFixture;
using CMasterCodeBlockDeathTest = ScriptFixture;

std::vector<uint8_t> words(std::initializer_list<uint32_t> values) {
  databuild::IffChunk chunk("FUNC");
  for (uint32_t value : values) chunk.u32(value);
  return chunk.data();
}

TEST_F(CMasterCodeBlockTest, FunctionsAreFoundByNameAfterTheirCode) {
  // The text gives the argument count 2 before the 7, but in memory the 7 is word 1 and the count
  // word 2, with the arguments from word 3 on.
  CMasterCodeBlock* block = code("function A 2 7 11 12\n  _Return\nend\nfunction B\n  _Return\nend\n");
  uint32_t* b = block->findFunctionStart(crcString("B"));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b[0], crcString("B"));
  uint32_t* a = block->findFunctionStart(crcString("A"));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a[1], 7u);
  EXPECT_EQ(a[2], 2u);
  EXPECT_EQ(a[3], 11u);
  EXPECT_EQ(block->findFunctionStart(crcString("C")), nullptr);
}

struct BrokenCase {
  const char* name;
  std::vector<uint8_t> bytes;
  const char* message;
};

TEST_F(CMasterCodeBlockDeathTest, BrokenChunksAreFatal) {
  // The words are checksum, a second word, argument count, arguments, code size in bytes, then
  // code. So size 8 followed by a single 4-byte word runs past the chunk.
  const BrokenCase cases[] = {
      {"empty", {}, "block_size is 0"},
      {"cut head", words({1, 0}), "is cut short"},
      {"nine arguments", words({1, 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0}), "has 9 arguments"},
      {"arguments past the chunk", words({1, 0, 3, 0, 0}), "is cut short"},
      {"code past the chunk", words({1, 0, 0, 8, ScriptWords::kReturn}), "code size 8 runs past the chunk"},
      {"zero size", words({1, 0, 0, 0}), "DB : CCodeBlock::setStart - Function 1 \\(\\(null\\)\\) has size 0!"},
      {"parameters past the function", words({1, 0, 0, 4, ScriptWords::kAssignFi}), "runs past the end of its code"},
  };
  for (const BrokenCase& c : cases) {
    EXPECT_DEATH(CMasterCodeBlock(c.bytes.data(), int32_t(c.bytes.size())), c.message) << c.name;
  }
}

}  // namespace
