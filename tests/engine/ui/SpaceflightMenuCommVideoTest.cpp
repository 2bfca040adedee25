// A screen opening over the flight ends the comm video on show, whatever
// state the video is in; without the flight's hooks nothing is asked.
#include "engine/ui/SpaceflightMenu.h"

#include <gtest/gtest.h>

#include "support/MenuFixture.h"

namespace {

class OverTheFlight : public SpaceflightMenu {
 public:
  OverTheFlight() : SpaceflightMenu(nullptr, 640, 480, nullptr) {}
  ~OverTheFlight() override = default;
};

// Static because the hooks are captureless lambdas with no object to carry state. Both members
// therefore outlive a case and are set anew for each one.
struct Video {
  static inline int stops = 0;
  static inline SpaceflightMenu::CommMovie state = SpaceflightMenu::kNoCommMovie;
};

const SpaceflightMenu::FlightHooks kHooks{
    [] { return Video::state; }, [] {}, [] { ++Video::stops; }, nullptr, nullptr, nullptr, nullptr,
};
// Reports a state but has a null stop hook, so even a playing movie must leave the count at 0.
const SpaceflightMenu::FlightHooks kNoStop{[] { return Video::state; }, nullptr, nullptr,
                                           nullptr,                      nullptr, nullptr, nullptr};

using SpaceflightMenuCommVideoTest = MenuFixture;

TEST_F(SpaceflightMenuCommVideoTest, OpeningAScreenOverTheFlightStopsTheCommVideo) {
  struct Case {
    const SpaceflightMenu::FlightHooks* hooks;
    SpaceflightMenu::CommMovie state;
    int stops;
  };
  // The first three rows differ only in state and all expect one stop, so the request may not
  // depend on a movie playing. The last two take away the stop hook, then the whole table.
  const Case cases[] = {
      {&kHooks, SpaceflightMenu::kCommMoviePlaying, 1},
      {&kHooks, SpaceflightMenu::kCommMovieFinished, 1},
      {&kHooks, SpaceflightMenu::kNoCommMovie, 1},
      {&kNoStop, SpaceflightMenu::kCommMoviePlaying, 0},
      {nullptr, SpaceflightMenu::kCommMoviePlaying, 0},
  };
  for (const Case& c : cases) {
    SpaceflightMenu::setFlightHooks(c.hooks);
    Video::stops = 0;
    Video::state = c.state;
    {
      // The count is read straight after construction, so the constructor itself must ask for the
      // stop.
      OverTheFlight screen;
      EXPECT_EQ(Video::stops, c.stops);
    }
    // Closing it asks nothing more.
    EXPECT_EQ(Video::stops, c.stops);
  }
  // The hooks are static to the class, so they are cleared here before another test builds a
  // screen.
  SpaceflightMenu::setFlightHooks(nullptr);
}

}  // namespace
