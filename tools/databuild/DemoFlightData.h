// The demo flight's own data: the sky elements the demo sector places (a
// planet, its moon and a distant sun; the star camera finds sky element n as
// material n + 1000), and the start files of the headless flight script.
//
// "flight.rsp" runs the demo campaign headless to its flight with the script
// "flight.txt": it waits out the launch from the carrier, switches through
// the outside views writing flight-NN-<view>.bmp of each (the sequence
// views by what starts them: the missile and victim cameras by a missile
// and a kill, the autopilot camera by the autopilot, the death and eject
// cameras are left to the end screens), takes the autopilot to the second
// nav sphere and lands. demoFlightShots() lists the shots in order.
// "flight-end.rsp" with "flight-end.txt" flies out of the carrier, destroys
// its own ship in debug mode and ejects while it dies: the shots of the two
// views that end a flight (demoFlightEndShots()).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "databuild/DemoData.h"
#include "databuild/MaterialWriter.h"
#include "databuild/TreWriter.h"

namespace databuild {

// Sky element numbers (CStarCamera::addSkyObject); the material is the
// number + 1000.
constexpr int32_t kDemoSkyPlanet = 1;
constexpr int32_t kDemoSkyMoon = 2;
constexpr int32_t kDemoSkySun = 3;
constexpr int32_t kDemoSkyMaterialOffset = 1000;

// A round body of the given colours on a transparent square (64 x 64,
// colour 0 transparent): lit from the upper left, or glowing when `sun`.
BitmapMaterialSource skyBodyPicture(Rgb dark, Rgb light, bool sun);
void addDemoFlightData(TreWriter& archive);

struct DemoFlightShot {
  std::string fileName;  // "flight-01-cockpit.bmp"
  int32_t view;          // the flight view it shows (0 to 15)
};
std::vector<DemoFlightShot> demoFlightShots();
std::vector<DemoFlightShot> demoFlightEndShots();
// "flight.rsp", "flight.txt", "flight-end.rsp" and "flight-end.txt".
std::vector<DemoTextFile> demoFlightTextFiles();

}  // namespace databuild
