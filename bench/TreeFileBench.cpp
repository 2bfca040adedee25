// Reading data files: every entry of an archive of 2,000 files (50 MB)
// through TreeFile, once from a plain and once from an LZSS-compressed
// archive, and LZSS expansion alone from memory. Each is printed in MB/s
// beside memcpy of the same bytes. The archives are written by the data
// builder into a temporary directory; after the first pass they come from
// the page cache.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "BenchRatio.h"
#include "databuild/Lzss.h"
#include "databuild/TreWriter.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/PerThreadData.h"
#include "platform/win95/FileStreamer.h"
#include "platform/win95/Lzss.h"
#include "platform/win95/TreeFile.h"

namespace {

constexpr int kFileCount = 2000;
constexpr size_t kFileSize = 25 * 1024;  // 2,000 of them: 50 MB

struct Fixture {
  std::filesystem::path directory;
  std::vector<std::string> names;
  std::vector<std::vector<uint8_t>> files;
  std::vector<std::vector<uint8_t>> packed;  // the files LZSS-encoded
  size_t totalBytes = 0;
};

// Text-like contents: words from a small vocabulary, so the compressed
// archive holds real matches and literals.
std::vector<uint8_t> fileContents(uint32_t seed) {
  static const char* const words[] = {"ship ",  "shield ", "armour ", "engine ", "gun ",  "target ",
                                      "wing ",  "pilot ",  "mission ", "alpha ", "beta ", "0042 ",
                                      "vector ", "mesh ",   "\n",       "speed ", "range ", "lock "};
  std::vector<uint8_t> out;
  out.reserve(kFileSize);
  uint32_t value = seed;
  while (out.size() < kFileSize) {
    value = value * 214013u + 2531011u;
    const char* word = words[(value >> 16) % (sizeof words / sizeof words[0])];
    while (*word && out.size() < kFileSize) out.push_back(static_cast<uint8_t>(*word++));
    if ((value >> 8) % 7 == 0 && out.size() < kFileSize) out.push_back(static_cast<uint8_t>(value >> 24));
  }
  return out;
}

Fixture& fixture() {
  static Fixture made = [] {
    Fixture f;
    f.directory = std::filesystem::temp_directory_path() / "treefile-bench";
    std::filesystem::create_directories(f.directory);
    databuild::TreWriter plain(false);
    databuild::TreWriter compressed(true);
    for (int i = 0; i < kFileCount; ++i) {
      char name[64];
      std::snprintf(name, sizeof name, "mesh\\file%04d.iff", i);
      f.names.emplace_back(name);
      f.files.push_back(fileContents(static_cast<uint32_t>(i) + 1));
      f.packed.push_back(databuild::lzssEncode(f.files.back()));
      f.totalBytes += f.files.back().size();
      plain.add(name, f.files.back());
      compressed.add(name, f.files.back());
    }
    plain.write((f.directory / "plain.tre").string());
    compressed.write((f.directory / "packed.tre").string());
    return f;
  }();
  return made;
}

// Seconds and bytes per benchmark, for the closing comparison.
std::map<std::string, std::pair<double, double>>& totals() {
  static std::map<std::string, std::pair<double, double>> map;
  return map;
}

template <typename Body>
void timed(benchmark::State& state, const char* name, Body body) {
  Fixture& f = fixture();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    body(f);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    totals()[name].first += seconds;
    totals()[name].second += static_cast<double>(f.totalBytes);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(f.totalBytes));
}

void readArchive(Fixture& f, const char* archive) {
  const std::string path = (f.directory / archive).string();
  TreeFile::addArchive(path.c_str(), 0);
  static std::vector<uint8_t> buffer(kFileSize);
  for (const std::string& name : f.names) {
    const int32_t handle = TreeFile::open(name.c_str());
    const int32_t length = TreeFile::length(handle);
    benchmark::DoNotOptimize(TreeFile::read(handle, 2, buffer.data(), length));
    TreeFile::close(handle);
  }
  TreeFile::removeArchive(path.c_str());
}

void BM_TreeFilePlain(benchmark::State& state) {
  timed(state, "TreeFile plain", [](Fixture& f) { readArchive(f, "plain.tre"); });
}

void BM_TreeFileCompressed(benchmark::State& state) {
  timed(state, "TreeFile compressed", [](Fixture& f) { readArchive(f, "packed.tre"); });
}

void BM_LzssExpand(benchmark::State& state) {
  timed(state, "LZSS expansion", [](Fixture& f) {
    static std::vector<uint8_t> out(kFileSize);
    static uint8_t window[kLzssWindowSize];
    for (const std::vector<uint8_t>& stream : f.packed) {
      benchmark::DoNotOptimize(lzssDecode(window, stream.data(), static_cast<int32_t>(stream.size()), out.data(),
                                          static_cast<int32_t>(out.size())));
    }
  });
}

void BM_Memcpy(benchmark::State& state) {
  timed(state, "memcpy", [](Fixture& f) {
    static std::vector<uint8_t> out(kFileSize);
    for (const std::vector<uint8_t>& file : f.files) {
      std::memcpy(out.data(), file.data(), file.size());
      benchmark::ClobberMemory();
    }
  });
}

BENCHMARK(BM_Memcpy)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeFilePlain)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeFileCompressed)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LzssExpand)->UseManualTime()->Unit(benchmark::kMillisecond);

double megabytesPerSecond(const std::pair<double, double>& total) {
  return total.first > 0 ? total.second / total.first / 1e6 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  MemoryManager::install();
  PerThreadData::create();
  FileStreamer::install();
  TreeFile::install();
  fixture();

  bench::runBenchmarks(argc, argv);

  const double copy = megabytesPerSecond(totals()["memcpy"]);
  std::printf("\n%-22s %10s %12s %10s\n", "", "MB/s", "memcpy MB/s", "ratio");
  for (const char* name : {"TreeFile plain", "TreeFile compressed", "LZSS expansion"}) {
    const double rate = megabytesPerSecond(totals()[name]);
    std::printf("%-22s %10.1f %12.1f %9.1fx\n", name, rate, copy, rate > 0 ? copy / rate : 0.0);
  }

  TreeFile::remove();
  FileStreamer::remove();
  std::filesystem::remove_all(fixture().directory);
  return 0;
}
