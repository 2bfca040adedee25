/*
 * Checks that disc numbers 1 to 3 give the marker names disk1.id to disk3.id, that other numbers
 * throw, and that writing a marker returns the path of an empty file.
 */
#include "databuild/DiscMarker.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "databuild/DataBuildError.h"
#include "support/TempDir.h"

namespace {

TEST(DiscMarker, NamesFollowTheDiscNumber) {
  EXPECT_EQ(databuild::discMarkerName(1), "disk1.id");
  EXPECT_EQ(databuild::discMarkerName(2), "disk2.id");
  EXPECT_EQ(databuild::discMarkerName(3), "disk3.id");
  for (int bad : {0, 4, -1})
    EXPECT_THROW(databuild::discMarkerName(bad), databuild::DataBuildError) << bad;
}

TEST(DiscMarker, IsAnEmptyFileInTheDirectory) {
  const testsupport::TempDir temp;
  const std::string dir = temp.string();
  const std::string path = databuild::writeDiscMarker(dir, 2);
  // Compared as paths, so a doubled separator would not matter.
  EXPECT_EQ(std::filesystem::path(path), std::filesystem::path(dir) / "disk2.id");
  ASSERT_TRUE(std::filesystem::is_regular_file(path));
  EXPECT_EQ(std::filesystem::file_size(path), 0u);
}

}  // namespace
