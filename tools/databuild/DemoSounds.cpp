#include "databuild/DemoSounds.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>

namespace databuild {

namespace {

constexpr uint32_t kRate = 22050;
constexpr uint32_t kLowRate = 11025;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

int16_t toSample(double value) { return static_cast<int16_t>(std::lround(std::clamp(value, -1.0, 1.0) * 32767.0)); }

// The game's own generator, so every build writes the same noise.
struct Noise {
  uint32_t seed;
  double next() {
    seed = seed * 214013u + 2531011u;
    return static_cast<double>((seed >> 16) & 0x7fff) / 16383.5 - 1.0;
  }
};

size_t frames(double seconds, uint32_t rate) { return static_cast<size_t>(std::lround(seconds * rate)); }

// A sine whose frequency runs linearly from `from` to `to` Hz, from the
// given phase (which it leaves where the sound ends), with a gain envelope.
template <typename Envelope>
void chirp(std::vector<double>& out, size_t count, uint32_t rate, double from, double to, double& phase,
           Envelope envelope, double level) {
  for (size_t i = 0; i < count; ++i) {
    const double t = count > 1 ? static_cast<double>(i) / static_cast<double>(count - 1) : 0.0;
    const double frequency = from + (to - from) * t;
    out.push_back(level * envelope(t) * (std::sin(phase) + 0.35 * std::sin(2.0 * phase)));
    phase += kTwoPi * frequency / rate;
  }
}

// Attack and release of a few milliseconds, so a tone neither clicks in nor out.
double softEdges(double t) { return std::min({1.0, t * 20.0, (1.0 - t) * 20.0}); }
double decay(double t) { return std::exp(-5.0 * t) * std::min(1.0, t * 50.0); }

std::vector<int16_t> quantise(const std::vector<double>& values) {
  std::vector<int16_t> samples;
  samples.reserve(values.size());
  for (double value : values) samples.push_back(toSample(value));
  return samples;
}

SampleSpec tone(double seconds, double frequency, double level) {
  std::vector<double> values;
  double phase = 0.0;
  chirp(values, frames(seconds, kRate), kRate, frequency, frequency, phase, softEdges, level);
  return pcmSample(quantise(values), 1, kRate);
}

SampleSpec menuClick() {
  Noise noise{3};
  std::vector<uint8_t> bytes;
  const size_t count = frames(0.03, kLowRate);
  for (size_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / static_cast<double>(count);
    const double tick = std::sin(kTwoPi * 2000.0 * static_cast<double>(i) / kLowRate);
    const double value = std::exp(-8.0 * t) * (0.5 * noise.next() + 0.4 * tick);
    bytes.push_back(static_cast<uint8_t>(std::lround(128.0 + 127.0 * std::clamp(value, -1.0, 1.0))));
  }
  return pcm8Sample(bytes, 1, kLowRate);
}

SampleSpec chime() {
  std::vector<double> values;
  const size_t count = frames(0.6, kRate);
  for (size_t i = 0; i < count; ++i) {
    const double seconds = static_cast<double>(i) / kRate;
    const double t = static_cast<double>(i) / static_cast<double>(count);
    values.push_back(0.6 * decay(t) * (std::sin(kTwoPi * 523.25 * seconds) + 0.6 * std::sin(kTwoPi * 783.99 * seconds)) /
                     1.6);
  }
  return compressedSample(quantise(values), 1, kRate);
}

SampleSpec whoosh() {
  Noise noise{16};
  std::vector<double> values;
  const size_t count = frames(0.5, kRate);
  double smooth = 0.0;
  for (size_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / static_cast<double>(count);
    // A low-pass whose corner rises and falls with the swell.
    const double swell = std::sin(std::numbers::pi * t);
    smooth += (noise.next() - smooth) * (0.05 + 0.4 * swell);
    values.push_back(0.8 * swell * smooth);
  }
  return pcmSample(quantise(values), 1, kRate);
}

SampleSpec beep() {
  std::vector<double> values;
  double phase = 0.0;
  chirp(values, frames(0.07, kRate), kRate, 880.0, 880.0, phase, softEdges, 0.5);
  values.insert(values.end(), frames(0.03, kRate), 0.0);
  phase = 0.0;
  chirp(values, frames(0.07, kRate), kRate, 1320.0, 1320.0, phase, softEdges, 0.5);
  return pcmSample(quantise(values), 1, kRate);
}

SampleSpec hotspotClick() {
  std::vector<double> values;
  double phase = 0.0;
  chirp(values, frames(0.04, kRate), kRate, 2000.0, 800.0, phase, decay, 0.6);
  return pcmSample(quantise(values), 1, kRate);
}

// A stereo hum of whole cycles in `seconds`, so that it loops without a
// seam; the right channel beats slowly against the left.
std::vector<int16_t> roomHum(double seconds, double base) {
  std::vector<int16_t> samples;
  const size_t count = frames(seconds, kRate);
  for (size_t i = 0; i < count; ++i) {
    const double s = static_cast<double>(i) / kRate;
    const double left = 0.3 * std::sin(kTwoPi * base * s) + 0.15 * std::sin(kTwoPi * 2 * base * s) +
                        0.08 * std::sin(kTwoPi * 3 * base * s);
    const double right = 0.3 * std::sin(kTwoPi * (base + 1.0) * s) + 0.15 * std::sin(kTwoPi * 2 * base * s) +
                         0.08 * std::sin(kTwoPi * 5 * base * s);
    samples.push_back(toSample(left));
    samples.push_back(toSample(right));
  }
  return samples;
}

// Start, loop and end in one continuous phase: the loop is a whole number
// of cycles, so its end meets its start and the end part continues it.
SampleSpec threePartHum() {
  constexpr double kHum = 110.0;
  std::vector<double> values;
  double phase = 0.0;
  chirp(values, frames(0.5, kRate), kRate, 40.0, kHum, phase, [](double t) { return std::min(1.0, t * 4.0); }, 0.5);
  const auto loopStart = static_cast<uint32_t>(values.size());
  // Exactly 110 cycles in one second: the phase comes back to where it was.
  const size_t loopFrames = kRate;
  const double loopPhase = phase;
  for (size_t i = 0; i < loopFrames; ++i) {
    const double p = loopPhase + kTwoPi * kHum * static_cast<double>(i) / kRate;
    values.push_back(0.5 * (std::sin(p) + 0.35 * std::sin(2.0 * p)));
  }
  const auto loopEnd = static_cast<uint32_t>(values.size());
  phase = loopPhase;
  chirp(values, frames(0.6, kRate), kRate, kHum, 30.0, phase, [](double t) { return 1.0 - t; }, 0.5);
  SampleSpec spec = pcmSample(quantise(values), 1, kRate);
  spec.cues = {loopStart * 2, loopEnd * 2};
  return spec;
}

SampleSpec drone() {
  std::vector<double> values;
  const size_t count = kRate;  // one second: whole cycles of 150 Hz and 75 Hz
  for (size_t i = 0; i < count; ++i) {
    const double s = static_cast<double>(i) / kRate;
    double value = 0.0;
    for (int harmonic = 1; harmonic <= 6; ++harmonic) value += std::sin(kTwoPi * 150.0 * harmonic * s) / harmonic;
    values.push_back(0.3 * value + 0.2 * std::sin(kTwoPi * 75.0 * s));
  }
  return pcmSample(quantise(values), 1, kRate);
}

// A hit on a ship: a noise burst through a falling low-pass over a thud;
// `weight` from 0 (a glancing hit) to 1 (a heavy one) makes it longer,
// deeper and louder. Shield hits ring with a high tone over it.
SampleSpec hit(double weight, double ring, uint32_t seed) {
  Noise noise{seed};
  std::vector<double> values;
  const double seconds = 0.15 + 0.2 * weight;
  const size_t count = frames(seconds, kRate);
  double smooth = 0.0;
  double phase = 0.0;
  const double thud = 90.0 - 30.0 * weight;
  for (size_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / static_cast<double>(count);
    smooth += (noise.next() - smooth) * (0.5 - 0.4 * t);
    phase += kTwoPi * (thud + ring * (1.0 - 0.3 * t)) / kRate;
    const double body = 0.5 * smooth + 0.4 * std::sin(kTwoPi * thud * static_cast<double>(i) / kRate);
    values.push_back((0.5 + 0.4 * weight) * decay(t) * (body + (ring > 0.0 ? 0.25 * std::sin(phase) : 0.0)));
  }
  return pcmSample(quantise(values), 1, kRate);
}

// Notes one after another, each with soft edges.
SampleSpec notes(std::initializer_list<double> frequencies, double seconds, double level) {
  std::vector<double> values;
  for (double frequency : frequencies) {
    double phase = 0.0;
    chirp(values, frames(seconds, kRate), kRate, frequency, frequency, phase, softEdges, level);
  }
  return pcmSample(quantise(values), 1, kRate);
}

// A low roar of whole cycles in one second (harmonics of 1 Hz with a
// fixed pseudo-random phase each), so its end meets its start.
SampleSpec roar() {
  Noise noise{22};
  std::vector<double> phases;
  for (int32_t harmonic = 40; harmonic < 400; harmonic += 3) phases.push_back(kTwoPi * (noise.next() + 1.0) * 0.5);
  std::vector<double> values;
  for (size_t i = 0; i < kRate; ++i) {
    const double s = static_cast<double>(i) / kRate;
    double value = 0.0;
    int32_t harmonic = 40;
    for (double phase : phases) {
      value += std::sin(kTwoPi * harmonic * s + phase) * 40.0 / harmonic;
      harmonic += 3;
    }
    values.push_back(0.12 * value);
  }
  return pcmSample(quantise(values), 1, kRate);
}

SampleSpec click(double from, double to) {
  std::vector<double> values;
  double phase = 0.0;
  chirp(values, frames(0.05, kRate), kRate, from, to, phase, decay, 0.6);
  return pcmSample(quantise(values), 1, kRate);
}

}  // namespace

std::vector<DemoSound> demoSounds() {
  std::vector<DemoSound> sounds;
  sounds.push_back({kDemoFeedbackSample, tone(0.25, 660.0, 0.5)});
  sounds.push_back({kDemoMenuClickSample, menuClick()});
  sounds.push_back({15, chime()});
  sounds.push_back({16, whoosh()});
  sounds.push_back({58, pcmSample(roomHum(1.0, 48.0), 2, kRate)});
  sounds.push_back({59, pcmSample(roomHum(2.0, 41.0), 2, kRate)});
  sounds.push_back({60, compressedSample(roomHum(1.0, 55.0), 2, kRate)});
  sounds.push_back({kDemoPlaqueSample, beep()});
  sounds.push_back({kDemoHotspotSample, hotspotClick()});
  sounds.push_back({kDemoThreePartSample, threePartHum()});
  sounds.push_back({kDemoDroneSample, drone()});
  sounds.push_back({kDemoPingSample, tone(0.3, 1200.0, 0.7)});
  // The flight's hit sounds: armour (light, middle, heavy), then shields.
  for (int32_t i = 0; i < 3; ++i) {
    sounds.push_back({kDemoArmourHitSample + i, hit(0.5 * i, 0.0, 40u + uint32_t(i))});
    sounds.push_back({kDemoShieldHitSample + i, hit(0.5 * i, 1400.0 - 300.0 * i, 50u + uint32_t(i))});
  }
  sounds.push_back({kDemoPowerUpSample, tone(0.4, 520.0, 0.5)});
  sounds.push_back({kDemoDebugSample, notes({523.25, 659.25, 783.99, 1046.5}, 0.09, 0.5)});
  sounds.push_back({kDemoKillSample, notes({1318.5, 1760.0}, 0.08, 0.45)});
  sounds.push_back({kDemoAfterburnerSample, roar()});
  sounds.push_back({kDemoGunSelectSample, click(2400.0, 1600.0)});
  sounds.push_back({kDemoMissileSelectSample, click(900.0, 500.0)});
  return sounds;
}

void addDemoSounds(TreWriter& archive) {
  for (const DemoSound& sound : demoSounds()) archive.add(samplePath(sound.number), writeSample(sound.spec));
}

}  // namespace databuild
