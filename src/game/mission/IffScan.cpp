/*
 * Checks each block's header and length against the bytes left before handing out pointers into
 * the image, which is not copied. next checks and advances, and seek repeats it until tag and kind
 * match. The first misfit sets reason, which ends the walk for good.
 */
#include "game/mission/IffScan.h"

#include "engine/engine/Iff.h"

namespace {

uint32_t readBe32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

}  // namespace

bool IffScan::next(Block& block) {
  if (reason != nullptr || position >= size) return false;
  const size_t left = size - position;
  if (left < size_t(Iff::kHeaderSize)) {
    reason = "a block header is cut off";
    return false;
  }
  const uint8_t* header = data + position;
  const uint32_t tag = readBe32(header);
  const uint32_t length = readBe32(header + 4);
  // Subtracting from left, already known to cover the header, cannot wrap as adding to length
  // could.
  if (length > left - size_t(Iff::kHeaderSize)) {
    reason = "a block is longer than what holds it";
    return false;
  }
  block.isForm = tag == Iff::kFormTag;
  if (block.isForm) {
    if (length < 4) {
      reason = "a FORM is too short for its type";
      return false;
    }
    block.tag = readBe32(header + Iff::kHeaderSize);
    block.data = header + Iff::kFormHeaderSize;
    block.length = length - 4;
  } else {
    block.tag = tag;
    block.data = header + Iff::kHeaderSize;
    block.length = length;
  }
  // Length 5 advances 6 past the header; if the pad byte is missing, position stops at size.
  const size_t padded = size_t(Iff::kHeaderSize) + length + (length & 1u);
  position = padded > left ? size : position + padded;
  return true;
}

bool IffScan::seek(uint32_t tag, bool isForm, Block& block) {
  const size_t start = position;
  Block candidate;
  while (next(candidate)) {
    if (candidate.tag == tag && candidate.isForm == isForm) {
      block = candidate;
      return true;
    }
  }
  // After a misfit, position stays at the bad block.
  if (reason == nullptr) position = start;
  return false;
}
