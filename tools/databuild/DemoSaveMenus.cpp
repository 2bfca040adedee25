/*
 * Builds the three saved-game screens and a headless script that plays them. A Screen holds what
 * differs between the menus; describe() sets it into one shared template, and addDemoSaveMenus()
 * turns each text into an archive file, all with one set of pictures. The script half clicks at
 * the coordinates of DemoSaveMenuLayout and passes a running frame number from step to step. Those
 * coordinates are separate numbers, so a control moved in the template or in a button() call has
 * to be moved there as well.
 */
#include "databuild/DemoSaveMenus.h"

#include <utility>
#include <vector>

#include "databuild/DemoMenus.h"
#include "databuild/DemoRooms.h"
#include "databuild/DemoScript.h"
#include "databuild/IndexedCanvas.h"
#include "databuild/MenuDescription.h"

namespace databuild {

namespace {

// The list columns are 160 pixels high; their scroll bar's groove as well.
constexpr int32_t kListHeight = 160;

// Frame 0 is the groove, as high as the list columns, and frame 1 the knob. The last argument of
// each drawing call is a palette index: 1 and 2 shade the groove, 4 outlines the knob.
BitmapSource listBarPicture() {
  BitmapSource bitmap;
  bitmap.palette.colors = {{0, 0, 0}, {60, 60, 90}, {150, 150, 190}, {250, 210, 90}, {120, 80, 20}};
  IndexedCanvas bar(16, kListHeight, 0);
  bar.fill(6, 0, 9, kListHeight - 1, 1);
  bar.fill(7, 0, 8, kListHeight - 1, 2);
  bitmap.frames.push_back(bar.toFrame(true));
  IndexedCanvas knob(16, 14, 3);
  knob.outline(0, 0, 15, 13, 4);
  bitmap.frames.push_back(knob.toFrame(false));
  return bitmap;
}

// Keeps just the pictures that the template's shared block names, and the cursor's. at() throws if
// one of the two buttons is missing from demoMenuPictures().
MenuPictures pictures() {
  MenuPictures all = demoMenuPictures();
  MenuPictures used;
  used["button"] = all.at("button");
  used["smallbutton"] = all.at("smallbutton");
  used["listbar"] = listBarPicture();
  used.insert(demoMenuCursorPicture());
  return used;
}

// Every "@KEY@" of the text replaced by its value.
std::string fill(std::string text, const std::vector<std::pair<std::string, std::string>>& values) {
  // The pairs are applied in order over the whole text, so a token inside an inserted value is
  // still replaced if its key comes later in the list.
  for (const auto& [key, value] : values) {
    const std::string token = "@" + key + "@";
    // The search goes on behind the inserted value; otherwise a value containing its own token
    // would be replaced without end.
    for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size()))
      text.replace(at, token.size(), value);
  }
  return text;
}

// Positions count from the parent's corner: the Yes button at 20, 32 in the panel at 180, 250 has
// its middle at 180 + 20 + 65 = 265 and 250 + 32 + 11 = 293, which are kYesX and kPanelY. The
// layout constants rely on the fixed size of 130 by 22.
std::string button(const std::string& name, int32_t x, int32_t y, int32_t event, const std::string& label) {
  return fill(R"(BUTT @NAME@ {
  ptwh @X@ @Y@ 130 22
  BTEV 0 2 @EVENT@
  children { SBIT { SBIT button } TEXT { rect 4 5 126 19 FNTS label TEXT "@LABEL@" JSTY 3 } }
}
)",
              {{"NAME", name}, {"X", std::to_string(x)}, {"Y", std::to_string(y)}, {"EVENT", std::to_string(event)},
               {"LABEL", label}});
}

// A greyed face where a button is disabled.
std::string greyButton(const std::string& label) {
  // As large as button() but without a BTEV, so it fills the same place and sends no event.
  return fill(R"(ELEM {
  ptwh 0 0 130 22
  children { RECT { rect 0 0 129 21 COLR 70 70 80 FILL } TEXT { rect 4 5 126 19 FNTS grey TEXT "@LABEL@" JSTY 3 } }
}
)",
              {{"LABEL", label}});
}

