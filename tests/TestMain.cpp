// The shared test main. Fatal paths are death tests; the forked child of the
// default style has none of the parent's threads (a file streamer would
// hang), so every death test re-runs its program in the thread-safe style.
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  return RUN_ALL_TESTS();
}
