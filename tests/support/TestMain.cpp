// The shared test main. Fatal paths are death tests; the forked child of the
// default style has none of the parent's threads (a file streamer would
// hang), so every death test re-runs its program in the thread-safe style.
// The re-run inherits the run directory through the environment.
#include <gtest/gtest.h>

#include "support/TempDir.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  testsupport::startRun();
  const int result = RUN_ALL_TESTS();
  testsupport::endRun();
  return result;
}
