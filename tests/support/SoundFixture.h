// A test with the sound layer on the headless audio device: the headless
// platform with the game's window (for the reporters), the heap, the
// data-file layer with the fixture directory as a search directory and the
// file types registered, and the frame clock. startSound() installs
// DirectSound and the sound manager as os::install does; sample files are
// written into the fixture directory with the data builder. The device
// mixes only when a test says so (mix) or the virtual clock moves.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "databuild/FileBytes.h"
#include "databuild/SampleWriter.h"
#include "engine/engine/ExitChain.h"
#include "engine/engine/FileName.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Options.h"
#include "engine/engine/PerThreadData.h"
#include "host/Platform.h"
#include "host/Time.h"
#include "host/headless/HeadlessPlatform.h"
#include "platform/win95/Clock.h"
#include "platform/win95/DirectSound.h"
#include "platform/win95/FileStreamer.h"
#include "platform/win95/SoundManager.h"
#include "platform/win95/TreeFile.h"
#include "platform/win95/Wind.h"
#include "support/TempDir.h"

class SoundFixture : public testing::Test {
 protected:
  static constexpr int32_t kOutputRate = host::HeadlessAudio::kOutputRate;
  // One second at the sample rate the fixtures use, and the frame time
  // the clock is set to.
  static constexpr uint32_t kRate = 22050;
  static constexpr float kFrameTime = 0.1f;

  void SetUp() override {
    host::selectPlatform({"headless", 0, ""});
    Wind::createWindow(nullptr);
    MemoryManager::install();
    PerThreadData::create();
    FileStreamer::install();
    TreeFile::install();
    FileName::registerTypes(fileTypeTable, kFileTypeCount);
    TreeFile::addSearchDirectory(directory.string().c_str(), 0);
    Clock::install(32.0f, 4.0f);
    Wind::setActivityState(Wind::kRunning);
    Clock::update();
    // A frame of kFrameTime seconds.
    host::sleepMs(static_cast<uint32_t>(kFrameTime * 1000.0f));
    Clock::update();
  }

  void TearDown() override {
    ExitChain::exit();
    PerThreadData::destroy();
    host::resetPlatform();
  }

  // DirectSound and the sound manager, as os::install installs them.
  static void startSound() {
    DirectSound::install();
    SoundManager::install();
  }

  static host::HeadlessAudio& audio() { return host::platform().headless()->audio(); }

  // Mixes frames of output now (into the capture when it is on).
  static void mix(int32_t frames) { audio().mixFrames(frames); }

  void writeSample(int32_t number, const databuild::SampleSpec& spec, const char* directory = "audio/soundfx") const {
    char name[32];
    std::snprintf(name, sizeof name, "/%08d.iff", static_cast<int>(number));
    const std::filesystem::path path = (this->directory / directory).string() + name;
    std::filesystem::create_directories(path.parent_path());
    databuild::writeFileBytes(path.string(), databuild::writeSample(spec));
  }

  // count 16-bit mono samples all of one value.
  static std::vector<int16_t> constant(size_t count, int16_t value) { return std::vector<int16_t>(count, value); }

  // A 16-bit mono sample of count samples at kRate, all of one value.
  void writeConstant(int32_t number, size_t count, int16_t value) const {
    writeSample(number, databuild::pcmSample(constant(count, value), 1, kRate));
  }

  // Samples that differ from position to position (by seed).
  static std::vector<int16_t> pattern(size_t count, uint32_t seed = 1) {
    std::vector<int16_t> samples(count);
    uint32_t value = seed;
    for (int16_t& sample : samples) {
      value = value * 214013u + 2531011u;
      sample = static_cast<int16_t>(value >> 16);
    }
    return samples;
  }

  // The last left and right output sample mixed into the capture.
  static std::pair<int16_t, int16_t> lastFrame() {
    const std::vector<int16_t> captured = audio().capture();
    if (captured.size() < 2) return {0, 0};
    return {captured[captured.size() - 2], captured[captured.size() - 1]};
  }

  testsupport::TempDir temp{"sound"};
  std::filesystem::path directory = temp.path();
};
