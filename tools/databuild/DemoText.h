// The demo's texts: the three fonts the game names, rasterised from the
// DejaVu typefaces (Debian's fonts-dejavu-core), and the language files
// written from the plain-text sources in tools/text/.
//
//     "ansi08"    DejaVu Sans, small (9-pixel em, a line of 11 pixels)
//     "eurose20"  DejaVu Sans, proportional, a line of about 20 pixels
//     "terminal"  DejaVu Sans Mono, fixed width, 8 pixels a character
#pragma once

#include <string>
#include <vector>

#include "databuild/FontWriter.h"
#include "databuild/TreWriter.h"

namespace databuild {

// The demo fonts, in the order above.
std::vector<FontSource> demoFonts();
// Adds the fonts ("font\<name>.iff") and the language files of every
// tools/text/*.txt to the archive.
void addDemoText(TreWriter& archive);

}  // namespace databuild
