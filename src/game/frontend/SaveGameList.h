// SaveGameList: the saved games of the working directory as the save, load
// and history screens show them, newest first, each with a date text
// ("9/30/97") and a time text ("13:05:06") of its file time in UTC; and
// SaveGameColumns, the three list columns (name, date, time) and their
// scroll bar that those screens keep on one row.
//
// The list sorts by the file time itself, newest first (texts such as
// "9/30/97" and "12/1/97" do not sort); games of equal time go by name
// (byte-wise), as directories list their files in no useful order. The time is the file's creation time where the file
// system keeps one, else its modification time (host/Files.h), written as
// the MS-DOS date and time fields would hold it: years 1980 to 2107, even
// seconds. Only names that the save-name rules allow for the game's own
// saves (SaveGameName, Source::kGame) are listed, so every listed name is a
// plain file of the working directory.
//
// A screen finds its widgets by name: one missing, or of another kind, is a
// fatal report naming the widget and the menu file.
//
// Main thread only.
#pragma once

#include <cstdint>

class MenuElement;
class MenuListBox;
class MenuVerticalSliderBar;
class MenuResourceInteger;

class SaveGameList {
 public:
  static constexpr int32_t kTextRoom = 16;
  static constexpr const char* kPattern = ".wsg";

  struct Entry {
    char* name;  // heap (MemoryManager); the file name up to its last dot
    char dateText[kTextRoom];
    char timeText[kTextRoom];
    int64_t time;  // seconds since 1970 UTC
    Entry* previous;
    Entry* next;
  };

  SaveGameList() = default;
  ~SaveGameList();
  SaveGameList(const SaveGameList&) = delete;
  SaveGameList& operator=(const SaveGameList&) = delete;

  // An entry for the file, in order; false (nothing added) when the file
  // name is no saved game's a player could have.
  bool add(const char* fileName, int64_t time);
  // Clears the list, then adds every "*.wsg" file of the working directory;
  // the games the game saves under its own names ("autosave", "replay") only
  // with gameFiles.
  void search(bool gameFiles);
  Entry* first();
  Entry* next();
  void clear();
  bool contains(const char* name) const;
  int32_t count() const;

  // The date and time texts of a file time (kTextRoom bytes each).
  static void formatTime(int64_t time, char* dateText, char* timeText);
  // Deletes the saved game "<name>.wsg" of the working directory. A name
  // the player may not name (the game's own among them) is refused with a
  // plaque message; a missing or locked file fails quietly.
  static bool deleteGame(const char* name);

 private:
  Entry* head = nullptr;
  Entry* cursor = nullptr;
};

// The widgets every saved-game screen has, and what they do together.
struct SaveGameColumns {
  static constexpr int32_t kScrollBarMoved = 300;
  static constexpr int32_t kScrollUp = 310;
  static constexpr int32_t kScrollDown = 320;
  static constexpr int32_t kSelectionChanged = 500;

  MenuVerticalSliderBar* bar = nullptr;
  MenuListBox* names = nullptr;
  MenuListBox* dates = nullptr;
  MenuListBox* times = nullptr;

  // Finds "gameListboxScrollBar", "gameListbox", "dateListbox" and
  // "timeListbox"; false after a fatal report.
  bool find(MenuElement* root, const char* method, const char* menuFile);
  // The list searched again, one row of the three columns per entry.
  void fill(SaveGameList& list, bool gameFiles);
  void clear();
  // 300: the columns follow the bar, or the bar goes back while verifying.
  void scrollBarMoved(bool verifying);
  // 310, 320: one row, not while verifying.
  void scroll(bool down, bool verifying);
  // 500: the three columns on the row of the source (or its neighbour's).
  void keepInStep(MenuElement* source);
  // The text of the name column's selected row, or null.
  const char* selectedName() const;
  void selectRow(int32_t row);
  // The name column to its top, the bar with it.
  void toTop();
};

// A widget or shared integer that a screen's menu file must have: a fatal
// report naming both when it is missing (null then).
MenuElement* requireWidget(MenuElement* root, const char* name, const char* method, const char* menuFile);
MenuResourceInteger* requireInteger(MenuElement* root, const char* name, const char* method, const char* menuFile);
