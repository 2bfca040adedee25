/*
 * Draws the pictures of the menu test page, writes the menu's description and packs them into
 * archive entries, then writes the headless script that operates the page. demoMenuFile joins
 * demoMenuDescription and demoMenuPictures, which must agree on the picture names, and
 * addDemoMenus stores the result beside the two room pictures. The drawing code relies on palette
 * order, since the canvas calls name colours by index. The script clicks at pixel positions that
 * lie on the widgets, the door and the launch pad, so moving one of these means changing
 * menuScript too.
 */
#include "databuild/DemoMenus.h"

#include <cmath>
#include <cstdint>

#include "databuild/DemoGraphics.h"
#include "databuild/IndexedCanvas.h"

namespace databuild {

namespace {

// Index 0 transparent black, then the colours given.
BitmapSource withPalette(std::vector<Rgb> colors) {
  // The first colour given gets index 1, and colours a caller pushes later continue after the last
  // one given. Inserting a colour in the middle shifts the indexes used in the drawing calls.
  BitmapSource bitmap;
  bitmap.palette.colors.push_back({0, 0, 0});
  bitmap.palette.colors.insert(bitmap.palette.colors.end(), colors.begin(), colors.end());
  return bitmap;
}

// A bevelled face: light top-left edge, dark bottom-right, a vertical shade.
BitmapSource buttonFace(int32_t width, int32_t height) {
  BitmapSource bitmap = withPalette({{230, 230, 250}, {40, 40, 70}});
  // Shades 3 to 18 from light to dark blue.
  for (int i = 0; i < 16; ++i)
    bitmap.palette.colors.push_back({uint8_t(110 - i * 4), uint8_t(120 - i * 4), uint8_t(190 - i * 5)});
  // The inner rows run down the shades by integer division. At height 22, row 1 gives 15 / 21 = 0
  // and index 3, row 20 gives 300 / 21 = 14 and index 17. The offset stays below 15 inside the
  // edges, so the index cannot pass the end of the palette.
  IndexedCanvas canvas(width, height, 3);
  for (int32_t y = 1; y < height - 1; ++y) canvas.fill(1, y, width - 2, y, uint16_t(3 + y * 15 / (height - 1)));
  canvas.fill(0, 0, width - 1, 0, 1);
  canvas.fill(0, 0, 0, height - 1, 1);
  // The dark edges are drawn after the light ones, so they own the top-right and bottom-left
  // corners, which both pairs cover.
  canvas.fill(0, height - 1, width - 1, height - 1, 2);
  canvas.fill(width - 1, 0, width - 1, height - 1, 2);
  bitmap.frames.push_back(canvas.toFrame(false));
  return bitmap;
}

// Frame 0 the groove, frame 1 the knob.
BitmapSource sliderPicture(bool vertical, int32_t length) {
  // The two frames differ in size: the groove is as long as the slider, the knob 12 x 16 when
  // horizontal and 16 x 14 when vertical. Both are 16 across, so they line up.
  BitmapSource bitmap = withPalette({{60, 60, 90}, {150, 150, 190}, {250, 210, 90}, {120, 80, 20}});
  const int32_t across = 16;
  IndexedCanvas bar(vertical ? across : length, vertical ? length : across, 0);
  if (vertical) {
    bar.fill(6, 0, 9, length - 1, 1);
    bar.fill(7, 0, 8, length - 1, 2);
  } else {
    bar.fill(0, 6, length - 1, 9, 1);
    bar.fill(0, 7, length - 1, 8, 2);
  }
  // Index 0 remains on both sides of the groove, hence true here; the knob covers its whole canvas
  // and passes false. The other pictures in these functions follow the same split.
  bitmap.frames.push_back(bar.toFrame(true));
  IndexedCanvas knob(vertical ? across : 12, vertical ? 14 : across, 3);
  knob.outline(0, 0, knob.width - 1, knob.height - 1, 4);
  bitmap.frames.push_back(knob.toFrame(false));
  return bitmap;
}

// Four lamps: off, dim, bright, red.
BitmapSource lampPicture() {
  BitmapSource bitmap =
      withPalette({{70, 70, 70}, {30, 110, 40}, {90, 250, 110}, {250, 60, 50}, {20, 20, 20}});
  for (uint16_t colour = 1; colour <= 4; ++colour) {
    IndexedCanvas canvas(16, 16, 0);
    // The dark disc goes first and the smaller coloured one over it, which leaves a rim 1.5 pixels
    // wide. Frame n holds colour n + 1, so the frame numbers in the menu description depend on the
    // order of this loop.
    canvas.disc(8, 8, 7.5, 5);
    canvas.disc(8, 8, 6.0, colour);
    bitmap.frames.push_back(canvas.toFrame(true));
  }
  return bitmap;
}

// A dot going round a ring in eight steps.
BitmapSource spinnerPicture() {
  BitmapSource bitmap = withPalette({{80, 90, 130}, {255, 230, 120}});
  for (int step = 0; step < 8; ++step) {
    IndexedCanvas canvas(32, 32, 0);
    for (int32_t y = 0; y < 32; ++y)
      for (int32_t x = 0; x < 32; ++x) {
        // Distances are taken from pixel centres to the middle of the 32 x 32 canvas, hence the
        // added 0.5; without it the ring would sit half a pixel off.
        const double r = std::hypot(x + 0.5 - 16, y + 0.5 - 16);
        if (r >= 11 && r <= 13) canvas.set(x, y, 1);
      }
    // Each step is 45 degrees. Step 0 puts the dot at (28, 16) and step 2 at (16, 28), so with y
    // growing downwards it runs clockwise. Radius 12 plus the dot's 4 just reaches the canvas edge
    // at 16.
    const double angle = step * M_PI / 4;
    canvas.disc(16 + 12 * std::cos(angle), 16 + 12 * std::sin(angle), 4, 2);
    bitmap.frames.push_back(canvas.toFrame(true));
  }
  return bitmap;
}

// A cross-hair with its hot spot in the middle.
BitmapSource crossPicture() {
  BitmapSource bitmap = withPalette({{255, 80, 80}});
  IndexedCanvas canvas(15, 15, 0);
  canvas.fill(7, 0, 7, 14, 1);
  canvas.fill(0, 7, 14, 7, 1);
  // The odd side of 15 gives a true middle pixel, 7, where both bars cross and the hot spot lies.
  bitmap.frames.push_back(canvas.toFrame(true, 7, 7));
  return bitmap;
}

// Shared by the text of demoMenuCursorArea and the entry of demoMenuCursorPicture, so that the
// name looked up and the name supplied cannot drift apart.
constexpr const char* kMenuCursorPicture = "menucursor";

// The room's areas (the test page's hotspots lie over them).
constexpr int32_t kDoor[4] = {60, 150, 180, 380};
// Left, top, right and bottom, with the last two inside the area, as the canvas calls take them.
constexpr int32_t kScreen[4] = {470, 110, 590, 200};

}  // namespace

// The keys are the names after "picture" in the menu description, not the names of the shared
// resources: the resource "spin" uses the picture "spinner". Renaming a key means changing the
// description as well.
MenuPictures demoMenuPictures() {
  return {
      {"button", buttonFace(130, 22)},  {"smallbutton", buttonFace(60, 22)}, {"slider", sliderPicture(false, 212)},
      {"vslider", sliderPicture(true, 235)}, {"lamp", lampPicture()},     {"spinner", spinnerPicture()},
      {"cross", crossPicture()},             demoMenuCursorPicture(),
  };
}

// Returns a single child line, ready to be placed in a children block. A menu that includes it
// also needs the entry from demoMenuCursorPicture among its pictures.
std::string demoMenuCursorArea() {
  // First among the children: a widget after it that sets a cursor of its
  // own at the end of the same frame has the last word.
  return "    SBIT mousecursor { ptwh 0 0 -1 -1 MOUS FORM BITM { picture " + std::string(kMenuCursorPicture) +
         " } }\n";
}

MenuPictures::value_type demoMenuCursorPicture() { return {kMenuCursorPicture, demoArrowCursor()}; }

// Widgets work together only through event ids and shared names, so an id must change at both
// ends. For the sound toggle, a click sends 321, the toggle's own integer changes and sends 322 or
// 323, the shared integer takes 0 or 1 from that and reports 320. The text is a raw string: the
// escapes in ALLW reach the menu builder as typed, and a closing parenthesis directly before a
// double quote would end the literal early.
std::string demoMenuDescription() {
  return R"(# The menu of the test page "menus": every widget kind and every shared
# resource kind. Event ids: 300 volume slider, 310 volume changed, 311/312
# volume up/down, 320 sound changed, 321 toggle clicked, 330 difficulty
# changed, 331 next difficulty, 340 blink mode, 350 mouse home, 360 name
# entered, 370/371 spinner start/stop, 380/381 hover enter/leave, 400 room,
# 410 list click, 420 list scroll bar, 430 next page, 500 any press, 999 close.
ELEM testmenu {
  shared {
    BITM button { picture button }
    BITM smallbutton { picture smallbutton }
    BITM slider { picture slider }
    BITM vslider { picture vslider }
    BITM lamp { picture lamp }
    BITM spin { picture spinner }
    BITM cross { picture cross }
    FONT title { FONT 255 220 96 "eurose20" }
    FONT label { FONT 224 224 255 "ansi08" }
    FONT plain { FONT 255 255 255 "terminal" }
    INT volume {
      MINS 0
      MAXS 10
      CURS 5
      NLOP
      CHNG 310
      CNGS 311 1 0
      CNGS 312 -1 0
    }
    INT sound {
      MINS 0
      MAXS 1
      CURS 1
      CHNG 320
      CNGS 322 0 1
      CNGS 323 1 1
    }
    INT difficulty {
      MINS 0
      MAXS 2
      CURS 1
      CHNG 330
      CNGS 331 1 0
    }
    IANS blink {
      MINS 0
      MAXS 1
      CNGS 380 1 0
      HZ 4
      SIAE 0 1 2 1 -2
      SIAE 3 -1
    }
    SMOS home {
      STMS 320 240
      SOME 350 435 433
    }
    SOND click {
      SEVN 500
      SMPL 3
      VOLU 80
    }
  }
  children {
    RECT background { rect 0 0 639 479 COLR 20 28 52 FILL }
    RECT border { rect 8 8 631 471 COLR 120 140 200 }
    TEXT heading { rect 20 14 619 44 FNTS title LANG menutext Menu TXID 7 JSTY 3 }
    SBIT logo { pt 24 20 SBIT lamp FRAM -1 }

    # Volume: a slider, its value and the + and - keys.
    TEXT { rect 24 58 120 74 FNTS label LANG menutext Menu TXID 4 }
    HSB volumebar { ptwh 124 58 211 16 BITS slider HSBE 300 }
    TINT volumetext { rect 344 58 372 74 FNTS label TEXT "0" TXSI volume }

    # Sound: a toggle whose own integer sets the shared one.
    TOGG soundtoggle {
      ptwh 24 86 130 22
      BTEV 0 0 500
      BTEV 0 2 321
      FORM INT {
        MINS 0
        MAXS 1
        CURS 1
        CNGS 321 1 0
        GEOV 0 322
        GEOV 1 323
      }
      children {
        SBIT { SBIT button }
        ISLT soundselect {
          INT sound
          children {
            TEXT { rect 6 4 124 18 FNTS label LANG menutext Menu TXID 15 }
            TEXT { rect 6 4 124 18 FNTS label LANG menutext Menu TXID 14 }
          }
        }
      }
    }
    ABT3 soundlamp { pt 164 89 SBIT lamp HZ 8 B3IS sound AB3E 0 -1 AB3E 1 2 -2 }

    # Difficulty: a button stepping an integer, a text following it.
    BUTT difficultybutton {
      ptwh 24 116 130 22
      BTEV 0 0 500
      BTEV 0 2 331
      children {
        SBIT { SBIT button }
        TXVR difficultytext {
          rect 6 4 124 18
          FNTS label
          LANG menutext Menu
          TXID 12
          TXSI difficulty
          FORM TXVE { TXVA menutext Menu 11 }
          FORM TXVE { TXVA menutext Menu 12 }
          FORM TXVE { TXVF 255 120 96 "ansi08" TXVA menutext Menu 13 }
        }
      }
    }

    # A name: letters, no digits, e-acute and e-grave allowed.
    TEXT { rect 24 152 120 168 FNTS label LANG menutext Menu TXID 10 }
    RECT namebox { ptwh 124 148 211 22 COLR 200 200 220 }
    TXED name {
      ptwh 128 150 205 18
      FNTS plain
      TEXT "Pilot"
      TXEF 255 255 128 "terminal"
      TXMX 12
      TXEV 360
      TXEM 1
      ALLW "\xe9\xe8"
      DALW "0123456789"
    }

    # Animations: a spinner started and stopped by buttons, a bouncing lamp,
    # a lamp following an animated integer that a hover area changes. An ABIT
    # hears only the ids of its own children.
    ABIT spinner {
      ptwh 24 184 170 32
      SBIT spin
      HZ 12
      BEGE 370
      ENDE 371
      children {
        BUTT start {
          ptwh 40 6 60 22
          BTEV 0 0 500
          BTEV 0 2 370
          children { SBIT { SBIT smallbutton } TEXT { rect 4 4 56 18 FNTS label TEXT "Start" JSTY 3 } }
        }
        BUTT stop {
          ptwh 106 6 60 22
          BTEV 0 0 500
          BTEV 0 2 371
          children { SBIT { SBIT smallbutton } TEXT { rect 4 4 56 18 FNTS label TEXT "Stop" JSTY 3 } }
        }
      }
    }
    ABIT bouncer { pt 200 193 FORM BITM { picture lamp } HZ 6 STYL 5 }
    HOVR hover {
      ptwh 224 188 110 28
      HVEV 380 381
      children {
        RECT { rect 0 0 110 28 COLR 90 90 140 }
        ABT2 blinker { pt 6 6 SBIT lamp ABIA blink }
        TEXT { rect 26 8 108 22 FNTS label LANG menutext Menu TXID 17 }
      }
    }
    RECT tipbox { ptwh 344 188 24 24 COLR 255 220 96 }
    TEXT { ptwh 344 190 24 20 FNTS title TEXT "?" JSTY 3 }
    TEXT tip { ptwh 344 188 24 24 TIP FNTS label TEXT "Rest here: this is a tooltip" }

    # A cursor area, a selector of two pages and the button that turns them.
    SBIT crossarea {
      ptwh 24 228 150 30
      MOUS
      SBIT cross
      children {
        RECT { rect 0 0 150 30 COLR 255 80 80 }
        TEXT { rect 6 8 146 24 FNTS label TEXT "Cursor area" }
      }
    }
    BUTT pagebutton {
      ptwh 184 232 60 22
      BTEV 0 0 500
      BTEV 0 2 430
      children { SBIT { SBIT smallbutton } TEXT { rect 4 4 56 18 FNTS label TEXT "Page" JSTY 3 } }
    }
    SLCT pages {
      ptwh 254 232 120 22
      children {
        TEXT { rect 0 4 120 18 FNTS label TEXT "Selector: page A" }
        TEXT { rect 0 4 120 18 FNTS label TEXT "Selector: page B" }
      }
    }

    # A list longer than it shows, with its scroll bar.
    RECT { ptwh 380 58 232 242 COLR 200 200 220 }
    LBOX list { ptwh 384 62 206 234 NEXT 0 LBFS plain LBSE 410 LBHF 255 255 0 "terminal" }
    VSB listbar { ptwh 594 62 16 234 BITS vslider VSBE 420 }
    TEXT selected { ptwh 384 306 228 16 FNTS label TEXT "Selected: none" }

    # The events the page heard, and how to leave.
    TEXT { rect 24 268 360 284 FNTS label TEXT "Events (newest first):" }
    BUTT room {
      ptwh 380 420 110 26
      BTEV 0 0 500
      BTEV 0 2 400
      children { SBIT { SBIT button } TEXT { rect 4 5 106 21 FNTS label LANG menutext Menu TXID 8 JSTY 3 } }
    }
    BUTT close {
      ptwh 500 420 110 26
      BTEV 0 0 500
      BTEV 0 2 999
      children { SBIT { SBIT button } TEXT { rect 4 5 106 21 FNTS label LANG menutext Menu TXID 9 JSTY 3 } }
    }
    TEXT { rect 380 340 612 412 FNTS label TEXT "Tab walks the stops. Keys: r room, q close, h mouse home, + and - volume." }
    KEY roomkey { INFO "r" 400 }
    KEY closekey { INFO "q" 999 }
    KEY homekey { INFO "h" 350 }
    KEY pluskey { INFO "+" 311 }
    KEY minuskey { INFO "-" 312 }
  }
}
)";
}