// The events work through the CNGS entries of verifyMenu: askEvent sets it to 1, the other two set
// it to 0. The extra texts go in unchanged and may be empty.
struct Screen {
  std::string name;
  std::string title;
  std::string question;
  int32_t askEvent;  // raises "verifyMenu"
  int32_t yesEvent;  // the panel's buttons, which lower it
  int32_t noEvent;
  std::string extraShared;  // more shared integers
  std::string extraChildren;
  std::string buttons;
};

// Ids: 300 the scroll bar, 310 and 320 its buttons, 500 a column's click.
constexpr const char* kScreenText = R"(# The saved-game screen "@NAME@": the columns of the games (name, date,
# time), their scroll bar and buttons, and a confirmation panel shown while
# verifyMenu is 1.
ELEM @NAME@ {
  shared {
    BITM button { picture button }
    BITM smallbutton { picture smallbutton }
    BITM listbar { picture listbar }
    FONT title { FONT 255 220 96 "eurose20" }
    FONT label { FONT 224 224 255 "ansi08" }
    FONT grey { FONT 120 120 130 "ansi08" }
    FONT plain { FONT 255 255 255 "terminal" }
    INT verifyMenu { MINS 0 MAXS 1 CURS 0 CNGS @ASK@ 1 1 CNGS @YES@ 0 1 CNGS @NO@ 0 1 }
@SHARED@  }
  children {
@CURSOR@    RECT { rect 0 0 639 479 COLR 18 30 44 FILL }
    TEXT { rect 20 14 619 44 FNTS title TEXT "@TITLE@" JSTY 3 }
    TEXT { rect 44 66 300 78 FNTS label TEXT "Name" }
    TEXT { rect 350 66 460 78 FNTS label TEXT "Date" }
    TEXT { rect 466 66 576 78 FNTS label TEXT "Time" }
    RECT { ptwh 40 80 560 168 COLR 120 140 200 }
    LBOX gameListbox { ptwh 44 84 300 @H@ NEXT 0 LBFS plain LBSE 500 LBTH 16 LBHF 255 255 0 "terminal" }
    LBOX dateListbox { ptwh 350 84 110 @H@ NEXT 0 LBFS plain LBSE 500 LBTH 16 LBHF 255 255 0 "terminal" }
    LBOX timeListbox { ptwh 466 84 110 @H@ NEXT 0 LBFS plain LBSE 500 LBTH 16 LBHF 255 255 0 "terminal" }
    VSB gameListboxScrollBar { ptwh 580 84 16 @H@ BITS listbar VSBE 300 }
    BUTT up {
      ptwh 40 254 60 22
      BTEV 0 2 310
      children { SBIT { SBIT smallbutton } TEXT { rect 4 5 56 19 FNTS label TEXT "Up" JSTY 3 } }
    }
    BUTT down {
      ptwh 106 254 60 22
      BTEV 0 2 320
      children { SBIT { SBIT smallbutton } TEXT { rect 4 5 56 19 FNTS label TEXT "Down" JSTY 3 } }
    }
    # Beside the columns, so that no click on the panel reaches them.
    ISLT verifyPanel {
      ptwh 180 250 420 60
      INT verifyMenu
      children {
        ELEM { ptwh 0 0 1 1 }
        ELEM {
          children {
            RECT { rect 0 0 419 59 COLR 40 50 90 FILL }
            RECT { rect 0 0 419 59 COLR 250 210 90 }
            TEXT { rect 10 8 410 24 FNTS label TEXT "@QUESTION@" JSTY 3 }
@PANEL@          }
        }
      }
    }
@CHILDREN@@BUTTONS@  }
}
)";

// button() has filled in its own @NAME@ before the panel's text goes into the template, so it
// cannot be taken for the screen's. With rows of 16 pixels a column shows 160 / 16 = 10 games.
std::string describe(const Screen& screen) {
  return fill(kScreenText, {{"NAME", screen.name},
                            {"TITLE", screen.title},
                            {"QUESTION", screen.question},
                            {"ASK", std::to_string(screen.askEvent)},
                            {"YES", std::to_string(screen.yesEvent)},
                            {"NO", std::to_string(screen.noEvent)},
                            {"H", std::to_string(kListHeight)},
                            {"CURSOR", demoMenuCursorArea()},
                            {"SHARED", screen.extraShared},
                            {"PANEL", button("yes", 20, 32, screen.yesEvent, "Yes") +
                                          button("no", 170, 32, screen.noEvent, "No")},
                            {"CHILDREN", screen.extraChildren},
                            {"BUTTONS", screen.buttons}});
}

