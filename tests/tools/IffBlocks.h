// Reads back the IFF files the data builder writes, so that the writer tests
// can assert on their structure: a file is a list of blocks, each a FORM (its
// type and children) or a chunk (its tag and data). The parse is the test's
// own check of the layout: a size that runs past its parent, or a list that
// does not end on its last block, fails the test; a block that runs past its
// parent also ends the parse there, so a broken writer never leads to a read
// out of bounds.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace iffblocks {

struct Block {
  std::string tag;  // "FORM" or the chunk's tag
  std::string type;
  std::vector<uint8_t> data;
  std::vector<Block> children;
};

inline std::vector<Block> parseBlocks(const uint8_t* p, size_t size) {
  std::vector<Block> blocks;
  size_t at = 0;
  while (at + 8 <= size) {
    Block block;
    block.tag.assign(reinterpret_cast<const char*>(p + at), 4);
    const size_t length = size_t(p[at + 4]) << 24 | size_t(p[at + 5]) << 16 | size_t(p[at + 6]) << 8 | p[at + 7];
    const bool isForm = block.tag == "FORM";
    if (length > size - at - 8 || (isForm && length < 4)) {
      ADD_FAILURE() << "block '" << block.tag << "' at " << at << " claims " << length << " bytes of " << size - at - 8;
      return blocks;
    }
    if (isForm) {
      block.type.assign(reinterpret_cast<const char*>(p + at + 8), 4);
      block.children = parseBlocks(p + at + 12, length - 4);
    } else {
      block.data.assign(p + at + 8, p + at + 8 + length);
    }
    blocks.push_back(std::move(block));
    at += 8 + length + (length & 1u);
  }
  EXPECT_EQ(at, size);
  return blocks;
}

inline std::vector<Block> parseBlocks(const std::vector<uint8_t>& bytes) {
  return parseBlocks(bytes.data(), bytes.size());
}

// The one block of a file that must hold exactly one.
inline Block parseOne(const std::vector<uint8_t>& bytes) {
  std::vector<Block> blocks = parseBlocks(bytes);
  EXPECT_EQ(blocks.size(), 1u);
  return blocks.empty() ? Block{} : blocks[0];
}

// A FORM's children in order: "FORM <type>" for a FORM, the tag for a chunk.
inline std::vector<std::string> names(const Block& form) {
  std::vector<std::string> out;
  for (const Block& child : form.children) out.push_back(child.tag == "FORM" ? "FORM " + child.type : child.tag);
  return out;
}

// The chunk of a property FORM PROP (checks that it holds exactly one).
inline const Block& propertyChunk(const Block& prop) {
  EXPECT_EQ(prop.type, "PROP");
  EXPECT_EQ(prop.children.size(), 1u);
  return prop.children.at(0);
}

// The little-endian key of a property's chunk tag.
inline uint32_t keyOf(const Block& chunk) {
  return uint32_t(uint8_t(chunk.tag.at(0))) | uint32_t(uint8_t(chunk.tag.at(1))) << 8 |
         uint32_t(uint8_t(chunk.tag.at(2))) << 16 | uint32_t(uint8_t(chunk.tag.at(3))) << 24;
}

}  // namespace iffblocks
