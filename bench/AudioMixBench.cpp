// The audio mixer: 32 playing buffers (mono and stereo, 8-bit and 16-bit,
// at 11025, 22050, 32000 and 44100 frames a second, 8 of them 3D with
// positions and velocities around a moving listener) mixed into 44.1 kHz
// 16-bit stereo on one core, the way the headless device and SDL's
// callback run it. The figure is the real-time factor: seconds of sound
// mixed per second of work. Goal: at least 200.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <cstring>
#include <memory>
#include <vector>

#include "BenchRatio.h"
#include "host/Audio.h"
#include "host/headless/HeadlessAudio.h"
#include "host/headless/HeadlessClock.h"

namespace {

constexpr int32_t kOutputRate = host::HeadlessAudio::kOutputRate;
constexpr int32_t kBuffers = 32;
constexpr int32_t kThreeD = 8;
constexpr int32_t kSecondsMixed = 2;
constexpr double kGoal = 200.0;

class MixScene {
 public:
  MixScene() : audio_(clock_) {
    audio_.createDevice();
    host::BufferDescription primaryDesc;
    primaryDesc.flags = host::kBufferPrimary | host::kBufferCtrlVolume | host::kBufferCtrl3d;
    audio_.createBuffer(primaryDesc, &primary_);
    audio_.queryListener(primary_);
    audio_.setListenerVelocity({0.0f, 0.0f, 5.0f}, host::kApplyImmediate);
    const uint32_t rates[] = {11025, 22050, 32000, 44100};
    for (int32_t i = 0; i < kBuffers; ++i) {
      const bool threeD = i < kThreeD;
      const uint16_t channels = threeD || i % 2 == 0 ? 1 : 2;
      const uint16_t bits = i % 5 == 4 ? 8 : 16;
      makeBuffer(rates[i % 4], channels, bits, threeD, i);
    }
  }

  // Mixes `frames` of output.
  void mix(int32_t frames) { audio_.mixFrames(frames); }

 private:
  void makeBuffer(uint32_t rate, uint16_t channels, uint16_t bits, bool threeD, int32_t index) {
    host::WaveFormat format;
    format.channels = channels;
    format.samplesPerSec = rate;
    format.bitsPerSample = bits;
    format.blockAlign = static_cast<uint16_t>(channels * bits / 8);
    format.avgBytesPerSec = format.blockAlign * rate;
    host::BufferDescription description;
    description.flags = host::kBufferCtrlVolume |
                        (threeD ? host::kBufferCtrl3d | host::kBufferMute3dAtMaxDistance : host::kBufferCtrlPan);
    // A little under two seconds, so the loops wrap during a run.
    description.bufferBytes = format.blockAlign * (rate * 7 / 4);
    description.format = &format;
    host::SoundBuffer* buffer = nullptr;
    audio_.createBuffer(description, &buffer);
    void* first = nullptr;
    void* second = nullptr;
    uint32_t firstBytes = 0, secondBytes = 0;
    audio_.lock(buffer, 0, 0, &first, &firstBytes, &second, &secondBytes, host::kLockEntireBuffer);
    auto* bytes = static_cast<uint8_t*>(first);
    for (uint32_t i = 0; i < firstBytes; ++i) bytes[i] = static_cast<uint8_t>((i * 37 + index * 11) ^ (i >> 7));
    audio_.unlock(buffer, first, firstBytes, second, secondBytes);
    audio_.setVolume(buffer, -300 * (index % 4));
    if (threeD) {
      const float angle = static_cast<float>(index) * 0.8f;
      audio_.set3dMinDistance(buffer, 10.0f, host::kApplyImmediate);
      audio_.set3dMaxDistance(buffer, 400.0f, host::kApplyImmediate);
      audio_.set3dPosition(buffer, {40.0f * std::cos(angle), 5.0f, 40.0f * std::sin(angle)}, host::kApplyImmediate);
      audio_.set3dVelocity(buffer, {-10.0f * std::sin(angle), 0.0f, 10.0f * std::cos(angle)},
                           host::kApplyImmediate);
    } else {
      audio_.setPan(buffer, (index * 900) % 4000 - 2000);
    }
    audio_.play(buffer, host::kPlayLooping);
  }

  host::HeadlessClock clock_;
  host::HeadlessAudio audio_;
  host::SoundBuffer* primary_ = nullptr;
};

MixScene& scene() {
  static MixScene* instance = new MixScene;
  return *instance;
}

void BM_Mix32Buffers(benchmark::State& state) {
  for (auto _ : state) scene().mix(kOutputRate / 10);
  state.SetItemsProcessed(state.iterations() * (kOutputRate / 10));
}
BENCHMARK(BM_Mix32Buffers)->Unit(benchmark::kMicrosecond);

// Processor seconds of the fastest of `rounds` passes: the mixer runs on
// the calling thread alone, so this is the work of one core, whatever else
// the machine is doing.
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
  bench::runBenchmarks(argc, argv);
  auto pass = [] { scene().mix(kSecondsMixed * kOutputRate); };
  const double cpu = kSecondsMixed / bestCpuSeconds(5, pass);
  const double wall = kSecondsMixed / bench::bestSeconds(5, pass);
  std::printf("mixing %d buffers (%d 3D) into 44.1 kHz stereo: %.0fx real time per core (goal %.0fx); %.0fx by the "
              "wall clock\n",
              kBuffers, kThreeD, cpu, kGoal, wall);
  return 0;
}
