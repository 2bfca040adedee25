// A test with the data-file layer running (DataFileFixture), the file types
// registered, the fixture directory searched for data files, and a
// RecordingGl as the current rasterizer. Files are written with the data
// builder; in-memory images are read through readImage.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/engine/Iff.h"
#include "support/RecordingGl.h"
#include "support/DataFileFixture.h"
#include "engine/engine/FileName.h"

class GraphicsFixture : public DataFileFixture {
 protected:
  void SetUp() override {
    DataFileFixture::SetUp();
    FileName::registerTypes(fileTypeTable, kFileTypeCount);
    TreeFile::addSearchDirectory(directory.string().c_str(), 0);
  }

  // Points the Iff at a copy of the bytes (kept alive by the fixture).
  Iff& readImage(const std::vector<uint8_t>& bytes) {
    image = bytes;
    iff.setBuffer(false, image.data(), int32_t(image.size()));
    return iff;
  }

  RecordingGl gl;
  std::vector<uint8_t> image;
  Iff iff;
};
