// Movies on untrusted bytes, in both forms, played as the movie window
// plays them: with sound (the headless device), updated and drawn frame by
// frame on the virtual clock until the movie ends or the frames are used
// up. The first byte of the input chooses the form and the player's flags:
//   bit 0  two files (".xa" audio and ".uv2" video); bytes 1 to 3 are then
//          the audio file's length (little-endian), the video file the rest
//   bit 1  hold (16)      bit 2  prebuffer (32)
//   bit 3  pixel pairs and blank lines (2 and 4)
// The rest is the file (one file: ".wve"). A broken movie must end in the
// fatal report (which returns under the fuzzer) or simply end, never in a
// read or write outside the block buffer, the rings, the work areas or the
// frame buffers, and never in a hang.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "engine/engine/ExitChain.h"
#include "engine/engine/FileName.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/PerThreadData.h"
#include "host/Platform.h"
#include "host/Time.h"
#include "platform/win95/Clock.h"
#include "platform/win95/DirectSound.h"
#include "platform/win95/FileStreamer.h"
#include "platform/win95/MoviePlayer.h"
#include "platform/win95/TreeFile.h"
#include "platform/win95/Wind.h"

namespace {

constexpr int32_t kUpdates = 40;
constexpr uint32_t kFrameMs = 66;
std::filesystem::path directory;
int32_t serial = 0;

bool failed() { return fatalText()[0] != 0; }

void writeFile(const std::string& name, const uint8_t* data, size_t size) {
  FILE* file = std::fopen((directory / "movie" / name).string().c_str(), "wb");
  if (!file) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  installFuzzReporters();
  host::selectPlatform({"headless", 0, ""});
  Wind::createWindow(nullptr);
  MemoryManager::install();
  FileStreamer::install();
  TreeFile::install();
  FileName::registerTypes(fileTypeTable, kFileTypeCount);
  // A directory of this process's own, gone when it ends.
  directory = std::filesystem::temp_directory_path() / ("fuzz_movie_" + std::to_string(std::random_device{}()));
  std::filesystem::create_directories(directory / "movie");
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
  });
  TreeFile::addSearchDirectory(directory.string().c_str(), 0);
  Clock::install(32.0f, 4.0f);
  Wind::setActivityState(Wind::kRunning);
  Clock::update();
  host::sleepMs(kFrameMs);
  Clock::update();
  DirectSound::install();
  keepExitChainAside();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20)) return 0;
  startFuzzInput();
  const uint8_t mode = data[0];
  const bool twoFiles = (mode & 1) != 0;
  uint32_t flags = 0;
  if (mode & 2) flags |= MoviePlayer::kFlagHold;
  if (mode & 4) flags |= MoviePlayer::kFlagPrebuffer;
  if (mode & 8) flags |= MoviePlayer::kFlagDoubleWidth | MoviePlayer::kFlagSkipLines;
  const std::string name = "f" + std::to_string(serial++);
  std::vector<std::string> written;
  if (twoFiles) {
    if (size < 4) return 0;
    const size_t audioBytes = std::min<size_t>(size - 4, data[1] | data[2] << 8 | data[3] << 16);
    writeFile(name + ".xa", data + 4, audioBytes);
    writeFile(name + ".uv2", data + 4 + audioBytes, size - 4 - audioBytes);
    written = {name + ".xa", name + ".uv2"};
  } else {
    writeFile(name + ".wve", data + 1, size - 1);
    written = {name + ".wve"};
  }
  {
    MoviePlayer* player = nullptr;
    if (twoFiles) {
      const FileName audio(FT_MOVIE_AUDIO, name.c_str());
      const FileName video(FT_MOVIE_VIDEO, name.c_str());
      player = new (MM_HERE) MoviePlayer(audio.get(), video.get(), flags, 0, 0);
    } else {
      const FileName file(FT_MOVIE, name.c_str());
      player = new (MM_HERE) MoviePlayer(file.get(), flags | MoviePlayer::kFlagCentre, 0, 0);
    }
    for (int32_t i = 0; i < kUpdates && !failed() && !player->isFinished(); ++i) {
      host::sleepMs(kFrameMs);
      player->update();
      if (failed()) break;
      player->draw();
    }
    delete player;
  }
  for (const std::string& file : written) std::filesystem::remove(directory / "movie" / file);
  return 0;
}
