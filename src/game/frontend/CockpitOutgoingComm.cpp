/*
 * Runs the player's comm menu and presents the messages the player's ship sends. In each update
 * readMenuKeys walks the cockpit's message queue and turns keys into orders or a queued comm, then
 * presentOwnComm compares the control's current outgoing message with the last one seen and shows
 * a new one once. draw reads menuState and the present target and wing to lay out the menu, using
 * the green font's pen as the shared text position for the four colours.
 */
#include "game/frontend/CockpitOutgoingComm.h"

#include <string>

#include "engine/engine/ControlMessageQueue.h"
#include "engine/engine/FileName.h"
#include "engine/engine/Options.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/GL.h"
#include "engine/ui/Font.h"
#include "engine/ui/LanguageManager.h"
#include "engine/ui/LanguageSection.h"
#include "game/flight/AIRules.h"
#include "game/flight/FlightObjectType.h"
#include "game/flight/Formation.h"
#include "game/flight/PilotData.h"
#include "game/flight/PlayerControl.h"
#include "game/flight/PoweredControl.h"
#include "game/flight/Ship.h"
#include "game/flight/SpaceObject.h"
#include "game/frontend/CPlaqueManager.h"
#include "game/frontend/Cockpit.h"
#include "game/frontend/PrimElemList.h"
#include "game/mission/Comm.h"
#include "game/mission/MessageObject.h"
#include "game/mission/PilotTable.h"
#include "platform/win95/Sound.h"
#include "platform/win95/TreeFile.h"

namespace {

// Wing size counts the player as member 0, so 2 means the player and one wingman.
constexpr int32_t kWingmenNeeded = 2;
constexpr int32_t kGrey = 64;

PoweredControl* poweredControlOf(Object* object) {
  // The type check comes first, so an object that is not a powered one yields null, as does one
  // whose control is of another class.
  if (object == nullptr || object->asType(OBJECT_POWERED) == nullptr) return nullptr;
  return dynamic_cast<PoweredControl*>(object->getControl());
}

Font* menuFont(int32_t r, int32_t g, int32_t b) {
  Font* font = LanguageManager::getFont(CockpitOutgoingComm::kFontName, r, g, b);
  if (font == nullptr) Fatal("CockpitOutgoingComm::CockpitOutgoingComm: cannot get font <ansi08>.\n");
  return font;
}

void click() {
  CockpitOutgoingComm::playSound(CockpitOutgoingComm::kClickSample, FT_SOUNDFX, 0, CockpitOutgoingComm::kClickVolume, 0.0f);
}

int32_t wingSizeOf(const PoweredControl* control) {
  // Wing id 0 stands for no wing here and gives size 0 without asking Formation.
  return control != nullptr && control->getWingId() != 0 ? Formation::getWingSize(control->getWingId()) : 0;
}

// The AI mode of the first wingman's control (the player leads as member 0).
int32_t firstWingmanMode(const PoweredControl* control) {
  // Callers check the wing size first. When the wingman or its control is absent the result is
  // mode 0, which attackModeLabel treats as an attack choice.
  Object* wingman = control != nullptr ? Formation::getWingMember(control->getWingId(), 1) : nullptr;
  const PoweredControl* wingmanControl = poweredControlOf(wingman);
  return wingmanControl != nullptr ? wingmanControl->aiMode : 0;
}

// Both the menu text and the key for option 2 go through this test, so the order posted matches
// the label for the same mode.
bool attackModeLabel(int32_t mode) { return mode == 0 || mode == 3; }

const char* nameOf(Object* object) {
  return object != nullptr && object->getName() != nullptr ? object->getName() : "(no name)";
}

// Comms nobody has recorded yet stay silent (their text still shows); a
// recording that is there but broken is a fatal report when it loads.
bool speechRecorded(int32_t number) { return TreeFile::exists(FileName(FT_SPEECH, number).get()); }

}  // namespace

CockpitOutgoingComm::SoundPlayer CockpitOutgoingComm::playSound = &Sound::play;

CockpitOutgoingComm::CockpitOutgoingComm(Cockpit* owner) : Gauge(owner) {
  messageQueue = owner != nullptr ? owner->getMessageQueue() : nullptr;
  green = menuFont(0, 255, 0);
  red = menuFont(255, 0, 0);
  blue = menuFont(64, 128, 255);
  grey = menuFont(kGrey, kGrey, kGrey);
  section = LanguageManager::loadSection(kSectionFile, kSectionName, 0, false, false);
  if (section == nullptr) {
    Fatal("CockpitOutgoingComm::CockpitOutgoingComm: cannot get languageSection <%s>.\n", kSectionName);
  }
}

void CockpitOutgoingComm::setRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  Gauge::setRect(left, top, right, bottom);
  if (elements != nullptr) elements->setRect(left, top, right, bottom);
}

