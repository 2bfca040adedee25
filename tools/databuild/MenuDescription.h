// Reading menus (FORM ELEM files) from a readable description:
//
//     # A comment runs from "#" to the end of the line.
//     ELEM "options" {                 # the root: a plain element, its name
//       rect 0 0 639 479               # or: ptwh X Y W H / pt X Y
//       shared {                       # FORM SHRD
//         BITM knob { picture knob }   # a picture of the builder's table
//         BITM bar { frames 2 200 12 } # or 2 frames of 200 x 12, solid colours
//         FONT title { FONT 255 255 0 "eurose20" }
//         INT volume {                 # kinds and tags shorter than four
//           MINS 0                     # letters are padded with spaces
//           MAXS 10
//           CNGS 300 1 0
//         }
//       }
//       children {                     # FORM SUBS
//         BUTT ok {
//           ptwh 20 400 100 24
//           gate                       # or gatd
//           BTEV 0 2 500               # the widget's own chunks, one a line
//           children { TEXT { FONT 255 255 255 "eurose20"  TEXT "OK" } }
//         }
//       }
//     }
//
// An element is its kind, an optional name (a word or a quoted text) and a
// body in braces; a resource likewise. In a body, lower-case words are the
// base blocks (name, rect, ptwh, pt, gate, gatd, shared, children) and the
// bitmap sources (picture NAME, frames COUNT WIDTH HEIGHT); upper-case words
// are the chunks the kind reads, with their values on the same line (a
// chunk without values may share its line), and "FORM TAG { ... }" a FORM
// of its own (a TOGG's INT, a TXVR's TXVE, an SBIT's BITM). Values: integers
// (decimal or 0x hex), floats (decimal), texts in double quotes (escapes
// \" \\ \n \t \xHH), a one-byte text for a character, and lists of integers
// for frame lists. Which values a chunk takes is the kind's (MenuWriter.h).
//
// Every mistake, and every missing required chunk, throws DataBuildError
// "<source>:<line>: <what>".
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "databuild/BitmapWriter.h"
#include "databuild/MenuWriter.h"

namespace databuild {

using MenuPictures = std::map<std::string, BitmapSource>;

// The root element of the description.
MenuElementSource parseMenuDescription(std::string_view text, const std::string& sourceName,
                                       const MenuPictures& pictures);
// The menu file of the description.
std::vector<uint8_t> buildMenuFromDescription(std::string_view text, const std::string& sourceName,
                                              const MenuPictures& pictures);

}  // namespace databuild
