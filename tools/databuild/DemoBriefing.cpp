/*
 * Makes the briefing screen's data and adds it to the archive as four files: the BREF form, the
 * ring animation, the button menu and the spoken voice-over. The BREF form ties them to the
 * mission script by number: BriefHawk in DemoCampaign.cpp plays bitmap slot 0 and takes shape 9,
 * so those numbers must change in both places.
 */
#include "databuild/DemoBriefing.h"

#include <cmath>

#include "databuild/BitmapWriter.h"
#include "databuild/DemoMenus.h"
#include "databuild/MenuDescription.h"
#include "databuild/SampleWriter.h"
#include "databuild/Speech.h"

namespace databuild {

namespace {

constexpr int32_t kArrowSide = 48;

// Series 1, number 1 of the speech files: (1 + 400) * 10000 + 1.
constexpr int32_t kVoiceSample = (kDemoBriefingSeries + 400) * 10000 + kDemoBriefingVoice;

// Draws the frames as palette indices: 0 is the transparent ground, 1 and 2 are the two ring
// colours.
BitmapSource arrowBitmap() {
  BitmapSource bitmap;
  bitmap.palette.colors = {{0, 0, 0}, {255, 220, 96}, {255, 160, 64}};
  for (int32_t step = 0; step < kDemoBriefingArrowFrames; ++step) {
    BitmapFrameSource frame;
    frame.width = frame.height = kArrowSide;
    frame.zeroTransparent = true;
    frame.pixels.assign(size_t(kArrowSide * kArrowSide), 0);
    // The outer radius runs 22, 19, 16, 13, 10, 7 over the six frames. With many more frames it
    // would pass zero and leave them empty.
    const double outer = 22.0 - step * 3.0;
    for (int32_t y = 0; y < kArrowSide; ++y) {
      for (int32_t x = 0; x < kArrowSide; ++x) {
        // Adding 0.5 measures from the pixel's middle to the bitmap's centre at 24, which keeps
        // the ring symmetrical.
        const double r = std::hypot(x + 0.5 - kArrowSide / 2.0, y + 0.5 - kArrowSide / 2.0);
        // The ring is 3 pixels wide, so the last frame covers radii 4 to 7. Even frames use colour
        // 1 and odd frames colour 2.
        if (r <= outer && r >= outer - 3.0) frame.pixels[size_t(y * kArrowSide + x)] = uint16_t(1 + step % 2);
      }
    }
    bitmap.frames.push_back(frame);
  }
  return bitmap;
}

// The voice-over reads its subtitle (text 1 of "brief01",
// tools/text/briefing.txt).
constexpr const char* kVoiceText = "Two fighters hold the sector. Fly out, meet them, and come home.";

// The samples go out as one channel at the rate speak reports, so no resampling is needed.
SampleSpec voiceOver() {
  const SpokenLine line = speak(kVoiceText);
  return pcmSample(line.samples, 1, line.rate);
}

}  // namespace

BrefSource demoBriefing() {
  BrefSource source;
  source.bitmaps = {{0, kDemoBriefingBitmap}};
  source.shapes = {{9, "fighter", 1.0f}, {10, "cube", 4.0f}};
  return source;
}

// The cursor area is spliced in as the first child, between two raw strings. The rects inside a
// button count from its own corner with both ends included: 0 to 119 fills a width of 120.
std::string demoBriefingMenuDescription() {
  return R"(# The briefing screen's buttons: 1 replays, 9999 ends.
# The labels take the button's whole height: a line of eurose20 is taller
# than 20 pixels. The buttons sit in the band above the map: the subtitle
# takes the band below it, across the whole width.
ELEM briefing {
  shared {
    FONT label { FONT 255 255 255 "eurose20" }
  }
  children {
)" + demoMenuCursorArea() + R"(    BUTT replay {
      ptwh 16 26 120 28
      BTEV 0 2 1
      children {
        RECT { rect 0 0 119 27 COLR 120 140 200 }
        TEXT { rect 4 0 115 27 FNTS label TEXT "Replay" JSTY 3 }
      }
    }
    BUTT done {
      ptwh 504 26 120 28
      BTEV 0 2 9999
      children {
        RECT { rect 0 0 119 27 COLR 120 140 200 }
        TEXT { rect 4 0 115 27 FNTS label TEXT "Done" JSTY 3 }
      }
    }
  }
}
)";
}

void addDemoBriefing(TreWriter& archive) {
  archive.add(briefingPath(kBriefingFileName), briefingFile(demoBriefing()));
  archive.add(briefingPath(kDemoBriefingBitmap), bitmapFile(arrowBitmap()));
  archive.add("menu\\briefing.iff",
              buildMenuFromDescription(demoBriefingMenuDescription(), "briefing", {demoMenuCursorPicture()}));
  archive.add(samplePath(kVoiceSample, "audio\\speech"), writeSample(voiceOver()));
}

}  // namespace databuild
