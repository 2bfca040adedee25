// DeathMovieQueue: the movie numbers the mission scripts collect during a
// mission (MS_ and SF_DeathMovieQueueAdd) and that the death screen plays,
// in the order they were added, when the player chooses to continue.
//
// One queue for the program, from the game's install to its remove; before
// install and after remove every operation does nothing (add says so in a
// debug message). The queue starts with room for 16 numbers and grows by 8
// at a time up to kMaxCount: a script that keeps adding past that cannot
// make the game run out of memory; the number is dropped with a warning.
//
// install also fills the death-movie services of CampaignHooks, which is how
// the scripts reach it; remove empties them again. Main thread only.
#pragma once

#include <cstdint>

class DeathMovieQueue {
 public:
  static constexpr int32_t kInitialCapacity = 16;
  static constexpr int32_t kGrowth = 8;
  static constexpr int32_t kMaxCount = 1024;

  static void install();
  static void remove();
  static bool installed();

  static void add(int32_t movie);
  static void clear();

  static int32_t count();
  static int32_t capacity();
  // Number i in the order added (0 outside 0 to count - 1).
  static int32_t at(int32_t index);
  // Takes the newest number off the end; false when the queue is empty.
  static bool takeLast(int32_t* movie);
};
