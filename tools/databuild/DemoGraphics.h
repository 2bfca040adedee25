// The demo's pictures: the seven start-up pictures "splash01" to "splash07"
// (gameflow\splashNN.iff, 640 x 480, each with its own 256-colour palette: a
// gradient or star field of its own, its number and a title drawn with
// FreeType from a DejaVu typeface), the front-end cursors "mouse_f" (arrow)
// and "mouse_h" (hand), which share the named palette "mouse"
// (pal\mouse.pal), index 0 transparent.
//
// A typeface that cannot be read throws DataBuildError.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "databuild/BitmapWriter.h"
#include "databuild/TreWriter.h"

namespace databuild {

constexpr int32_t kSplashCount = 7;
constexpr int32_t kSplashWidth = 640;
constexpr int32_t kSplashHeight = 480;

struct DemoGraphicsFile {
  std::string path;  // archive path, "gameflow\splash01.iff"
  std::vector<uint8_t> bytes;
};

// The pixels and palette of splash picture number (1 to 7).
BitmapSource splashPicture(int32_t number);
// The arrow of "mouse_f" with the colours of "mouse" as its own palette, for
// files that carry their colours (the menus' cursor areas).
BitmapSource demoArrowCursor();
// Every file above.
std::vector<DemoGraphicsFile> demoGraphicsFiles();
// Adds them to the archive.
void addDemoGraphics(TreWriter& archive);

}  // namespace databuild
