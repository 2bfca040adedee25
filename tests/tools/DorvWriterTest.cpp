/*
 * Builds scene files in memory and walks them with the engine's own Iff reader, so writer and
 * reader are checked against each other. The large test follows the nesting form by form: player,
 * world light, then the objects. The smaller ones compare an empty scene byte for byte, try the
 * text form with good and bad roots, and check the path made from a mission name.
 */
#include "databuild/DorvWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "databuild/DataBuildError.h"
#include "engine/engine/Iff.h"
#include "engine/engine/MemoryManager.h"

namespace {

class DorvWriterTest : public testing::Test {
 protected:
  // The test frees a string from the reader through MemoryManager, so the manager has to be
  // installed before any reading.
  void SetUp() override { MemoryManager::install(); }
  void open(const std::vector<uint8_t>& file) {
    // The fixture keeps its own copy because callers pass a temporary; the buffer handed to the
    // reader must outlast this call. As iff is declared after bytes, it is also destroyed first.
    bytes = file;
    iff.setBuffer(false, bytes.data(), int32_t(bytes.size()));
  }
  std::vector<uint8_t> bytes;
  Iff iff;
};

TEST_F(DorvWriterTest, TheSceneHoldsThePlayerTheAmbientLightAndTheFactorysForms) {
  databuild::DorvSource scene;
  scene.playerAppearance = "cube";
  scene.ambient = true;
  scene.ambientColour[1] = 0.5f;
  databuild::DorvObject plain;
  plain.name = "marker";
  plain.position[2] = 3.0f;
  databuild::DorvObject light;
  light.light = true;
  light.list = 3;
  light.lightKind = 1;
  scene.objects = {plain, light};
  open(databuild::dorvFile(scene));

  // Each seek with kEnter steps into a block and is paired with exitChunk or exitForm before the
  // next sibling is sought.
  ASSERT_TRUE(iff.seek(iffTag("DORV"), Iff::kFormOnly | Iff::kEnter));
  ASSERT_TRUE(iff.seek(iffTag("PLYR"), Iff::kFormOnly | Iff::kEnter));
  ASSERT_TRUE(iff.seek(iffTag("APPR"), Iff::kChunkOnly | Iff::kEnter));
  char* name = iff.readString(nullptr);
  EXPECT_STREQ(name, "cube");
  // The string came from the reader's allocation and is the caller's to free, through the same
  // manager.
  MemoryManager::free(name);
  iff.exitChunk();
  iff.exitForm();
  ASSERT_TRUE(iff.seek(iffTag("WRLD"), Iff::kFormOnly | Iff::kEnter));
  ASSERT_TRUE(iff.seek(iffTag("AMBL"), Iff::kChunkOnly | Iff::kEnter));
  ASSERT_EQ(iff.getChunkLength(), 12);
  // Skips the first of three floats (12 bytes); the value set above is component 1.
  iff.readFloat();
  EXPECT_FLOAT_EQ(iff.readFloat(), 0.5f);
  iff.exitChunk();
  iff.exitForm();
  ASSERT_TRUE(iff.seek(iffTag("OBJS"), Iff::kFormOnly | Iff::kEnter));
  // A plain object: FORM OBJE around the common FORM OBJE.
  ASSERT_TRUE(iff.seek(iffTag("OBJE"), Iff::kFormOnly | Iff::kEnter));
  // The outer OBJE selects the kind of object, the inner one holds the fields shared by all kinds,
  // so two exitForm calls are needed later.
  ASSERT_TRUE(iff.seek(iffTag("OBJE"), Iff::kFormOnly | Iff::kEnter));
  ASSERT_TRUE(iff.seek(iffTag("POS "), Iff::kChunkOnly | Iff::kEnter));
  iff.readFloat();
  iff.readFloat();
  EXPECT_FLOAT_EQ(iff.readFloat(), 3.0f);
  iff.exitChunk();
  // Without kEnter the chunk is only found, not entered, so no exitChunk follows.
  EXPECT_TRUE(iff.seek(iffTag("NAME"), Iff::kChunkOnly));
  // Without a UID the object takes the next id.
  EXPECT_FALSE(iff.seek(iffTag("UID "), Iff::kChunkOnly | Iff::kRewind));
  iff.exitForm();
  iff.exitForm();
  // A light: the common form, then its own with the kind and colour.
  ASSERT_TRUE(iff.seek(iffTag("LGHT"), Iff::kFormOnly | Iff::kEnter));
  // The nesting is LGHT { OBJE { LIST } LGHT { TYPE COLR } }, the inner LGHT being a sibling of
  // the common form.
  ASSERT_TRUE(iff.seek(iffTag("OBJE"), Iff::kFormOnly | Iff::kEnter));
  ASSERT_TRUE(iff.seek(iffTag("LIST"), Iff::kChunkOnly | Iff::kEnter));
  EXPECT_EQ(iff.readInt32(), 3);
  iff.exitChunk();
  iff.exitForm();
  ASSERT_TRUE(iff.seek(iffTag("LGHT"), Iff::kFormOnly | Iff::kEnter));
  ASSERT_TRUE(iff.seek(iffTag("TYPE"), Iff::kChunkOnly | Iff::kEnter));
  EXPECT_EQ(iff.readInt32(), 1);
  iff.exitChunk();
  EXPECT_TRUE(iff.seek(iffTag("COLR"), Iff::kChunkOnly));
}

TEST_F(DorvWriterTest, AnEmptySceneIsAnEmptyFormDorv) {
  const std::vector<uint8_t> file = databuild::dorvFile({});
  // The big-endian length is 4 because it counts the type "DORV" but not the eight header bytes.
  EXPECT_EQ(file, (std::vector<uint8_t>{'F', 'O', 'R', 'M', 0, 0, 0, 4, 'D', 'O', 'R', 'V'}));
}

TEST_F(DorvWriterTest, TheTextFormMustBeOneFormDorv) {
  const std::vector<uint8_t> file =
      databuild::dorvFileFromText("FORM DORV { FORM WRLD { CHUNK AMBL { f32 1 1 1 } } }", "scene");
  ASSERT_GE(file.size(), 12u);
  EXPECT_EQ(std::string(file.begin() + 8, file.begin() + 12), "DORV");
  // The three refused roots are a form of another type, two forms in a row, and a chunk that
  // merely carries the right tag.
  EXPECT_THROW(databuild::dorvFileFromText("FORM MISN { }", "scene"), databuild::DataBuildError);
  EXPECT_THROW(databuild::dorvFileFromText("FORM DORV { } FORM DORV { }", "scene"), databuild::DataBuildError);
  EXPECT_THROW(databuild::dorvFileFromText("CHUNK DORV { }", "scene"), databuild::DataBuildError);
}

TEST_F(DorvWriterTest, ThePathIsTheMissionDirectoryInLowerCase) {
  EXPECT_EQ(databuild::dorvPath("Dev"), "mission\\dev.mis");
}

}  // namespace
