// CockpitOutgoingComm (cockpit tag OCOM, common kind, always updated): the
// player's radio. A key (control message 48) opens and closes the comm menu;
// while it is open five numbered keys choose what to say to the current
// target or to the wingmen, each posted as a control message to the first
// queue of the player's control, which turns it into a comm in the same
// step. Every menu key clicks (sample 116), also when its choice does
// nothing (no target, no wingmen). The keys are read from the cockpit's copy
// of the player's control messages; only messages without data count.
//
// It also presents what the player's ship transmits: the comm's text goes
// to the message plaque under the player's call sign and its speech is
// played. The player's comms must be speech-only (media type 0 or below);
// a picture comm, an empty comm number or an unknown media type is a fatal
// report. Special comms the player sends are transmitted but not shown.
//
// The cockpit reads the gauge's FORM (VIEW, elements, bitmap). The font
// "ansi08" and the section "Cockpit" must exist (fatal). Main thread only.
#pragma once

#include <cstdint>

#include "engine/engine/FileName.h"
#include "engine/ui/String.h"
#include "game/frontend/Gauge.h"

class Font;
class LanguageSection;
class MessageObject;
class Object;
class PoweredControl;
class SpaceObject;

class CockpitOutgoingComm : public Gauge {
 public:
  // Menu keys (control message ids) and what the options post.
  static constexpr int32_t kKeyMenu = 48;
  static constexpr int32_t kKeyOption1 = 73;
  static constexpr int32_t kKeyOption2 = 81;
  static constexpr int32_t kKeyOption3 = 88;
  static constexpr int32_t kKeyOption4 = 89;
  static constexpr int32_t kKeyOption5 = 90;
  static constexpr int32_t kTauntHostile = 70;
  static constexpr int32_t kOrderAttack = 69;
  static constexpr int32_t kOrderFormUp = 54;
  static constexpr int32_t kOrder55 = 55;
  static constexpr int32_t kOrder72 = 72;
  static constexpr int32_t kOrder71 = 71;
  // The comm category the player says to a friendly or neutral target.
  static constexpr int32_t kFriendlyCategory = 27;
  static constexpr int32_t kClickSample = 116;
  static constexpr float kClickVolume = 100.0f;
  static constexpr int32_t kSpeechFlags = 3;
  static constexpr float kSpeechVolume = 100.0f;
  static constexpr int32_t kMenuDisplayMode = 1;
  static constexpr const char* kFontName = "ansi08";
  static constexpr const char* kSectionFile = "cockpit";
  static constexpr const char* kSectionName = "Cockpit";
  // Strings of the section.
  static constexpr int32_t kTargetLine = 52;
  static constexpr int32_t kReplyHostile = 73;
  static constexpr int32_t kReplyFriendly = 74;
  static constexpr int32_t kWingmenHeading = 76;
  static constexpr int32_t kAttackLabel = 77;
  static constexpr int32_t kFormUpLabel = 78;
  static constexpr int32_t kOption3Label = 79;
  static constexpr int32_t kOption4Label = 80;
  // The pen's start inside the rectangle.
  static constexpr int32_t kTextLeft = 5;
  static constexpr int32_t kTextTop = 3;

  // How the gauge starts its sounds: Sound::play (tests put a recorder
  // here, the sound layer having no device in tests).
  using SoundPlayer = bool (*)(int32_t sample, FileType type, int32_t flags, float volume, float pan);
  static SoundPlayer playSound;

  explicit CockpitOutgoingComm(Cockpit* cockpit);
  ~CockpitOutgoingComm() override = default;

  // Also places the element list.
  void setRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
  void update(float dt) override;
  void draw() override;

  bool isMenuOpen() const { return menuState != 0; }
  const String& getSpeaker() const { return speaker; }
  float getRemaining() const { return remaining; }

 private:
  void readMenuKeys(PoweredControl* control);
  void presentOwnComm(PoweredControl* control, float dt);
  void drawMenu(SpaceObject* player, PoweredControl* control);
  // The text in the font, continuing the green font's pen.
  void put(Font* font, const char* text);
  void put(Font* font, int32_t stringNumber);

  uint32_t menuState = 0;
  Font* green = nullptr;
  Font* red = nullptr;
  Font* blue = nullptr;
  Font* grey = nullptr;
  LanguageSection* section = nullptr;
  const MessageObject* lastMessage = nullptr;
  String speaker{""};
  float remaining = 0.0f;
};
