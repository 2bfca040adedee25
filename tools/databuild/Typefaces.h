// The typefaces that the data builder rasterises its lettering from: the
// DejaVu family of Debian's fonts-dejavu-core (scripts/setup.sh installs
// it). The demo fonts (DemoText) and the numbers and titles of the splash
// pictures (DemoGraphics) both take their files from here.
#pragma once

namespace databuild {

inline constexpr const char* kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr const char* kDejaVuSansBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
inline constexpr const char* kDejaVuSansMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

}  // namespace databuild
