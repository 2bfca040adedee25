/*
 * Builds a music file in memory and synthesizes test chords to fill it. writeMgi lays out a
 * header, the region tables, a chunk table, optional tracks, the encoded chunks and any trailing
 * bytes, in that order. The chunks are encoded before the table is written, but their offsets are
 * known only once the data is appended, so the table starts with zero offsets that are patched
 * later.
 */
#include "databuild/MgiWriter.h"

#include <cmath>
#include <cstring>

#include "databuild/ByteOrder.h"
#include "databuild/DataBuildError.h"
#include "databuild/SampleWriter.h"

namespace databuild {

namespace {

// A group decodes to 28 frames x 2 channels x 2 bytes = 112 bytes of PCM and takes 30 bytes
// stored.
constexpr uint32_t kGroupOutput = 112;
constexpr uint32_t kGroupBytes = 30;
constexpr double kRate = 22050.0;
constexpr double kPi = 3.14159265358979323846;

// Takes a length in PCM bytes. 30 stereo frames are 120 bytes: one group (30) plus 8 raw bytes
// gives 38.
uint32_t storedSize(uint32_t length) { return length / kGroupOutput * kGroupBytes + length % kGroupOutput; }

}  // namespace

std::vector<uint8_t> encodeMgiChunk(const std::vector<int16_t>& stereoSamples) {
  return encodeCxa(stereoSamples, 2);
}

std::vector<uint8_t> writeMgi(const MgiSpec& spec) {
  std::vector<uint8_t> out;
  uint32_t version;
  std::memcpy(&version, &spec.version, 4);
  putLe32(out, version);
  // An explicit flags value changes this word alone; the track table below depends only on whether
  // tracks is empty.
  putLe32(out, spec.flags.value_or(spec.tracks.empty() ? 0u : 1u));
  putLe32(out, static_cast<uint32_t>(spec.regions.size()));
  for (const MgiRegionSpec& region : spec.regions) {
    putLe32(out, static_cast<uint32_t>(region.cues.size()));
    putLe32(out, static_cast<uint32_t>(region.transitions.size()));
    for (const auto& [id, chunk] : region.cues) {
      putLe32(out, static_cast<uint32_t>(id));
      putLe32(out, static_cast<uint32_t>(chunk));
    }
    for (const auto& [id, chunk] : region.transitions) {
      putLe32(out, static_cast<uint32_t>(id));
      putLe32(out, static_cast<uint32_t>(chunk));
    }
  }
  std::vector<std::vector<uint8_t>> stored;
  for (const MgiChunkSpec& chunk : spec.chunks) {
    if (chunk.samples.size() % 2 != 0) throw DataBuildError("writeMgi: a chunk's samples are stereo pairs");
    stored.push_back(encodeMgiChunk(chunk.samples));
  }
  putLe32(out, static_cast<uint32_t>(spec.chunks.size()));
  const size_t tableAt = out.size();
  for (size_t i = 0; i < spec.chunks.size(); ++i) {
    putLe32(out, 0);
    putLe32(out, spec.chunks[i].region);
    // The length counts decoded bytes, two per sample, not the stored size.
    putLe32(out, spec.chunks[i].length.value_or(static_cast<uint32_t>(2 * spec.chunks[i].samples.size())));
  }
  if (!spec.tracks.empty()) {
    putLe32(out, static_cast<uint32_t>(spec.tracks.size()));
    for (const MgiTrackSpec& track : spec.tracks) {
      putLe32(out, static_cast<uint32_t>(track.id));
      putLe32(out, static_cast<uint32_t>(track.chunks.size()));
      for (int32_t chunk : track.chunks) putLe32(out, static_cast<uint32_t>(chunk));
    }
  }
  for (size_t i = 0; i < spec.chunks.size(); ++i) {
    // A table entry is 12 bytes with the offset first. The end of out is where this chunk's data
    // is about to go, so the patch must come before the insert.
    setLe32(out, tableAt + 12 * i, spec.chunks[i].offset.value_or(static_cast<uint32_t>(out.size())));
    // Checked against the real samples, so a length overridden by a test does not trip it.
    if (storedSize(static_cast<uint32_t>(2 * spec.chunks[i].samples.size())) != stored[i].size())
      throw DataBuildError("writeMgi: a chunk's stored size does not follow from its length");
    out.insert(out.end(), stored[i].begin(), stored[i].end());
  }
  out.insert(out.end(), spec.trailing.begin(), spec.trailing.end());
  return out;
}

std::string musicPath(const std::string& name) { return "audio\\music\\" + name + ".mgi"; }

std::vector<int16_t> chord(const std::vector<double>& frequencies, double seconds, double level, double pan) {
  const auto frames = static_cast<size_t>(seconds * kRate);
  std::vector<int16_t> out(2 * frames);
  const double attack = 0.04 * kRate;
  const double release = 0.25 * kRate;
  // Equal-power panning: the squares of left and right add up to 1. pan must lie in -1..1. The
  // sqrt(2) below makes both gains 1 at the centre, and 1.41 on one side at full pan.
  const double left = std::sqrt(0.5 * (1.0 - pan));
  const double right = std::sqrt(0.5 * (1.0 + pan));
  for (size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / kRate;
    double envelope = 1.0;
    if (static_cast<double>(i) < attack) envelope = static_cast<double>(i) / attack;
    // Taking the minimum lets the ramps overlap in sounds shorter than attack plus release.
    if (static_cast<double>(frames - i) < release) envelope = std::min(envelope, static_cast<double>(frames - i) / release);
    double value = 0.0;
    for (double f : frequencies)
      value += std::sin(2.0 * kPi * f * t) + 0.3 * std::sin(4.0 * kPi * f * t) + 0.1 * std::sin(6.0 * kPi * f * t);
    // 1.4 is the sum of the harmonic weights 1 + 0.3 + 0.1. With no frequencies the divisor stays
    // nonzero and the result is silence.
    value *= level * envelope / (1.4 * static_cast<double>(std::max<size_t>(frequencies.size(), 1)));
    out[2 * i] = static_cast<int16_t>(std::lround(value * left * std::sqrt(2.0)));
    out[2 * i + 1] = static_cast<int16_t>(std::lround(value * right * std::sqrt(2.0)));
  }
  return out;
}

}  // namespace databuild
