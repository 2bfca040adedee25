// Building IFF files in memory, for the data builder and for test fixtures.
//
// A file is a tree of blocks. An IffForm has a four-character form type and
// holds further forms and chunks in order; an IffChunk has a four-character
// tag and raw data. bytes() lays the tree out as the game's reader expects:
// each block is its tag, its data length as a big-endian 32-bit number, the
// data, and a 0 pad byte when the length is odd; a FORM's data is its form
// type followed by its padded blocks. Values inside chunks are little-endian.
//
//     databuild::IffForm root("TEST");
//     root.chunk("INFO").i32(5).f32(1.5f).str("demo");
//     root.form("SUBF").chunk("DATA").hex("00ff");
//     std::vector<uint8_t> file = root.bytes();
//
// form() and chunk() return references that stay valid for the life of the
// parent (children are never moved). A tag that is not exactly four bytes,
// or a chunk tagged "FORM", throws DataBuildError.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace databuild {

constexpr size_t kIffTagSize = 4;
constexpr size_t kIffHeaderSize = 8;  // tag and length

class IffBlock {
 public:
  virtual ~IffBlock() = default;
  IffBlock(const IffBlock&) = delete;
  IffBlock& operator=(const IffBlock&) = delete;

  // Tag of the block as written ("FORM" for a form).
  const std::string& tag() const { return tag_; }
  // Value of the length field: data bytes without the pad byte.
  virtual uint32_t length() const = 0;
  // Bytes the block occupies in its parent: header, data and pad.
  uint32_t paddedSize() const;
  void appendTo(std::vector<uint8_t>& out) const;
  std::vector<uint8_t> bytes() const;

 protected:
  explicit IffBlock(std::string_view tag);
  virtual void appendData(std::vector<uint8_t>& out) const = 0;

 private:
  std::string tag_;
};

class IffChunk : public IffBlock {
 public:
  explicit IffChunk(std::string_view tag);

  uint32_t length() const override;
  const std::vector<uint8_t>& data() const { return data_; }

  IffChunk& i8(int8_t value);
  IffChunk& u8(uint8_t value);
  IffChunk& i16(int16_t value);
  IffChunk& u16(uint16_t value);
  IffChunk& i32(int32_t value);
  IffChunk& u32(uint32_t value);
  IffChunk& f32(float value);
  // The text and its terminating NUL.
  IffChunk& str(std::string_view text);
  IffChunk& raw(const void* data, size_t size);
  IffChunk& raw(const std::vector<uint8_t>& data);
  // Pairs of hex digits, e.g. "00ff"; anything else throws.
  IffChunk& hex(std::string_view digits);
  // A four-character tag written as its bytes in order (tags inside chunks).
  IffChunk& tag4(std::string_view tag);

 protected:
  void appendData(std::vector<uint8_t>& out) const override;

 private:
  std::vector<uint8_t> data_;
};

class IffForm : public IffBlock {
 public:
  explicit IffForm(std::string_view formType);

  const std::string& formType() const { return formType_; }
  uint32_t length() const override;

  // Appends a nested form or a chunk and returns it for filling.
  IffForm& form(std::string_view formType);
  IffChunk& chunk(std::string_view tag);
  // Appends a block built elsewhere.
  IffBlock& add(std::unique_ptr<IffBlock> block);

  size_t childCount() const { return children_.size(); }
  const IffBlock& child(size_t index) const { return *children_.at(index); }

 protected:
  void appendData(std::vector<uint8_t>& out) const override;

 private:
  std::string formType_;
  std::vector<std::unique_ptr<IffBlock>> children_;
};

// Throws DataBuildError unless the text is exactly four bytes.
void checkIffTag(std::string_view tag, const char* what);

}  // namespace databuild
