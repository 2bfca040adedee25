// ".mgi" music files, for the data builder and for test fixtures (the layout
// is in the game's platform/win95/MgiStream.h).
//
// Each chunk is given as 16-bit stereo samples (interleaved); it is stored
// as stereo ADPCM groups of 28 frames from a silent history, then the frames
// after the last whole group as raw PCM. Offsets and lengths follow from
// the samples unless a test sets them, and so do the flags and counts, so
// broken files can be written on purpose.
//
//     databuild::MgiSpec spec;
//     spec.regions = {{{}, {{0, 0}}}};   // region 0: state 0 starts at chunk 0
//     spec.chunks = {{0, samples}};
//     archive.add(databuild::musicPath("06"), databuild::writeMgi(spec));
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace databuild {

struct MgiRegionSpec {
  std::vector<std::pair<int32_t, int32_t>> cues;         // {cue id, chunk}
  std::vector<std::pair<int32_t, int32_t>> transitions;  // {state id (-2 the end), chunk}
};

struct MgiChunkSpec {
  uint32_t region = 0;
  std::vector<int16_t> samples;   // stereo, interleaved
  std::optional<uint32_t> offset;  // as written when unset
  std::optional<uint32_t> length;  // 2 x samples.size() when unset
};

struct MgiTrackSpec {
  int32_t id = 0;
  std::vector<int32_t> chunks;
};

struct MgiSpec {
  float version = 0.71f;
  std::optional<uint32_t> flags;  // 1 when there are tracks, else 0
  std::vector<MgiRegionSpec> regions;
  std::vector<MgiChunkSpec> chunks;
  std::vector<MgiTrackSpec> tracks;
  std::vector<uint8_t> trailing;  // bytes after the chunks
};

std::vector<uint8_t> writeMgi(const MgiSpec& spec);
// The stored bytes of one chunk (ADPCM groups, then the raw tail).
std::vector<uint8_t> encodeMgiChunk(const std::vector<int16_t>& stereoSamples);

// "audio\music\<name>.mgi"
std::string musicPath(const std::string& name);

// A chord of the given frequencies (Hz) at 22050 frames a second, stereo,
// with a soft attack and release; peak amplitude about `level`.
std::vector<int16_t> chord(const std::vector<double>& frequencies, double seconds, double level = 6000.0,
                           double pan = 0.0);

}  // namespace databuild
