/*
 * Serialises flight state into chunk bodies and builds the fuzz seeds from them. spaceBody puts
 * one byte before the output of physicalBody, and the chunk functions pass either body through cut
 * before adding it to the form.
 */
#include "databuild/FlightStateWriter.h"

#include <cmath>
#include <cstring>

#include "databuild/ByteOrder.h"
#include "databuild/FileBytes.h"

namespace databuild {

namespace {

// Copies the bit pattern, so NaN and other special values reach the file.
void putFloat(std::vector<uint8_t>& out, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  putLe32(out, bits);
}

// A keep at or beyond the size changes nothing; it never pads.
std::vector<uint8_t> cut(std::vector<uint8_t> bytes, int32_t keep) {
  if (keep >= 0 && size_t(keep) < bytes.size()) bytes.resize(size_t(keep));
  return bytes;
}

}  // namespace

// Six int16 values take 12 bytes and twelve floats 48, which makes 60.
std::vector<uint8_t> physicalBody(const PhysicalState& state) {
  std::vector<uint8_t> out;
  for (int16_t value : state.velocity) putLe16(out, uint16_t(value));
  putLe16(out, uint16_t(state.yawRate));
  putLe16(out, uint16_t(state.pitchRate));
  putLe16(out, uint16_t(state.rollRate));
  for (float value : state.transform) putFloat(out, value);
  return out;
}

std::vector<uint8_t> spaceBody(uint8_t hitPointByte, const PhysicalState& state) {
  std::vector<uint8_t> out{hitPointByte};
  const std::vector<uint8_t> body = physicalBody(state);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

IffChunk& addPhysicalChunk(IffForm& form, const PhysicalState& state, int32_t keep) {
  return form.chunk("PHYS").raw(cut(physicalBody(state), keep));
}

IffChunk& addSpaceChunk(IffForm& form, uint8_t hitPointByte, const PhysicalState& state, int32_t keep) {
  return form.chunk("SPAC").raw(cut(spaceBody(hitPointByte, state), keep));
}

IffChunk& addHitPointChunk(IffForm& form, float hitPoints, float maximum) {
  return form.chunk("HITP").f32(hitPoints).f32(maximum);
}

void writeFlightStateSeeds(const std::filesystem::path& corpus) {
  const std::filesystem::path directory = corpus / "flight_state";
  std::filesystem::create_directories(directory);
  // In real units this is 600 / 6 = 100 per second on the first axis, a yaw rate of 2500 / 5000 =
  // 0.5 and a roll rate of -0.02; the transform is a quarter turn about the third axis, moved to
  // (10, -20, 30).
  PhysicalState moving;
  moving.velocity = {600, -32767, 12};
  moving.yawRate = 2500;
  moving.rollRate = -100;
  moving.transform = {0, -1, 0, 10, 1, 0, 0, -20, 0, 0, 1, 30};
  PhysicalState broken;
  broken.transform[5] = NAN;

  const auto write = [&directory](const char* name, const IffForm& form) {
    writeFileBytes((directory / name).string(), form.bytes());
  };
  IffForm phys("TEST");
  addPhysicalChunk(phys, moving);
  write("phys.iff", phys);
  IffForm spac("TEST");
  addSpaceChunk(spac, 201, moving);
  write("spac.iff", spac);
  IffForm whole("TEST");
  addSpaceChunk(whole, 251, PhysicalState{});
  addHitPointChunk(whole, 1500.0f, 2000.0f);
  write("spac_hitp.iff", whole);
  IffForm shortened("TEST");
  // 40 of 61 bytes: the hit-point byte, 12 bytes of rates and 27 of the transform, so the data
  // breaks off inside the seventh float.
  addSpaceChunk(shortened, 5, moving, 40);
  write("short.iff", shortened);
  IffForm notFinite("TEST");
  addPhysicalChunk(notFinite, broken);
  write("not_finite.iff", notFinite);
}

}  // namespace databuild
