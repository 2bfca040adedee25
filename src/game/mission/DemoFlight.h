// DemoFlight: the flight that the mission's flight state builds in code
// until sectors are read from the mission files. Into the installed world
// (CSpaceflight's) it puts the player's "escort" under a PlayerControl on
// the flight's input map, a wingman in the player's wing, two hostile wings
// of "bandit"s, the friendly carrier the player launches from (object
// number kLaunchCarrierNumber: the mission's flight state starts the
// takeoff from it when the mission asked for none), an asteroid belt
// behind it (the carrier page's belt, in the installed field manager), the
// three sky elements of the demo sector, and two nav spheres: sphere 1
// round the start, sphere 2 far off with a second friendly carrier, the
// landing carrier, at its centre. Sphere 2, where the autopilot goes, is the
// current one.
//
// Every ship flies the demo's dogfight script ("game\dogfight", function
// "Fight", which never ends); the script is held here from build to
// remove, so remove comes after the world has gone.
//
// The flight ends by landing: update, called once a frame while the flight
// runs, starts CLandingSequence on the player's ship and the landing
// carrier when the player comes within the landing carrier's radius plus
// kLandingMargin of its centre, once per flight, and only while nothing
// else holds the flight (no takeoff, autopilot or landing sequence, no end
// requested, the flight not stopped, the player alive). The autopilot stops
// kArrivalDistance from sphere 2's centre, within that reach, so the
// autopilot's arrival at sphere 2 lands as well as flying there by hand.
//
// Needs the flight modules of the game (ship types, capital ships, bullets,
// missiles, explosions, maneuvers), the flight screen (its input map) and
// the field manager. Main thread only.
#pragma once

#include <cstdint>

class CapitalShip;
class Object;
class Ship;

class DemoFlight {
 public:
  static constexpr int32_t kPlayerSide = 0;
  static constexpr int32_t kHostileSide = 1;
  // The carriers' object numbers in the object registry.
  static constexpr int32_t kLaunchCarrierNumber = 900;
  static constexpr int32_t kLandingCarrierNumber = 901;
  static constexpr int32_t kPlayerPilot = 7;
  static constexpr int32_t kWingmanPilot = 5;
  static constexpr int32_t kCarrierPilot = 6;
  static constexpr int32_t kHostileWingSize = 2;
  // Nav spheres (world sphere slots 1 and 2): centres and radii.
  static constexpr float kFirstSphere[3] = {0.0f, 0.0f, 0.0f};
  static constexpr float kFirstRadius = 4000.0f;
  // The autopilot leaves the player facing +z on the side he came from, so
  // the second sphere lies ahead of the first along +z: he arrives with the
  // landing carrier in front of him.
  static constexpr float kSecondSphere[3] = {6000.0f, 0.0f, 14000.0f};
  static constexpr float kSecondRadius = 3000.0f;
  static constexpr float kArrivalDistance = 600.0f;
  // The landing starts this far outside the landing carrier's radius.
  static constexpr float kLandingMargin = 800.0f;

  // Builds the flight; answers the player's ship (null when the world had
  // no room for it). The flight's spheres are built and sphere 2 is current.
  static Ship* build();
  // The script, after the world is gone; forgets the carriers.
  static void remove();
  static bool isBuilt();

  // The landing rule; true in the frame it started the landing.
  static bool update();
  // Whether the player is close enough to land (the distance part of the rule).
  static bool inLandingReach(const Object* player, const Object* carrier);
  // Null once gone from the flight.
  static CapitalShip* getLaunchCarrier();
  static CapitalShip* getLandingCarrier();
  static bool isLandingStarted();
};