// The element name passed here has to match the ELEM line of the description.
std::vector<uint8_t> demoMenuFile() {
  return buildMenuFromDescription(demoMenuDescription(), "testmenu", demoMenuPictures());
}

BitmapSource demoRoomBackground() {
  // withPalette is not used because index 0 is a visible wall shade here, which is also why the
  // frame is made with false.
  BitmapSource bitmap;
  // 0-31 wall shades, 32 floor, 33 door, 34 console, 35 screen, 36 pad, 37 edges.
  for (int i = 0; i < 32; ++i) bitmap.palette.colors.push_back({uint8_t(20 + i * 2), uint8_t(26 + i * 2), uint8_t(48 + i * 3)});
  // From here the push order fixes the indexes 32 to 37 used below, so a new colour belongs at the
  // end.
  bitmap.palette.colors.push_back({50, 44, 40});
  bitmap.palette.colors.push_back({90, 70, 50});
  bitmap.palette.colors.push_back({60, 80, 70});
  bitmap.palette.colors.push_back({30, 60, 110});
  bitmap.palette.colors.push_back({110, 110, 120});
  bitmap.palette.colors.push_back({200, 200, 220});
  IndexedCanvas canvas(640, 480, 0);
  // Each shade covers 12 or 13 of the 400 wall rows: row 12 still gives 384 / 400 = 0, row 13
  // gives 1, and row 399 gives 31, the last wall shade.
  for (int32_t y = 0; y < 400; ++y) canvas.fill(0, y, 639, y, uint16_t(y * 32 / 400));
  canvas.fill(0, 400, 639, 479, 32);
  canvas.fill(kDoor[0], kDoor[1], kDoor[2], kDoor[3], 33);
  canvas.outline(kDoor[0], kDoor[1], kDoor[2], kDoor[3], 37);
  // An L-shaped console.
  canvas.fill(250, 300, 420, 340, 34);
  // The upright of the L shares row 300 with the base. The outline then frames the left column
  // from 240 to 340 only, not the whole L.
  canvas.fill(250, 240, 290, 300, 34);
  canvas.outline(250, 240, 290, 340, 37);
  canvas.fill(kScreen[0], kScreen[1], kScreen[2], kScreen[3], 35);
  canvas.outline(kScreen[0], kScreen[1], kScreen[2], kScreen[3], 37);
  // The launch pad.
  canvas.disc(530, 400, 50, 36);
  bitmap.frames.push_back(canvas.toFrame(false));
  return bitmap;
}

