/*
 * Builds a tree of IFF blocks and serialises it. Chunks collect encoded values in a byte buffer,
 * forms own their children, and nothing is laid out until bytes() or appendTo() runs. appendTo()
 * writes the header from length(), then calls the virtual appendData(), which for a form recurses
 * into its children. Lengths are computed anew on each call, so blocks may still be filled until
 * then.
 */
#include "databuild/IffWriter.h"

#include <cstring>
#include <limits>

#include "databuild/ByteOrder.h"
#include "databuild/DataBuildError.h"

namespace databuild {

namespace {

constexpr char kFormTag[] = "FORM";

// Leaves room for the 8-byte header and a pad byte, so that adding them to an accepted length
// cannot pass the 32-bit maximum.
uint32_t checkedLength(size_t length) {
  if (length > std::numeric_limits<uint32_t>::max() - kIffHeaderSize - 1)
    throw DataBuildError("IFF block too large for a 32-bit length");
  return static_cast<uint32_t>(length);
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

void checkIffTag(std::string_view tag, const char* what) {
  if (tag.size() != kIffTagSize)
    throw DataBuildError(std::string(what) + " '" + std::string(tag) + "' is not four characters");
}

IffBlock::IffBlock(std::string_view tag) : tag_(tag) { checkIffTag(tag, "IFF tag"); }

// A length of 5 takes 8 + 5 + 1 = 14 bytes; a length of 6 also takes 14, with no pad.
uint32_t IffBlock::paddedSize() const {
  const uint32_t n = length();
  return checkedLength(size_t(kIffHeaderSize) + n + (n & 1));
}

void IffBlock::appendTo(std::vector<uint8_t>& out) const {
  const uint32_t n = length();
  out.insert(out.end(), tag_.begin(), tag_.end());
  putBe32(out, n);
  const size_t start = out.size();
  appendData(out);
  // Each subclass must keep length() and appendData() in step. A mismatch would make a reader look
  // for the next block at the wrong offset.
  if (out.size() - start != n) throw DataBuildError("IFF block '" + tag_ + "' wrote a wrong length");
  // The pad byte is added after the check because the length field leaves it out.
  if (n & 1) out.push_back(0);
}

std::vector<uint8_t> IffBlock::bytes() const {
  std::vector<uint8_t> out;
  out.reserve(paddedSize());
  appendTo(out);
  return out;
}

IffChunk::IffChunk(std::string_view tag) : IffBlock(tag) {
  if (tag == kFormTag) throw DataBuildError("IFF chunk may not be tagged FORM");
}

uint32_t IffChunk::length() const { return checkedLength(data_.size()); }

void IffChunk::appendData(std::vector<uint8_t>& out) const {
  out.insert(out.end(), data_.begin(), data_.end());
}

IffChunk& IffChunk::i8(int8_t value) { return u8(static_cast<uint8_t>(value)); }

IffChunk& IffChunk::u8(uint8_t value) {
  data_.push_back(value);
  return *this;
}

IffChunk& IffChunk::i16(int16_t value) { return u16(static_cast<uint16_t>(value)); }

IffChunk& IffChunk::u16(uint16_t value) {
  putLe16(data_, value);
  return *this;
}

IffChunk& IffChunk::i32(int32_t value) { return u32(static_cast<uint32_t>(value)); }

IffChunk& IffChunk::u32(uint32_t value) {
  putLe32(data_, value);
  return *this;
}

// Copies the bit pattern into an integer, so the float gets the same little-endian order as u32.
IffChunk& IffChunk::f32(float value) {
  static_assert(sizeof(float) == 4);
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return u32(bits);
}

IffChunk& IffChunk::str(std::string_view text) {
  // An inner NUL would end the string early for a reader that stops at the first one.
  if (text.find('\0') != std::string_view::npos)
    throw DataBuildError("IFF string holds a NUL byte");
  data_.insert(data_.end(), text.begin(), text.end());
  data_.push_back(0);
  return *this;
}

IffChunk& IffChunk::raw(const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  data_.insert(data_.end(), p, p + size);
  return *this;
}

IffChunk& IffChunk::raw(const std::vector<uint8_t>& data) { return raw(data.data(), data.size()); }

IffChunk& IffChunk::hex(std::string_view digits) {
  if (digits.size() % 2 != 0) throw DataBuildError("hex bytes need an even number of digits");
  // Digits are decoded into a separate buffer, so a bad pair throws before the chunk has changed.
  // "1f" gives 1 * 16 + 15 = 31.
  std::vector<uint8_t> parsed;
  for (size_t i = 0; i < digits.size(); i += 2) {
    const int high = hexValue(digits[i]);
    const int low = hexValue(digits[i + 1]);
    if (high < 0 || low < 0) throw DataBuildError("'" + std::string(digits) + "' is not hex");
    parsed.push_back(static_cast<uint8_t>(high * 16 + low));
  }
  return raw(parsed);
}

IffChunk& IffChunk::tag4(std::string_view tag) {
  checkIffTag(tag, "tag value");
  return raw(tag.data(), tag.size());
}

IffForm::IffForm(std::string_view formType) : IffBlock(kFormTag), formType_(formType) {
  checkIffTag(formType, "IFF form type");
}

// The form type counts as data, so an empty form has length 4. With one chunk of 5 bytes it is 4 +
// 14 = 18.
uint32_t IffForm::length() const {
  size_t total = kIffTagSize;
  for (const auto& child : children_) total += child->paddedSize();
  return checkedLength(total);
}

IffForm& IffForm::form(std::string_view formType) {
  // The downcast holds because add() returns the very block just created.
  return static_cast<IffForm&>(add(std::make_unique<IffForm>(formType)));
}

IffChunk& IffForm::chunk(std::string_view tag) {
  return static_cast<IffChunk&>(add(std::make_unique<IffChunk>(tag)));
}

IffBlock& IffForm::add(std::unique_ptr<IffBlock> block) {
  if (!block) throw DataBuildError("IFF form given no block");
  children_.push_back(std::move(block));
  return *children_.back();
}

// Must write just what length() counts: the form type, then each child with header and pad.
void IffForm::appendData(std::vector<uint8_t>& out) const {
  out.insert(out.end(), formType_.begin(), formType_.end());
  for (const auto& child : children_) child->appendTo(out);
}

}  // namespace databuild