void CockpitOutgoingComm::readMenuKeys(PoweredControl* control) {
  if (messageQueue == nullptr) return;
  SpaceObject* player = SpaceObject::from(getShip());
  // The whole queue is walked in each update, and entries carrying data are skipped before their
  // id is looked at.
  for (messageQueue->rewind(); !messageQueue->atEnd(); messageQueue->next()) {
    int32_t id = 0;
    float value = 0.0f;
    intptr_t data = 0;
    messageQueue->get(&id, &value, &data);
    if (data != 0) continue;
    // While the menu is closed only the menu key counts. It requests the display mode and leaves
    // menuState alone, so option keys later in the same pass are still ignored.
    if (menuState == 0) {
      if (id == kKeyMenu) {
        click();
        if (cockpit != nullptr) cockpit->setDisplayMode(kMenuDisplayMode);
      }
      continue;
    }
    const int32_t wing = wingSizeOf(control);
    const auto order = [control](int32_t message) {
      if (control != nullptr) control->getFirstQueue().event(message, 1.0f, intptr_t(0));
    };
    switch (id) {
      case kKeyMenu:
        menuState = 0;
        if (cockpit != nullptr) cockpit->setDisplayMode(Cockpit::kRestoreDisplayMode);
        break;
      case kKeyOption1: {
        SpaceObject* target = player != nullptr ? player->getTarget().getTarget() : nullptr;
        if (target != nullptr && target->getControl() != nullptr) {
          if (isHostile(target, player)) {
            // A hostile target gets a control message. For another target the comm is queued
            // directly, and only if none of that category is waiting, so repeated presses do not
            // pile up.
            order(kTauntHostile);
          } else if (control != nullptr && !control->isCommQueued(kFriendlyCategory)) {
            control->queueMessage(target, kFriendlyCategory, 0);
          }
        }
        break;
      }
      case kKeyOption2:
        // An order is posted only when there is a wingman to receive it; mode 0 or 3 gives message
        // 69, another mode 54.
        if (wing >= kWingmenNeeded) order(attackModeLabel(firstWingmanMode(control)) ? kOrderAttack : kOrderFormUp);
        break;
      case kKeyOption3:
        if (wing >= kWingmenNeeded) order(kOrder55);
        break;
      case kKeyOption4:
        // Unlike options 2, 3 and 5, this one does not depend on the wing size.
        order(kOrder72);
        break;
      case kKeyOption5:
        if (wing >= kWingmenNeeded) order(kOrder71);
        break;
      default:
        continue;  // not a menu key: no click
    }
    click();
  }
  // The menu opens here, after the loop, from bit 0 of the display mode. A mode set elsewhere with
  // that bit opens it too, and without a cockpit it never opens.
  if (cockpit != nullptr && (cockpit->getDisplayMode() & 1) != 0) menuState = 1;
}

void CockpitOutgoingComm::presentOwnComm(PoweredControl* control, float dt) {
  const MessageObject* m = control != nullptr ? control->getCurrentOutgoing() : nullptr;
  // Messages are told apart by pointer, and lastMessage is only compared, never dereferenced. A
  // null message also resets it, so a later message at the same address counts as new. Steps with
  // nothing new to show run the remaining time down, which can end slightly below zero.
  if (m == lastMessage || m == nullptr || m->getSender() == nullptr) {
    lastMessage = m;
    if (remaining > 0.0f) remaining -= dt;
    return;
  }
  // Recorded before the checks below, so a message they reject is reported once and not in each
  // step.
  lastMessage = m;
  Object* sender = m->getSender();
  if (m->commNumber == MessageObject::kNoComm) {
    Fatal("Player actually SAW an invalid comm.  Sender=%s Message #%d.\n", nameOf(sender), int(m->category));
    return;
  }
  if (m->category == MessageObject::kSpecialCategory) return;
  remaining = m->duration;
  SpaceObject* space = SpaceObject::from(sender);
  speaker = space != nullptr ? space->getSecondaryDisplayedVDUId() : String("");
  PoweredControl* senderControl = poweredControlOf(sender);
  // A sender without a powered control falls back to pilot 0, and a pilot without a record to
  // voice 0.
  const int32_t pilot = senderControl != nullptr ? senderControl->getPilotIndex() : 0;
  const PilotData* record = PilotTable::getPilot(pilot);
  const int32_t voice = record != nullptr ? record->ids[PilotTable::kNumberId] : 0;
  // Voice and comm number combine into one key, which is both the speech file's number and the
  // sample that is played.
  const int32_t key = voice * Comm::kVoiceScale + m->commNumber;
  // The order of the two tests separates the reports: type 6 is unknown, type 3 is known but not
  // allowed here, and 0 or below goes on.
  if (m->mediaType > 5) {
    Fatal("Unknown video type on comm Content#%d send from %s.", int(m->category), nameOf(sender));
    return;
  }
  if (m->mediaType > 0) {
    Fatal("Comm sent by player is not wild.  Does not compute.  %d\n", int(key));
    return;
  }
  const char* name = PilotTable::getName(pilot);
  LanguageSection* lines = nullptr;
  // The pilot's name serves as both file name and section name. A missing name, section or line
  // does not stop the plaque or the speech.
  if (name != nullptr) {
    const std::string file = std::string("pilots\\") + name;
    lines = LanguageManager::loadSection(file.c_str(), name, 0, false, true);
  }
  const String* line = lines != nullptr ? lines->getStr(m->commNumber) : nullptr;
  CPlaqueManager::addMessageString(speaker, line != nullptr ? *line : String(""), m->duration);
  if (gameOptions.noSpeech == 0 && speechRecorded(key)) playSound(key, FT_SPEECH, kSpeechFlags, kSpeechVolume, 0.0f);
}