BitmapSource demoRoomSpot() {
  // Only index 0 is set here, so the eight shades that follow take indexes 1 (darkest) to 8
  // (brightest).
  BitmapSource bitmap = withPalette({});
  for (int i = 0; i < 8; ++i) bitmap.palette.colors.push_back({uint8_t(80 + i * 24), uint8_t(60 + i * 24), 40});
  // The ring grows by 2.5 pixels a step and darkens as it grows: step 0 spans radii 10 to 14 in
  // index 8, step 7 spans 27.5 to 31.5 in index 1, still inside the half width of 32.
  for (int step = 0; step < 8; ++step) {
    IndexedCanvas canvas(64, 64, 0);
    for (int32_t y = 0; y < 64; ++y)
      for (int32_t x = 0; x < 64; ++x) {
        const double r = std::hypot(x + 0.5 - 32, y + 0.5 - 32);
        if (r >= 10 + step * 2.5 && r <= 14 + step * 2.5) canvas.set(x, y, uint16_t(1 + (7 - step)));
      }
    bitmap.frames.push_back(canvas.toFrame(true));
  }
  return bitmap;
}

void addDemoMenus(TreWriter& archive) {
  archive.add("menu\\testmenu.iff", demoMenuFile());
  archive.add("gameflow\\testroom.iff", bitmapFile(demoRoomBackground()));
  archive.add("gameflow\\testspot.iff", bitmapFile(demoRoomSpot()));
}

