// Reading data files: every entry of an archive of 2,000 files (50 MB)
// through TreeFile, once from a plain and once from an LZSS-compressed
// archive, and LZSS expansion alone from memory. Each is printed in MB/s
// beside memcpy of the same bytes. The archives are written by the data
// builder into a temporary directory; after the first pass they come from
// the page cache.
//
// Then two figures beside their peers, each side taken in turns in this one
// run: the plain archive's entries read through TreeFile against the same
// entries read with one pread each straight from the archive file, and LZSS
// expansion against zlib's inflate of the same bytes (when zlib was found).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#ifdef BENCH_HAVE_ZLIB
#include <zlib.h>
#endif

#include "BenchRatio.h"
#include "databuild/Lzss.h"
#include "databuild/TreWriter.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/PerThreadData.h"
#include "host/Files.h"
#include "platform/win95/FileStreamer.h"
#include "platform/win95/Lzss.h"
#include "platform/win95/TreeFile.h"
#include "platform/win95/TreeFileDirectory.h"

namespace {

constexpr int kFileCount = 2000;
constexpr size_t kFileSize = 25 * 1024;  // 2,000 of them: 50 MB

// Where an entry's bytes lie in the plain archive.
struct Stored {
  uint32_t offset;
  uint32_t length;
};

struct Fixture {
  std::filesystem::path directory;
  std::vector<std::string> names;
  std::vector<std::vector<uint8_t>> files;
  std::vector<std::vector<uint8_t>> packed;    // the files LZSS-encoded
  std::vector<std::vector<uint8_t>> deflated;  // the files zlib-compressed
  std::vector<Stored> stored;                  // in the order of names
  size_t totalBytes = 0;
};

// A directory of this run's own below the temporary directory, so that two
// runs on one machine never share their archives.
std::filesystem::path freshDirectory() {
  std::random_device random;
  for (;;) {
    char name[64];
    std::snprintf(name, sizeof name, "treefile-bench-%08x", static_cast<unsigned>(random()));
    std::filesystem::path path = std::filesystem::temp_directory_path() / name;
    if (std::filesystem::create_directory(path)) return path;
  }
}

uint32_t le32(const uint8_t* bytes) {
  return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

// The entries' places in the archive, in the order of names.
std::vector<Stored> storedPlaces(const std::vector<uint8_t>& archive, const std::vector<std::string>& names) {
  std::map<std::string, Stored> byPath;
  const uint32_t count = le32(archive.data());
  for (uint32_t i = 0; i < count; ++i) {
    TreeFileEntry entry;
    treeFileReadEntry(archive.data() + kTreeFileHeaderSize + static_cast<size_t>(i) * kTreeFileEntrySize, entry);
    byPath[entry.path] = Stored{entry.offset, entry.length};
  }
  std::vector<Stored> places;
  for (const std::string& name : names) places.push_back(byPath.at(name));
  return places;
}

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
    f.directory = freshDirectory();
    databuild::TreWriter plain(false);
    databuild::TreWriter compressed(true);
    for (int i = 0; i < kFileCount; ++i) {
      char name[64];
      std::snprintf(name, sizeof name, "mesh\\file%04d.iff", i);
      f.names.emplace_back(name);
      f.files.push_back(fileContents(static_cast<uint32_t>(i) + 1));
      f.packed.push_back(databuild::lzssEncode(f.files.back()));
#ifdef BENCH_HAVE_ZLIB
      uLongf size = compressBound(f.files.back().size());
      std::vector<uint8_t> deflated(size);
      compress2(deflated.data(), &size, f.files.back().data(), f.files.back().size(), Z_DEFAULT_COMPRESSION);
      deflated.resize(size);
      f.deflated.push_back(std::move(deflated));
#endif
      f.totalBytes += f.files.back().size();
      plain.add(name, f.files.back());
      compressed.add(name, f.files.back());
    }
    plain.write((f.directory / "plain.tre").string());
    f.stored = storedPlaces(plain.bytes(), f.names);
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

constexpr int kRounds = 15;

// Every entry of the mounted plain archive through TreeFile, against each
// entry read with one pread from the archive file opened once.
void comparePlainReads(Fixture& f) {
  const std::string path = (f.directory / "plain.tre").string();
  TreeFile::addArchive(path.c_str(), 0);
  host::UniqueFile file(host::openTrustedFile(path.c_str()));
  std::vector<uint8_t> buffer(kFileSize);
  const bench::SideBySide best = bench::bestSecondsSideBySide(
      kRounds,
      [&] {
        for (const std::string& name : f.names) {
          const int32_t handle = TreeFile::open(name.c_str());
          benchmark::DoNotOptimize(TreeFile::read(handle, 2, buffer.data(), TreeFile::length(handle)));
          TreeFile::close(handle);
        }
      },
      [&] {
        for (const Stored& entry : f.stored)
          benchmark::DoNotOptimize(host::readFileAt(file.get(), entry.offset, buffer.data(), entry.length));
      });
  TreeFile::removeArchive(path.c_str());
  const double megabytes = static_cast<double>(f.totalBytes) / 1e6;
  std::printf("archive plain reads: %.0f MB/s; one pread per entry: %.0f MB/s\n", megabytes / best.a,
              megabytes / best.b);
}

// The same files expanded from their LZSS streams, against zlib's inflate.
void compareExpansion(Fixture& f) {
#ifdef BENCH_HAVE_ZLIB
  std::vector<uint8_t> out(kFileSize);
  static uint8_t window[kLzssWindowSize];
  const bench::SideBySide best = bench::bestSecondsSideBySide(
      kRounds,
      [&] {
        for (const std::vector<uint8_t>& stream : f.packed) {
          benchmark::DoNotOptimize(lzssDecode(window, stream.data(), static_cast<int32_t>(stream.size()),
                                              out.data(), static_cast<int32_t>(out.size())));
        }
      },
      [&] {
        for (size_t i = 0; i < f.deflated.size(); ++i) {
          uLongf size = f.files[i].size();
          benchmark::DoNotOptimize(uncompress(out.data(), &size, f.deflated[i].data(), f.deflated[i].size()));
        }
      });
  const double megabytes = static_cast<double>(f.totalBytes) / 1e6;
  std::printf("LZSS expansion: %.0f MB/s; zlib inflate of the same bytes: %.0f MB/s\n", megabytes / best.a,
              megabytes / best.b);
#else
  (void)f;
  std::printf("LZSS expansion: zlib was not found at configuration, no comparison\n");
#endif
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
  std::printf("\n");
  comparePlainReads(fixture());
  compareExpansion(fixture());

  TreeFile::remove();
  FileStreamer::remove();
  std::filesystem::remove_all(fixture().directory);
  return 0;
}
