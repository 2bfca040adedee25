/*
 * Writes small music and movie files as starting input for fuzz targets. Each music seed is an
 * MgiSpec of generated saw samples, encoded by writeMgi and written as it is. Each movie seed
 * starts from the same short clip of moving shapes and tone, has a few options changed, and is
 * written behind a leading byte that tells the target how to read the rest. Nothing here is
 * random.
 */
#include "databuild/MediaSeeds.h"

#include <cmath>
#include <string>
#include <vector>

#include "databuild/FileBytes.h"
#include "databuild/MgiWriter.h"
#include "databuild/MovieWriter.h"

namespace databuild {

namespace {

// frames of stereo samples, a falling saw per seed.
std::vector<int16_t> saw(size_t frames, int32_t seed) {
  // Two samples a frame, left then right, so frame i lies at 2i and 2i+1.
  std::vector<int16_t> samples(2 * frames);
  for (size_t i = 0; i < frames; ++i) {
    // The left side repeats every 97 frames and the right every 41, so the two differ. With the
    // seeds 0 to 4 used here the values run from -8000 to 12000 and fit 16 bits.
    samples[2 * i] = static_cast<int16_t>(3000 * seed - int32_t(i % 97) * 60);
    samples[2 * i + 1] = static_cast<int16_t>(-2000 * seed + int32_t(i % 41) * 90);
  }
  return samples;
}

void writeMgiSeeds(const std::filesystem::path& directory) {
  std::filesystem::create_directories(directory);
  MgiSpec tracks;
  tracks.regions = {{}};
  // The chunks hold 300, 317, 334, 351 and 368 frames, so no two have the same length.
  for (int32_t i = 0; i < 5; ++i) tracks.chunks.push_back({0, saw(300 + 17 * size_t(i), i), {}, {}});
  tracks.tracks = {{0, {0, 1}}, {1, {2}}, {2, {3, 4}}};
  writeFileBytes((directory / "tracks.mgi").string(), writeMgi(tracks));

  MgiSpec single;
  single.regions = {{}};
  single.chunks = {{0, saw(250, 1), {}, {}}, {0, saw(29, 2), {}, {}}};
  // The one track plays chunk 0, then 1, then 0 again: a chunk can be used twice.
  single.tracks = {{1, {0, 1, 0}}};
  writeFileBytes((directory / "single.mgi").string(), writeMgi(single));

  // Start states 1 and 2, a cue 5 in the body, an ending region.
  MgiSpec regions;
  regions.regions = {{{}, {{1, 0}, {2, 3}}}, {{{5, 2}}, {{1, 0}, {2, 3}}}, {{}, {}}, {{}, {{-2, 0}}}};
  regions.chunks = {
      {1, saw(300, 0), {}, {}}, {1, saw(301, 1), {}, {}}, {2, saw(56, 2), {}, {}}, {3, saw(200, 3), {}, {}}};
  writeFileBytes((directory / "regions.mgi").string(), writeMgi(regions));

  // Chunks shorter than a group, one after another in file order: the
  // schedule fills up. State 0 starts at chunk 1; the last one ends.
  MgiSpec tiny;
  tiny.regions = {{{}, {{0, 1}}}, {{}, {{-2, 0}}}, {}};
  for (uint32_t i = 0; i < 20; ++i)
    tiny.chunks.push_back({i == 0 ? 0u : i == 19 ? 1u : 2u, saw(7, int32_t(i % 4)), {}, {}});
  writeFileBytes((directory / "tiny.mgi").string(), writeMgi(tiny));
}

// The tone lasts as long as the pictures: frames divided by the spec's own frame rate.
// movingShapes also fills copyCandidates, so the two belong to the same frames.
MovieSpec seedMovie(int32_t frames, int32_t channels) {
  MovieSpec spec;
  spec.frames = movingShapes(32, 32, frames, &spec.copyCandidates);
  spec.channels = channels;
  spec.audio = movieTone(double(frames) / spec.framesPerSecond, channels);
  return spec;
}

// The mode byte is no part of the movie; it goes in front so that the file's own bytes follow
// unchanged from offset 1.
void writeMovieSeed(const std::filesystem::path& path, uint8_t mode, const std::vector<uint8_t>& file) {
  std::vector<uint8_t> seed{mode};
  seed.insert(seed.end(), file.begin(), file.end());
  writeFileBytes(path.string(), seed);
}

void writeMovieSeeds(const std::filesystem::path& directory) {
  std::filesystem::create_directories(directory);
  writeMovieSeed(directory / "mono.wve", 0, writeMovie(seedMovie(4, 1)));
  writeMovieSeed(directory / "stereo_hold.wve", 2, writeMovie(seedMovie(3, 2)));
  MovieSpec alternative = seedMovie(3, 1);
  alternative.alternative = true;
  alternative.quality = 100;
  writeMovieSeed(directory / "alternative_pairs.wve", 8 | 2, writeMovie(alternative));
  MovieSpec quiet = seedMovie(3, 1);
  quiet.withAudio = false;
  quiet.copies = false;
  writeMovieSeed(directory / "quiet_prebuffer.wve", 4, writeMovie(quiet));

  const MoviePair pair = writeMoviePair(seedMovie(3, 1));
  // The two files are joined without a separator, so the audio size comes first, in three bytes,
  // lowest first: 70000 (0x011170) gives 70 11 01.
  std::vector<uint8_t> seed{1, uint8_t(pair.audio.size()), uint8_t(pair.audio.size() >> 8),
                            uint8_t(pair.audio.size() >> 16)};
  seed.insert(seed.end(), pair.audio.begin(), pair.audio.end());
  seed.insert(seed.end(), pair.video.begin(), pair.video.end());
  writeFileBytes((directory / "pair").string(), seed);
}

}  // namespace

void writeMediaSeeds(const std::filesystem::path& corpus) {
  writeMgiSeeds(corpus / "mgi");
  writeMovieSeeds(corpus / "movie");
}

}  // namespace databuild
