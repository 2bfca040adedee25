// RecordingSound: a stand-in for the sound layer behind MenuSound. It logs
// every call as one line and installs itself for its life:
//   play SAMPLE FILETYPE PRIORITY VOLUME PAN      (volume and pan as integers)
//   createLoop SAMPLE FILETYPE PRIORITY -> loop#N
//   start loop#N      delete loop#N
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "engine/ui/MenuSound.h"

class RecordingSound : public MenuSound {
 public:
  RecordingSound() { MenuSound::install(this); }
  ~RecordingSound() override {
    if (MenuSound::current() == this) MenuSound::install(nullptr);
  }
  RecordingSound(const RecordingSound&) = delete;
  RecordingSound& operator=(const RecordingSound&) = delete;

  void play(int32_t sample, int32_t fileType, int32_t priority, float volume, float pan) override {
    calls.push_back("play " + std::to_string(sample) + " " + std::to_string(fileType) + " " +
                    std::to_string(priority) + " " + std::to_string(std::lround(volume)) + " " +
                    std::to_string(std::lround(pan)));
  }
  MenuLoop* createLoop(int32_t sample, int32_t fileType, int32_t priority) override {
    const int number = ++loops;
    calls.push_back("createLoop " + std::to_string(sample) + " " + std::to_string(fileType) + " " +
                    std::to_string(priority) + " -> loop#" + std::to_string(number));
    return new Loop(calls, number);
  }

  std::vector<std::string> calls;

 private:
  class Loop : public MenuLoop {
   public:
    Loop(std::vector<std::string>& calls, int number) : calls(calls), number(number) {}
    ~Loop() override { calls.push_back("delete loop#" + std::to_string(number)); }
    void start() override { calls.push_back("start loop#" + std::to_string(number)); }

   private:
    std::vector<std::string>& calls;
    int number;
  };

  int loops = 0;
};
