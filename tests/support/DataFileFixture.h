// A test with the data-file layer running: the heap, the main thread's
// PerThreadData, the file streamer and the tree-file system, and a fresh
// directory of its own for the fixtures that the data builder writes. Each test runs
// in its own process, so the one-time installs are fresh too.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "databuild/FileBytes.h"
#include "engine/engine/ExitChain.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/PerThreadData.h"
#include "platform/win95/FileStreamer.h"
#include "platform/win95/TreeFile.h"
#include "support/TempDir.h"

class DataFileFixture : public testing::Test {
 protected:
  void SetUp() override {
    MemoryManager::install();
    PerThreadData::create();
    FileStreamer::install();
    TreeFile::install();
  }
  void TearDown() override { ExitChain::exit(); }

  // The full path of a file in the fixture directory.
  std::string at(const std::string& name) const { return (directory / name).string(); }
  void write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::filesystem::create_directories((directory / name).parent_path());
    databuild::writeFileBytes(at(name), bytes);
  }

  // Bytes that differ from position to position (and from file to file by seed).
  static std::vector<uint8_t> pattern(size_t size, uint32_t seed = 1) {
    std::vector<uint8_t> bytes(size);
    uint32_t value = seed;
    for (uint8_t& byte : bytes) {
      value = value * 214013u + 2531011u;
      byte = static_cast<uint8_t>(value >> 16);
    }
    return bytes;
  }

  testsupport::TempDir temp{"datafiles"};
  std::filesystem::path directory = temp.path();
};