// The ISLT shows its first child, the button, while the integer is 0 and the grey face while it is
// 1, so their order matters. It also takes over the place 180, 420; the button inside therefore
// sits at 0, 0, and kDeleteX fits both forms.
std::string deleteButton(int32_t event, bool withInteger) {
  if (!withInteger) return button("delete", 180, 420, event, "Delete");
  return "ISLT deleteSelect {\n  ptwh 180 420 130 22\n  INT deleteButtonDisabled\n  children {\n" +
         button("delete", 0, 0, event, "Delete") + greyButton("Delete") + "  }\n}\n";
}

}  // namespace

std::string demoSaveMenuDescription() {
  Screen screen;
  screen.name = "save";
  screen.title = "Save game";
  screen.question = "A saved game of that name is replaced. Save?";
  // None of this screen's controls sends 7000, so clicking Save does not by itself raise the
  // question. The panel's No shares 9000 with "Clear name", and either sets verifyMenu back to 0.
  screen.askEvent = 7000;
  screen.yesEvent = 2000;
  screen.noEvent = 9000;
  screen.extraShared = "  INT deleteButtonDisabled { MINS 0 MAXS 1 CURS 1 }\n";
  // The name field takes the letters of Windows-1252 that names may have.
  screen.extraChildren = R"(    TEXT { rect 40 334 100 346 FNTS label TEXT "Name:" }
    RECT { ptwh 104 328 300 22 COLR 200 200 220 }
    TXED saveGameEditText {
      ptwh 108 330 292 18
      FNTS plain
      TEXT "New game"
      TXEF 255 255 128 "terminal"
      TXMX 63
      TXEV 6000
      TXEM 1
      ALLW "\xdf\xe0\xe1\xe2\xe4\xe7\xe8\xe9\xea\xeb\xee\xef\xf1\xf3\xf4\xf6\xf9\xfa\xfb\xfc"
    }
    TEXT { rect 420 334 480 346 FNTS label TEXT "Saves as:" }
    TEXT saveGameText { rect 484 334 630 346 FNTS label TEXT "New game" }
)";
  // Save sends the same 6000 as the name field's TXEV, so both end in one event. Delete sends 3000
  // directly here, without a question.
  screen.buttons = button("save", 40, 420, 6000, "Save") + deleteButton(3000, true) +
                   button("clear", 320, 420, 9000, "Clear name") + button("close", 460, 420, 9999, "Close");
  return describe(screen);
}

namespace {

// Delete sends kDemoAskDeleteEvent, which raises the panel, and 3000 comes from its Yes alone.
// withInteger governs both the shared integer and the select that reads it, since the select needs
// the integer declared.
std::string loadScreen(const std::string& name, const std::string& title, bool withInteger) {
  Screen screen;
  screen.name = name;
  screen.title = title;
  screen.question = "Delete the saved game?";
  screen.askEvent = kDemoAskDeleteEvent;
  screen.yesEvent = 3000;
  screen.noEvent = kDemoKeepEvent;
  if (withInteger) screen.extraShared = "  INT deleteButtonDisabled { MINS 0 MAXS 1 CURS 0 }\n";
  screen.buttons = button("load", 40, 420, 1000, "Load") + deleteButton(kDemoAskDeleteEvent, withInteger) +
                   button("close", 460, 420, 9999, "Close");
  return describe(screen);
}

}  // namespace

std::string demoLoadMenuDescription() { return loadScreen("load", "Load game", true); }

// Without the integer Delete has no grey form, so the script can click it on the "autosave" row.
std::string demoHistoryMenuDescription() { return loadScreen("history", "History", false); }

