// Saved flight-object state as the game writes it, for test fixtures and
// fuzz seeds: the body of chunk PHYS (the velocity times 6 and the yaw,
// pitch and roll rates times 5000 as int16, then the 48-byte local
// transform), chunk SPAC (one hit-point byte, the hit points + 1, before
// the same body) and chunk HITP (the full hit points and their maximum as
// floats). Values are given as the file holds them, so a fixture can write
// any number, a short chunk or a transform that is not finite.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "databuild/IffWriter.h"

namespace databuild {

struct PhysicalState {
  std::array<int16_t, 3> velocity{};  // units per second x 6
  int16_t yawRate = 0;                // radians per second x 5000
  int16_t pitchRate = 0;
  int16_t rollRate = 0;
  // Three rows of rotation and translation; the identity at the origin.
  std::array<float, 12> transform{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
};

// The 60 bytes of the body.
std::vector<uint8_t> physicalBody(const PhysicalState& state);
// The 61 bytes of a SPAC chunk's data.
std::vector<uint8_t> spaceBody(uint8_t hitPointByte, const PhysicalState& state);

// Chunks appended to the form; keep cuts the data to its first bytes (a
// broken file), a negative keep writes it whole.
IffChunk& addPhysicalChunk(IffForm& form, const PhysicalState& state, int32_t keep = -1);
IffChunk& addSpaceChunk(IffForm& form, uint8_t hitPointByte, const PhysicalState& state, int32_t keep = -1);
IffChunk& addHitPointChunk(IffForm& form, float hitPoints, float maximum);

// The seeds of the flight-state fuzz target under corpus/flight_state: PHYS
// alone, SPAC with and without HITP, a moving and turning body, a short
// chunk and a transform that is not finite.
void writeFlightStateSeeds(const std::filesystem::path& corpus);

}  // namespace databuild
