// Cargo (object type 30): a container the player picks up by targeting it
// and flying close. Every 1.0 to 2.0 seconds (each container draws its own
// period) an uncollected container checks the player's ship: within twice
// the sum of the two radii, and with this container as the ship's target,
// it is collected, and the plaque shows "[" string 293 "] " string 292 and
// the string of the container's message id (section "Spaceflight" of
// "spacefli", which must exist) for 3 seconds. A collected container stays
// collected. Its velocity dies away (drag). Main thread only.
#pragma once

#include <cstdint>

#include "game/flight/SpaceObject.h"

class Cargo : public SpaceObject {
 public:
  static constexpr int32_t kDefaultMessageId = 182;
  static constexpr int32_t kSpeakerString = 293;
  static constexpr int32_t kPickupString = 292;
  static constexpr float kMessageSeconds = 3.0f;
  static constexpr const char* kLanguageFile = "spacefli";
  static constexpr const char* kLanguageSection = "Spaceflight";

  explicit Cargo(int32_t id);
  ~Cargo() override;

  // This object for code 30, else SpaceObject's answer.
  Object* asType(int32_t code) override;
  bool alter(float dt) override;

  void setMessageId(int32_t id) { messageId = id; }
  int32_t getMessageId() const { return messageId; }
  bool isCollected() const { return collected != 0; }
  const Timer& getCheckTimer() const { return checkTimer; }

 private:
  // The pick-up test against the player's ship.
  void checkPickup();

  uint8_t collected = 0;
  int32_t messageId = kDefaultMessageId;
  Timer checkTimer;
};
