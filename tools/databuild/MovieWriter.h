// Movie files: one file of tagged blocks (".wve": a "SCHl" header, then
// "SCDl" audio and "pIQT" video blocks interleaved) or a pair (".xa" with
// the header and the audio, ".uv2" with the video), for the data builder
// and for test fixtures. The layout and the decoder are the game's
// (platform/win95/MovieDecoder.h); this encoder is written against that
// decoder, so the decoder reads exactly what it writes.
//
// Video: each frame (RGB, 3 bytes a pixel, sides multiples of 16) becomes
// intra-coded macroblocks, or, where the previous frame holds the same 16 x
// 16 pixels at one of the candidate displacements (-7 to +8 each way), a
// copy. The quality is lowered in steps of 5 until a frame fits a block.
// Audio: 4-bit ADPCM groups of 28 frames (mono or stereo), one block a
// frame, each block's history starting from silence.
//
//     databuild::MovieSpec spec = databuild::demoMovieSpec();
//     archive.add("movie\\demo.wve", databuild::writeMovie(spec));
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace databuild {

struct MovieFrame {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> rgb;  // width x height x 3
};

struct MovieSpec {
  int32_t framesPerSecond = 15;
  int32_t quality = 85;
  bool alternative = false;  // the alternative colour conversion
  bool copies = true;
  std::vector<std::pair<int32_t, int32_t>> copyCandidates;  // source displacements besides (0, 0)
  int32_t sampleRate = 22050;
  int32_t channels = 1;
  bool withAudio = true;
  std::vector<int16_t> audio;  // interleaved when stereo
  std::vector<MovieFrame> frames;
};

// The data of one video block (no block header). previous (or null: a frame
// without copies) is the frame shown before it.
std::vector<uint8_t> encodeVideoFrame(const MovieFrame& frame, const MovieFrame* previous, int32_t quality,
                                      bool alternative, const std::vector<std::pair<int32_t, int32_t>>& candidates);
// A block: the tag, the length (header included) and the data.
std::vector<uint8_t> movieBlock(const char* tag, const std::vector<uint8_t>& data);
// The "SCHl" header block's data.
std::vector<uint8_t> movieHeaderData(int32_t sampleRate, int32_t channels, int32_t bits);
// An audio block's data for whole groups of frames (interleaved when stereo).
std::vector<uint8_t> movieAudioData(const std::vector<int16_t>& samples, int32_t channels);

std::vector<uint8_t> writeMovie(const MovieSpec& spec);
struct MoviePair {
  std::vector<uint8_t> audio;
  std::vector<uint8_t> video;
};
MoviePair writeMoviePair(const MovieSpec& spec);

// Frames of coloured shapes moving over a still background; the shapes
// move by even whole pixels, so copies find them (the candidates are
// returned) and no chroma sample straddles an edge.
std::vector<MovieFrame> movingShapes(int32_t width, int32_t height, int32_t count,
                                     std::vector<std::pair<int32_t, int32_t>>* candidates = nullptr);
// A short tune of sine notes (mono, 22050 frames a second).
std::vector<int16_t> movieTone(double seconds, int32_t channels = 1);

// The demo's movie: 320 x 192, 15 frames a second, 4 seconds, a tone.
MovieSpec demoMovieSpec();

}  // namespace databuild
