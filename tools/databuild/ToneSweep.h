// ToneSweep: the little synthesizer of the demo's machine sounds (launch,
// autopilot, landing): a tone gliding between two frequencies, mixed with
// low-passed noise, under an envelope. The noise comes from the game's own
// generator, so every build writes the same bytes.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "databuild/SampleWriter.h"

namespace databuild {

namespace tone {

constexpr uint32_t kRate = 22050;

struct Noise {
  uint32_t seed;
  double next() {
    seed = seed * 214013u + 2531011u;
    return static_cast<double>((seed >> 16) & 0x7fff) / 16383.5 - 1.0;
  }
};

// Full level with 1/20 of the length to rise and to fall: no clicks.
inline double edges(double t) { return std::min({1.0, t * 20.0, (1.0 - t) * 20.0}); }

// A mono sample of `seconds` at kRate running from `from` to `to` Hz, with
// noiseShare of noise, under envelope(t) for t from 0 to 1.
template <typename Envelope>
SampleSpec sweep(double seconds, double from, double to, double noiseShare, uint32_t seed, Envelope envelope) {
  constexpr double kTwoPi = 2.0 * std::numbers::pi;
  Noise noise{seed};
  const size_t count = static_cast<size_t>(std::lround(seconds * kRate));
  std::vector<int16_t> samples;
  samples.reserve(count);
  double phase = 0.0;
  double smoothed = 0.0;
  for (size_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / static_cast<double>(count);
    // Low-passed noise sounds like air and machinery rather than hiss.
    smoothed += 0.15 * (noise.next() - smoothed);
    const double value = envelope(t) * ((1.0 - noiseShare) * std::sin(phase) + noiseShare * 3.0 * smoothed);
    samples.push_back(static_cast<int16_t>(std::lround(std::clamp(value, -1.0, 1.0) * 32767.0 * 0.6)));
    phase += kTwoPi * (from + (to - from) * t) / kRate;
  }
  return pcmSample(samples, 1, kRate);
}

}  // namespace tone

}  // namespace databuild
