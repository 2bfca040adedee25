/*
 * Describes the whole debug menu as one constant, flat list of rows. Nesting is expressed by order
 * alone: a submenu row opens a level, the rows after it belong to that level, and an end row
 * closes it. The small helpers build the common kinds of row, so that the table reads like the
 * menu it describes. Nothing here acts on a choice; a row only carries its kind, its text and a
 * number.
 */
#include "platform/win95/DebugMenu.h"

namespace DebugMenu {

namespace {

// Opens a level, and needs an end row of its own further down. The number is unused here and stays
// 0.
constexpr DebugMenuRow submenu(const char* text) {
  return {kSubmenu, text, 0};
}
// The number identifies the entry among the print rows only; flags, keys and screens each count
// from 0 again, so a number means something only together with its kind.
constexpr DebugMenuRow print(const char* text, int32_t number) {
  return {kPrint, text, number};
}
// Flag numbers run through all the submenus as one series: the "&Wire" rows hold 8 to 15, then 35
// and 36.
constexpr DebugMenuRow flag(const char* text, int32_t number) {
  return {kFlag, text, number};
}
// Number 0 is the "&Nothing" row, so 0 is an ordinary value here and not a mark for a missing one.
constexpr DebugMenuRow key(const char* text, int32_t number) {
  return {kKey, text, number};
}
constexpr DebugMenuRow screen(const char* text, int32_t number) {
  return {kScreen, text, number};
}
// Closes the innermost open level. Leaving one out would pull the following rows into the wrong
// submenu, and one too many would close the parent early.
constexpr DebugMenuRow end() {
  return {kEnd, nullptr, 0};
}
// A separator has no text, so code that reads the rows must look at the kind before using the text
// pointer.
constexpr DebugMenuRow separator() {
  return {kSeparator, nullptr, 0};
}

}  // namespace

// The indentation shows the depth but has no effect. Every submenu is matched by an end, and the
// last end, which matches none, closes the top level and so finishes the list. Numbers are written
// out rather than taken from the position: "Serial" is 12, yet stands before "Mo&vie Player" with
// 11 and "&Tree file" with 10. A row can therefore move without changing its number, and gaps,
// such as the missing key number 11, do no harm to the list. The "&" in a text marks the mnemonic
// letter. The four command rows near the end have neither text nor number; their kind alone tells
// them apart.
constinit const DebugMenuRow table[] = {
    submenu("Debug &Print"),
      submenu("&Platform"),
        print("&Memory", 0),
        print("Memory &Allocations", 1),
        print("Direct &Draw", 2),
        print("Direct &3d", 3),
        print("Direct &Sound", 4),
        print("2d sounds", 5),
        print("3d sounds", 6),
        print("3Pt sounds", 7),
        print("Audio streamer", 8),
        print("File streamer", 9),
        print("Serial", 12),
        print("Mo&vie Player", 11),
        print("&Tree file", 10),
      end(),
      submenu("&Engine"),
        print("&Fps", 13),
        print("&Timing", 14),
        print("Trac&e", 15),
        print("&Profile", 16),
        print("E&xit chain", 17),
        print("&Render info", 18),
        print("&Io Win Manager", 19),
        print("M&aterial", 20),
        print("&Network", 21),
        print("&Location", 23),
        print("Lan&guage", 24),
        print("&Debug page", 26),
        print("&Bitmap", 28),
        print("&Menu system", 29),
      end(),
      submenu("&Game"),
        print("&World", 30),
        print("&Mission", 31),
        print("&Global", 32),
        print("Mission &Flags", 33),
        print("&AI", 34),
        print("&Field Manager", 39),
        print("&Statistics tracker", 40),
        print("&Object Table", 41),
        print("&Briefing System", 43),
        print("M&enu", 42),
        print("Missing &Comms", 44),
      end(),
    end(),

    submenu("Debug &Flags"),
      submenu("&Platform"),
        flag("No &mono clear", 0),
        flag("Large &3d points", 1),
        flag("&Tree file log", 2),
        flag("No Mo&vies", 3),
      end(),
      submenu("&Engine"),
        submenu("&Dorvane"),
          flag("&1", 26),
          flag("&2", 27),
          flag("&3", 28),
          flag("&4", 29),
          flag("&5", 30),
          flag("&6", 31),
          flag("&7", 32),
        end(),
        submenu("&Render"),
          submenu("&Wire"),
            flag("F&ill", 8),
            flag("&Frame", 9),
            flag("&Axis", 10),
            flag("&Radius", 11),
            flag("&Extents", 12),
            flag("&Polygon normals", 13),
            flag("&Vertex normals", 14),
            flag("&Backface cull normals", 15),
            flag("&Hardpoints", 35),
            flag("&Light axis", 36),
          end(),
          separator(),
          flag("Hide &polys", 4),
          flag("&Affine", 5),
          flag("Perspective", 39),
          flag("&Backfacing", 6),
          flag("&Double sided", 7),
          flag("No &Lighting", 17),
          flag("No &Distance cue", 18),
          flag("No &sort objects", 19),
          flag("&Random solid fill", 21),
          flag("Debug &Mat", 22),
          flag("Beamtree", 23),
          flag("Double Pixel &2", 24),
          flag("No dust", 20),
          flag("&Flat shade", 33),
          flag("No &3d clip", 34),
          flag("Solid fill", 37),
        end(),
        separator(),
        flag("No &frame limit", 16),
        flag("&Alternate clear RGB", 25),
        flag("Menu &boxes", 38),
      end(),
      submenu("&Game"),
        flag("No &Collision", 41),
        flag("No cockpit &gauges", 42),
        flag("&Update Suspend", 43),
        flag("&Alter suspend", 44),
        flag("Alter &single step", 45),
        flag("&Version", 46),
        flag("&Leading circles", 47),
        flag("No Stars", 48),
        flag("&Hotspot Boundries", 49),
        flag("No &engine pods", 50),
        flag("&Print Message Plaque", 53),
        flag("No Asteroi&ds", 54),
        flag("No &Briefings&ds", 55),
      end(),
    end(),

    submenu("Debug &Keyboard"),
      key("&Nothing", 0),
      separator(),
      submenu("&Platform"),
        key("&Screen size", 1),
        key("&Rasterizer", 2),
      end(),
      submenu("&Engine"),
        key("&Profile", 3),
        key("&Dorvane", 4),
        key("Dorvane &2", 8),
        key("De&bug page", 5),
        key("&Detail Level", 6),
        key("Pol&ygon Select", 7),
        key("Mo&vie player", 9),
        key("&Network", 10),
      end(),
      submenu("&Game"),
        key("&Screen Shot", 12),
        key("&Global", 13),
        key("&Object tweaking", 14),
        key("Test &Comms", 15),
      end(),
    end(),

    submenu("Developer &Screens"),
      screen("&Nav map", 0),
      screen("&Free camera", 1),
      screen("&Language viewer", 2),
      screen("&Bitmap viewer", 3),
      screen("&Mesh viewer", 4),
      screen("Main &terminal", 5),
    end(),

    separator(),
    {kPlayMusic, nullptr, 0},
    {kClearMono, nullptr, 0},
    {kMonoNewLine, nullptr, 0},
    {kExit, nullptr, 0},
    end(),
};

}  // namespace DebugMenu