void addDemoSaveMenus(TreWriter& archive) {
  const MenuPictures used = pictures();
  archive.add("menu\\save.iff", buildMenuFromDescription(demoSaveMenuDescription(), "save", used));
  archive.add("menu\\load.iff", buildMenuFromDescription(demoLoadMenuDescription(), "load", used));
  archive.add("menu\\history.iff", buildMenuFromDescription(demoHistoryMenuDescription(), "history", used));
}

namespace {

// The bar's terminals (DemoRooms.cpp).
constexpr int32_t kSaveTerminalX = 105, kLoadTerminalX = 215, kHistoryTerminalX = 325, kTerminalY = 170;
// A room or a screen drawn after a click; the bar after its door's click.
constexpr int32_t kSettle = 8;
constexpr int32_t kRoomFrames = 24;
// A load ends the mission and starts the saved one back in the rooms.
constexpr int32_t kLoadFrames = 48;

}  // namespace

// For frame 20 and "Pilot" the terminal is clicked at 44 and the field at 52, the letters go out
// at 60 to 64, Enter at 65, and the answer is 73. An empty name sends no letters and answers 68.
int32_t demoSaveFromHangar(DemoScript& script, int32_t frame, const char* name) {
  using L = DemoSaveMenuLayout;
  script.comment("Through the hangar's bar door to the bar.");
  script.click(frame, kDemoBarDoorX, kDemoBarDoorY);
  frame += kRoomFrames;
  script.comment("The save terminal; a click in the name field clears it, the name typed, Enter saves.");
  script.click(frame, kSaveTerminalX, kTerminalY);
  // A click lets the button go after 4 frames, so kSettle has to stay above that or the next click
  // would begin with the button still down.
  frame += kSettle;
  script.click(frame, L::kEditX, L::kEditY);
  frame += kSettle;
  // The cast keeps letters above 127 positive where char is signed: \xe9 goes out as 233, not -23.
  for (const char* c = name; *c != '\0'; ++c) script.line(frame++, "char " + std::to_string(int(uint8_t(*c))));
  script.key(frame, kKeyEnter);
  return frame + kSettle;
}

std::vector<DemoTextFile> demoSaveGameTextFiles() {
  using L = DemoSaveMenuLayout;
  DemoScript script;
  script.comment("The saved-game screens played headless: the bar's terminals open them.");
  script.skipSplashes();
  int32_t frame = demoSaveFromHangar(script, 20, kDemoTypedSave);
  script.shot(frame, kDemoSaveShot);
  frame += 2;
  script.comment("Closed; the load terminal, the newest game (the one saved) loaded.");
  script.click(frame, L::kCloseX, L::kButtonY);
  frame += kSettle;
  script.click(frame, kLoadTerminalX, kTerminalY);
  frame += kSettle;
  script.click(frame, L::kRowX, L::kFirstRowY);
  frame += kSettle;
  script.shot(frame, kDemoLoadShot);
  frame += 2;
  script.click(frame, L::kSaveX, L::kButtonY);
  frame += kLoadFrames;
  script.comment("The history terminal: \"autosave\" (the older game, second row) cannot be deleted.");
  script.click(frame, kHistoryTerminalX, kTerminalY);
  frame += kSettle;
  // 92 is the middle of the first row (84 + 8), and one row height more, 108, the middle of the
  // second.
  script.click(frame, L::kRowX, L::kFirstRowY + L::kRowHeight);
  frame += kSettle;
  // This click only raises the question; the one on Yes sends the delete, once the panel has had
  // time to appear.
  script.click(frame, L::kDeleteX, L::kButtonY);
  frame += kSettle;
  script.click(frame, L::kYesX, L::kPanelY);
  frame += kSettle;
  script.shot(frame, kDemoHistoryShot);
  frame += 2;
  script.key(frame, kKeyEscape);
  frame += kSettle;
  // The last frame is also the length of the run, 191 for "Pilot", so a longer name lengthens the
  // run with it.
  return {
      responseFile("savegames.rsp",
                   "The saved-game screens played headless: a save under a typed name, its load, the history.",
                   "savegames.txt", frame),
      {"savegames.txt", script.text},
  };
}

}  // namespace databuild
