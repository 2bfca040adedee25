// MovieWindow: a window of the window stack ("movie window") that owns one
// movie player and shows it until the movie ends, the player is missing,
// Escape is typed or the program shuts down; then it deletes itself.
//
// One file: the movie of FT_MOVIE with flags 23 (centred, pixels doubled,
// blank lines between) and, when a subtitle file is named, its subtitles in
// white in the program-wide subtitle font. Two files: the FT_MOVIE_AUDIO and
// FT_MOVIE_VIDEO pair of that name, without subtitles. The window pushes
// itself. Main thread only.
#pragma once

#include <cstdint>

#include "engine/ui/IoWin.h"

class MoviePlayer;

class MovieWindow : public IoWin {
 public:
  static constexpr const char* kWindowName = "movie window";
  static constexpr int32_t kEscape = 27;
  // The subtitle font's name until the game sets its own.
  static constexpr const char* kStartFont = "subtitle";

  MovieWindow(const char* movieName, const char* subtitleFile, bool twoFiles);
  ~MovieWindow() override;

  IoWinResult processEvent(IoWinEvent* event) override;
  IoWinResult update() override;
  void draw() override;

  MoviePlayer* getPlayer() const { return player; }

  // The program-wide subtitle font (Game::install names it); the name must
  // outlive its use.
  static void setSubtitleFontName(const char* name);
  static const char* getSubtitleFontName();

 private:
  MoviePlayer* player = nullptr;
};
