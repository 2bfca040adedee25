// The movie decoder and the music decoder on one core.
// Movie: the demo movie's frames (320 x 192, 15 frames a second, moving
// shapes with macroblock copies, the normal conversion) decoded in order as
// the movie window draws them (pixel pairs), and the same frames without
// copies (every macroblock coded: the worst case) and with the alternative
// conversion. The figure is frames decoded per second of work and its ratio
// to the movie's 15 frames a second. Goal: at least 20x real time.
// Music: a piece of chords streamed from memory through the music stream
// in tenths of a second, as the streamer thread asks for it; the figure is
// seconds of music per second of work.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <vector>

#include "BenchRatio.h"
#include "databuild/MgiWriter.h"
#include "databuild/MovieWriter.h"
#include "platform/win95/MgiStream.h"
#include "platform/win95/MovieDecoder.h"

namespace {

constexpr double kGoal = 20.0;
constexpr int32_t kSegments = 10;
constexpr int32_t kSegmentBytes = 8820;
constexpr double kMusicSeconds = 8.0;

// RGB 565, as the plug-in reports it.
GLPixelFormat rgb565() {
  GLPixelFormat format;
  format.redLoss = 3;
  format.redShift = 11;
  format.greenLoss = 2;
  format.greenShift = 5;
  format.blueLoss = 3;
  format.blueShift = 0;
  return format;
}

// The video blocks' data of the demo movie, encoded once.
struct Clip {
  int32_t framesPerSecond = 0;
  std::vector<std::vector<uint8_t>> frames;
};

Clip encode(bool copies, bool alternative) {
  const databuild::MovieSpec spec = databuild::demoMovieSpec();
  Clip clip;
  clip.framesPerSecond = spec.framesPerSecond;
  const databuild::MovieFrame* previous = nullptr;
  for (const databuild::MovieFrame& frame : spec.frames) {
    clip.frames.push_back(databuild::encodeVideoFrame(frame, copies ? previous : nullptr, spec.quality, alternative,
                                                      spec.copyCandidates));
    previous = &frame;
  }
  return clip;
}

const Clip& clip(int32_t kind) {
  static const Clip clips[3] = {encode(true, false), encode(false, false), encode(true, true)};
  return clips[kind];
}

// Decodes the whole clip in order with a decoder set up as the movie
// window's player sets it up.
void decodeClip(const Clip& clip, bool pixelPairs) {
  MovieDecoder decoder;
  decoder.image.flags = pixelPairs ? kGLImagePixelPairs : 0;
  decoder.setup(rgb565(), MovieDecoder::kDefaultColour);
  char reason[MovieDecoder::kReasonBytes];
  for (const std::vector<uint8_t>& frame : clip.frames) {
    if (!decoder.decodeFrame(frame.data(), frame.size(), reason, sizeof reason)) {
      std::fprintf(stderr, "%s\n", reason);
      return;
    }
    benchmark::DoNotOptimize(decoder.image.pixels);
  }
}

// A piece of four two-second chords, its tracks looping.
const std::vector<uint8_t>& piece() {
  static const std::vector<uint8_t> bytes = [] {
    databuild::MgiSpec spec;
    spec.regions = {{}};
    spec.chunks = {{0, databuild::chord({261.63, 329.63, 392.00}, 2.0), {}, {}},
                   {0, databuild::chord({220.00, 261.63, 329.63}, 2.0), {}, {}},
                   {0, databuild::chord({174.61, 220.00, 261.63}, 2.0), {}, {}},
                   {0, databuild::chord({196.00, 246.94, 293.66}, 2.0), {}, {}}};
    spec.tracks = {{0, {0, 1}}, {1, {2, 3}}};
    return databuild::writeMgi(spec);
  }();
  return bytes;
}

// Streams `seconds` of the piece a tenth at a time; the bytes it gave.
int64_t streamMusic(double seconds) {
  MgiStream stream;
  char reason[256];
  if (!stream.loadFromMemory(piece().data(), piece().size(), reason, sizeof reason)) {
    std::fprintf(stderr, "%s\n", reason);
    return 0;
  }
  stream.setStartTrack(0);
  stream.preloadTrack();
  std::vector<uint8_t> segment(kSegmentBytes);
  const auto segments = static_cast<int32_t>(seconds * kSegments);
  int64_t given = 0;
  for (int32_t i = 0; i < segments; ++i) {
    given += stream.fill(segment.data(), kSegmentBytes, nullptr, 0);
    benchmark::DoNotOptimize(segment.data());
    stream.refill();
  }
  return given;
}

void BM_DecodeMovie(benchmark::State& state) {
  const Clip& frames = clip(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) decodeClip(frames, true);
  state.SetItemsProcessed(state.iterations() * int64_t(frames.frames.size()));
}
BENCHMARK(BM_DecodeMovie)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_StreamMusic(benchmark::State& state) {
  for (auto _ : state) streamMusic(1.0);
  state.SetItemsProcessed(state.iterations() * 22050);
}
BENCHMARK(BM_StreamMusic)->Unit(benchmark::kMillisecond);

// Processor seconds of the fastest of `rounds` passes (the work of one
// core, whatever else the machine is doing).
template <typename Pass>
double bestCpuSeconds(int rounds, Pass pass) {
  double best = 1e30;
  for (int round = 0; round < rounds; ++round) {
    const std::clock_t start = std::clock();
    pass();
    const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    best = seconds < best ? seconds : best;
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  MgiStream::setFormat(kSegments, kSegmentBytes);
  bench::runBenchmarks(argc, argv);
  const char* names[3] = {"the demo movie", "without copies", "alternative conversion"};
  for (int32_t kind = 0; kind < 3; ++kind) {
    const Clip& frames = clip(kind);
    const double seconds = bestCpuSeconds(5, [&] { decodeClip(frames, true); });
    const double perSecond = double(frames.frames.size()) / seconds;
    std::printf("movie decoding (%s, 320 x 192): %.0f frames/s, %.1fx real time (goal %.0fx)\n", names[kind], perSecond,
                perSecond / frames.framesPerSecond, kGoal);
  }
  int64_t given = 0;
  const double music = kMusicSeconds / bestCpuSeconds(5, [&] { given = streamMusic(kMusicSeconds); });
  // Every tenth asked for must have come: a stream that gave less did less work.
  if (given != static_cast<int64_t>(kMusicSeconds * kSegments) * kSegmentBytes)
    std::printf("music decoding: the stream gave %lld bytes of %lld\n", static_cast<long long>(given),
                static_cast<long long>(kMusicSeconds * kSegments) * kSegmentBytes);
  std::printf("music decoding: %.0fx real time\n", music);
  return 0;
}
