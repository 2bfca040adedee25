/*
 * Writes typed properties, each in its own form, into a list that propertyList opens with the
 * object kind; the typed writers all go through addProperty.
 */
#include "databuild/PropertyWriter.h"

#include <cstring>

#include "databuild/DataBuildError.h"

namespace databuild {

std::string propertyTag(uint32_t key) {
  std::string tag(kIffTagSize, '\0');
  // The lowest byte comes first: key 0x56a0f92f becomes the bytes 2f f9 a0 56.
  for (size_t i = 0; i < kIffTagSize; ++i) tag[i] = char(uint8_t(key >> (8 * i)));
  return tag;
}

IffForm& propertyList(IffForm& parent, int32_t kind) {
  IffForm& list = parent.form("PLST");
  addProperty(list, property::kObjectKind).i32(kind);
  return list;
}

// Opens a new PROP form on each call, so writing a key twice leaves two properties, not a
// replacement.
IffChunk& addProperty(IffForm& list, uint32_t key) { return list.form("PROP").chunk(propertyTag(key)); }

void intProperty(IffForm& list, uint32_t key, const std::vector<int32_t>& values) {
  IffChunk& chunk = addProperty(list, key);
  for (int32_t value : values) chunk.i32(value);
}

void floatProperty(IffForm& list, uint32_t key, const std::vector<float>& values) {
  IffChunk& chunk = addProperty(list, key);
  for (float value : values) chunk.f32(value);
}

void nameProperty(IffForm& list, uint32_t key, std::string_view name) {
  // At 31 characters the zeroed field still ends in a NUL; 32 would leave no room for one, so they
  // are refused.
  if (name.size() >= kPropertyNameSize)
    throw DataBuildError("property name '" + std::string(name) + "' must have at most 31 characters");
  char field[kPropertyNameSize] = {};
  std::memcpy(field, name.data(), name.size());
  addProperty(list, key).raw(field, sizeof field);
}

void textProperty(IffForm& list, uint32_t key, std::string_view text) { addProperty(list, key).str(text); }

}  // namespace databuild