namespace {

// Writes the headless script of the test page. The script's "mouse" moves
// the host's mouse, which the game sees as relative motion, while the game
// warps its own cursor now and then (the menu's start position, the room,
// Tab): the writer keeps both positions and, after a warp it cannot know,
// pushes the cursor into the top-left corner to meet it again.
class ScriptWriter {
 public:
  // Lines are kept in call order and not sorted by frame, so the script reads in the order the
  // methods are called.
  void line(int frame, const std::string& action) { text += std::to_string(frame) + " " + action + "\n"; }
  void comment(const std::string& words) { text += "# " + words + "\n"; }
  // The game's cursor to x, y.
  void mouse(int frame, int x, int y) {
    // The host moves by the distance the game's cursor has to cover, so the old game position must
    // be read before it is overwritten. After a warp to (320, 240) with the host at (0, 0), a move
    // to (230, 66) writes "mouse -90 -174"; negative host positions are normal.
    hostX += x - gameX;
    hostY += y - gameY;
    gameX = x;
    gameY = y;
    line(frame, "mouse " + std::to_string(hostX) + " " + std::to_string(hostY));
  }
  // The game warped its cursor there.
  void warped(int x, int y) {
    // The host position stays as it is, because the warp moved only the game's cursor. Without
    // this call the next move would be off by the length of the warp.
    gameX = x;
    gameY = y;
  }
  // Into the corner, wherever the game's cursor was.
  void corner(int frame) {
    hostX -= kFar;
    hostY -= kFar;
    gameX = 0;
    gameY = 0;
    line(frame, "mouse " + std::to_string(hostX) + " " + std::to_string(hostY));
  }
  // Takes three frames, since button lines carry no position and the cursor must arrive before the
  // press. A click at 10 ends at 12, so the next step can start at 13.
  void click(int frame, int x, int y) {
    mouse(frame, x, y);
    line(frame + 1, "button 0 down");
    line(frame + 2, "button 0 up");
  }
  // Takes a scan code, unlike the "char" lines, which carry a character code, and uses two frames.
  void key(int frame, int scanCode) {
    line(frame, "key " + std::to_string(scanCode) + " down");
    line(frame + 1, "key " + std::to_string(scanCode) + " up");
  }

