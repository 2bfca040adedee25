// KillBoard: the front-end screen "killbord" that the gameflow opens
// (GF_RunKillboard): the pilots of the current mission's kill board list and
// the player in three columns (callsign, status, kills), sorted by kills,
// with a page for all squadrons and one for each squadron.
//
// The menu "killbord" must hold the list boxes "listboxNames",
// "listboxStatus" and "listboxKills", the shared integer "currentPage" and
// the shared fonts "fontAllSquadrons", "fontIronhorns", "fontNightjars" and
// "fontGreyLances"; a missing one is a fatal report naming it. The board
// reads the pilot table and the current mission's statistics
// (StatisticsTracker) each time it fills a page; list entries outside the
// pilot table are left out, and so is the player's row when the table has
// no pilot 74. It plays sample 59 as a loop while it exists.
//
// Made with new (MM_HERE); it pushes itself and belongs to the window stack.
// Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/ui/MenuElement.h"

class Font;
class MenuListBox;
class MenuResourceInteger;
class Sound;

class KillBoard : public MenuFileElement {
 public:
  static constexpr const char* kMenuName = "killbord";
  static constexpr int32_t kPageAll = 100;
  static constexpr int32_t kPageSquadron0 = 1000;
  static constexpr int32_t kPageSquadron2 = 1001;
  static constexpr int32_t kPageSquadron1 = 1002;
  static constexpr int32_t kEventPageDown = 500;
  static constexpr int32_t kEventPageUp = 550;
  static constexpr int32_t kEventClose = 9999;
  static constexpr int32_t kPlayerPilot = 74;
  static constexpr const char* kPlayerCallsign = "Corvin";
  static constexpr int32_t kLoopSample = 59;
  static constexpr int32_t kLoopPriority = 10;
  static constexpr int32_t kSquadronCount = 3;

  // A row of the board: the callsign is the string number in "Callsigns";
  // the player's row shows kPlayerCallsign instead.
  struct Row {
    int32_t pilot;
    bool player;
    int32_t callsign;
    int32_t squadron;
    bool alive;
    int32_t kills;
  };

  // The rows of a page in the board's order: the kill board list, then the
  // player, each placed before the first row with fewer kills (equal kills
  // keep their order). Pilots outside the table and squadrons other than the
  // page's are left out.
  static std::vector<Row> buildRows(int32_t page);
  // The squadron a page shows, -1 for the page of all squadrons and for an
  // id that is no page.
  static int32_t pageSquadron(int32_t page);
  static bool isPage(int32_t id);

  KillBoard();
  ~KillBoard() override;

  // Opens the board (the opener Game::install gives CampaignHooks).
  // Gives CampaignHooks the opener (Game::install).
  static void install();
  static void open(int32_t argument);

  IoWinResult processEvent(IoWinEvent* event) override;
  void sendEvent(int32_t eventId, MenuElement* source) override;

  void pageDown();
  void pageUp();
  // Forgets the widget and font bindings, clears the closing flag and loads
  // "Callsigns" again.
  void reset();

  int32_t getCurrentPage() const { return currentPage; }
  bool isClosing() const { return closing != 0; }
  MenuListBox* getNames() const { return names; }
  MenuListBox* getStatus() const { return status; }
  MenuListBox* getKills() const { return kills; }

 private:
  // Binds the widgets, reporting those the menu lacks.
  void bind();
  void fill(int32_t page);
  Font* squadronFont(int32_t squadron) const;

  MenuListBox* names = nullptr;
  MenuListBox* status = nullptr;
  MenuListBox* kills = nullptr;
  MenuResourceInteger* pageInteger = nullptr;
  Font* fontAll = nullptr;
  Font* fontSquadrons[kSquadronCount] = {};
  int32_t currentPage = kPageAll;
  uint8_t closing = 0;
  Sound* loop = nullptr;
};