void CockpitOutgoingComm::update(float dt) {
  Ship* owner = getShip();
  if (owner == nullptr) return;
  PoweredControl* control = poweredControlOf(owner);
  readMenuKeys(control);
  presentOwnComm(control, dt);
}

void CockpitOutgoingComm::put(Font* font, const char* text) {
  if (font == nullptr || green == nullptr) return;
  // Each colour is a font with its own pen, so the pen and margins are taken from green before
  // printing and the pen is handed back after. Consecutive calls in different colours therefore
  // run on along one line.
  font->setMargins(green->getLeftMargin(), green->getRightMargin());
  font->setPosition(green->getPenX(), green->getPenY());
  font->PutStr(text);
  green->setPosition(font->getPenX(), font->getPenY());
}

void CockpitOutgoingComm::put(Font* font, int32_t stringNumber) {
  // A missing section or string prints nothing and leaves the pen where it was.
  const String* text = section != nullptr ? section->getStr(stringNumber) : nullptr;
  if (font == nullptr || green == nullptr || text == nullptr) return;
  font->setMargins(green->getLeftMargin(), green->getRightMargin());
  font->setPosition(green->getPenX(), green->getPenY());
  font->PutStr(*text);
  green->setPosition(font->getPenX(), font->getPenY());
}

void CockpitOutgoingComm::drawMenu(SpaceObject* player, PoweredControl* control) {
  green->setPosition(x1 + kTextLeft, y1 + kTextTop);
  green->setMargins(x1 + kTextLeft, green->getRightMargin());
  SpaceObject* target = player != nullptr ? player->getTarget().getTarget() : nullptr;
  if (target != nullptr) {
    put(green, kTargetLine);
    Font* font = isHostile(target, player) ? red : isFriendly(target, player) ? blue : grey;
    // The target draws its own name through the font, so the pen exchange that put does has to be
    // done by hand here.
    font->setMargins(green->getLeftMargin(), green->getRightMargin());
    font->setPosition(green->getPenX(), green->getPenY());
    target->displayPrimaryVDUId(font);
    green->setPosition(font->getPenX(), font->getPenY());
    green->newLine();
    if (target->getControl() != nullptr) {
      put(green, "1) ");
      if (isHostile(player, target)) {
        put(red, kReplyHostile);
      } else {
        put(isFriendly(player, target) ? blue : grey, kReplyFriendly);
      }
    }
  }
  // Ends the reply line when there is one. With no target it leaves the first line blank, so the
  // heading stands on the second.
  green->newLine();
  put(green, kWingmenHeading);
  green->newLine();
  auto* playerControl = dynamic_cast<PlayerControl*>(control);
  const bool traitor = playerControl != nullptr && playerControl->isTraitor();
  // With no wingmen only option 4 can be offered. It keeps its number, since the numbers stand for
  // fixed keys and not for positions in the list.
  if (wingSizeOf(control) <= 1) {
    if (!traitor) {
      put(green, "   ");
      green->newLine();
      put(green, "4) ");
      put(blue, kOption4Label);
    }
    return;
  }
  put(green, "2) ");
  put(blue, attackModeLabel(firstWingmanMode(control)) ? kAttackLabel : kFormUpLabel);
  green->newLine();
  put(green, "3) ");
  put(blue, kOption3Label);
  green->newLine();
  if (!traitor) {
    put(green, "4) ");
    put(blue, kOption4Label);
    green->newLine();
  }
  put(green, "5) ");
  put(blue, kReplyFriendly);
}

void CockpitOutgoingComm::draw() {
  if (enabled == 0) return;
  {
    // The clip covers the whole screen for the elements and bitmap, and the scope closes before
    // the menu is drawn.
    GL::ClipScope clip(0, 0, GL::getScreenWidth() - 1, GL::getScreenHeight() - 1);
    if (elements != nullptr) elements->drawAll();
    if (bitmap != nullptr) bitmap->draw(0, 0, 0);
  }
  if (menuState == 0 || green == nullptr) return;
  Ship* owner = getShip();
  drawMenu(SpaceObject::from(owner), poweredControlOf(owner));
}
