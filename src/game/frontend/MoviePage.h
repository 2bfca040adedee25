// MoviePage: the test page "movie". It plays the demo movie ("demo", one
// file) in a movie window with sound and its subtitles ("demomov"), as the
// movie screen would: the sounds stop first. Escape skips it; at its end the
// window closes and the start windows show again. The window pushes itself
// and the window stack owns it. Main thread only.
#pragma once

namespace MoviePage {

constexpr const char* kMovie = "demo";
constexpr const char* kSubtitles = "demomov";

// The opener of the test page table.
void open();

}  // namespace MoviePage