  std::string text;

 private:
  static constexpr int kFar = 2000;
  int hostX = 0;
  int hostY = 0;
  int gameX = 0;
  int gameY = 0;
};

// Frame numbers are set by hand. A step put in between must leave room for the two or three frames
// that key and click use, and each shot comes after the action it shows.
std::string menuScript() {
  ScriptWriter s;
  s.comment("The menu test page: every widget with mouse and keyboard, then the room.");
  s.comment("Frames run at 32 a second on the virtual clock. Generated by the data builder.");
  // The menu puts the cursor in the middle of the screen (its SMOS).
  s.warped(320, 240);
  s.line(2, "shot menus-01-start.bmp");
  s.comment("Drag the volume knob to the right, flip the sound toggle, step the difficulty.");
  // The bar starts at x 124 and is 211 wide, so 230 is its middle, where the knob stands at volume
  // 5 of 0 to 10. The drag ends near the right end in two moves.
  s.mouse(4, 230, 66);
  s.line(5, "button 0 down");
  s.mouse(6, 280, 66);
  s.mouse(7, 320, 66);
  s.line(8, "button 0 up");
  s.click(10, 60, 97);
  s.click(13, 60, 127);
  s.line(17, "shot menus-02-slider-toggle.bmp");
  s.comment("Type into the name field: two backspaces, A, a refused digit, e-acute.");
  s.click(19, 200, 158);
  // With the caret at the end, "Pilot" becomes "Pil", then "PilA"; 49 is the digit 1, which DALW
  // refuses, and 233 is the e-acute that ALLW lists as \xe9.
  s.line(22, "char 8");
  s.line(23, "char 8");
  s.line(24, "char 65");
  s.line(25, "char 49");
  s.line(26, "char 233");
  s.line(28, "shot menus-03-typing.bmp");
  s.key(29, 28);
  s.comment("Start the spinner, come over the hover area, rest on the tooltip.");
  // Children are placed relative to their parent: the start button lies at 24 + 40, 184 + 6 and
  // measures 60 x 22, so (94, 201) is its middle.
  s.click(32, 94, 201);
  s.mouse(36, 250, 202);
  // The cursor then rests for 22 frames, about 0.7 seconds at 32 frames a second, so that the
  // tooltip has time to appear before the shot.
  s.mouse(38, 356, 200);
  s.line(60, "shot menus-04-animation-tooltip.bmp");
  s.comment("Pick a list line, drag the list's scroll bar down, turn the page, rest on the cursor area.");
  s.click(62, 480, 100);
  s.mouse(66, 602, 70);
  s.line(67, "button 0 down");
  s.mouse(68, 602, 200);
  s.mouse(69, 602, 260);
  s.line(70, "button 0 up");
  s.click(72, 214, 243);
  s.mouse(76, 90, 243);
  s.line(78, "shot menus-05-list-cursor.bmp");
  s.comment("Tab walks the stops, Shift+Tab goes back.");
  // Tab can warp the cursor, and the writer is not told where. No mouse step may follow until the
  // warped call after the room opens.
  s.key(80, 15);
  s.key(82, 15);
  // Shift goes down before Tab is pressed at 85 and comes up after its release at 86, so the whole
  // key stroke counts as Shift+Tab.
  s.line(84, "key 42 down");
  s.key(85, 15);
  s.line(87, "key 42 up");
  s.line(89, "shot menus-06-tab.bmp");
  s.comment("The room: hover the door, click it, and the launch pad appears.");
  // The letter r, which the roomkey widget turns into event 400.
  s.line(91, "char 114");
  // The room puts the cursor in the middle of the screen.
  s.warped(320, 240);
  s.mouse(94, 120, 260);
  s.line(98, "shot menus-07-room-hover.bmp");
  // The cursor already rests on the door from the hover shot, so the button is pressed without
  // another move.
  s.line(100, "button 0 down");
  s.line(101, "button 0 up");
  s.mouse(103, 530, 400);
  s.line(107, "shot menus-08-room-click.bmp");
  s.comment("Back to the menu, then close the page.");
  // The cursor's place after the return is not tracked, which does no harm because no mouse step
  // follows. The page is closed with the letter q (113) instead of the close button.
  s.key(109, 1);
  s.line(113, "shot menus-09-events.bmp");
  s.line(115, "char 113");
  s.line(118, "shot menus-10-closed.bmp");
  s.line(120, "quit 0");
  return s.text;
}

}  // namespace

// The script name in menus.rsp must match the second entry. The script quits at frame 120, well
// below headlessFrames, so a longer script has to stay under 400 or raise that number.
std::vector<DemoTextFile> demoMenuTextFiles() {
  return {
      {"menus.rsp",
       "# The menu test page on the headless backend, driven by menus.txt,\n"
       "# with a screen shot of each state.\n"
       "hostBackend=headless\n"
       "testPage=menus\n"
       "headlessScript=menus.txt\n"
       "headlessFrames=400\n"},
      {"menus.txt", menuScript()},
  };
}

}  // namespace databuild
