// CBriefingObject: one actor of a briefing, a scene object (type 4) with a
// script of its own. The briefing screen steps it 32 times a second; each
// step it executes one BRIEF_ command of its script (fly, face, attach,
// show a marker or a shape, type its name, start a voice-over or a bitmap
// animation, move the briefing camera, wait, explode, end the briefing).
//
// Rules callers live by:
// - The mission's loader creates, names and initialises an actor, gives its
//   program a function and hands it to BriefingSystem::addObject; from then
//   on the briefing owns it (an attached actor belongs to its parent).
// - Script values are untrusted: a command that needs another actor that
//   does not exist, a shape kind outside 9 to 65 or without a shape, an
//   unknown command word and a fly-to of no time are handled here without a
//   null access (fatal reports naming the actor, or at once for times).
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/graphics/Object.h"
#include "engine/graphics/Vector.h"
#include "game/mission/CCodeBlock.h"
#include "platform/win95/Clock.h"

class Camera;
class CProgram;

class CBriefingObject : public Object {
 public:
  static constexpr int32_t kType = 4;
  static constexpr float kDefaultSize = 10.0f;
  static constexpr int32_t kInitialKind = 2;
  // Kinds: marker squares of the two materials; above kLastMarkerKind a shape.
  static constexpr int32_t kKindMarker = 1;
  static constexpr int32_t kKindExplosionMarker = 5;
  static constexpr int32_t kKindNoShape = 8;
  static constexpr int32_t kLastShapeKind = 65;
  static constexpr uint32_t kMarkerMaterial = 2003;
  static constexpr uint32_t kExplosionMaterial = 2004;
  // pi/32: a fly-to turns at most this per step (180 degrees a second).
  static constexpr float kTurnLimit = 0.09817477f;
  static constexpr float kTypewriterPeriod = 0.333f;
  static constexpr int32_t kLabelBuffer = 100;
  static constexpr int32_t kLabelDrop = 10;
  static constexpr float kExplosionGrowth = 1.0f;

  CBriefingObject();
  ~CBriefingObject() override;

  Object* asType(int32_t code) override;
  bool isType(int32_t code) override;
  void setName(const char* text) override;
  bool alter(float dt) override;

  // The loader's initialisation: kind, home position, colour.
  void init(int32_t kind, const Vector& position, uint32_t colour);
  // Executes one command word (null: the script has ended); true when it
  // completed.
  bool update(const CommandWord* word, float dt);
  // The marker and the label (only while visible).
  void draw(Camera* camera);
  // Home position, initial look and the script from its start.
  void restart();
  void clearState();
  void setSize(float newSize);
  // The position the briefing's restart puts the actor back to.
  void setHomePosition(const Vector& position) { home = position; }

  CProgram* getProgram() const { return program; }
  uint32_t getNameCrc() const { return nameCrc; }
  int32_t getNameLength() const { return nameLength; }
  int32_t getKind() const { return kind; }
  bool isVisible() const { return visible != 0; }
  bool isCameraTarget() const { return cameraTarget != 0; }
  // The last command completed (the next step starts a new one).
  bool isReady() const { return ready != 0; }
  bool isLabelOn() const { return labelOn != 0; }
  int32_t getLabelShown() const { return labelShown; }
  int32_t getLabelPosition() const { return labelPosition; }
  uint32_t getColour() const { return colour; }
  float getSize() const { return size; }
  const Vector& getHomePosition() const { return home; }
  const Vector& getVelocity() const { return velocity; }
  const Vector* getMarkerPoints() const { return marker; }
  // The display's 16-bit pixel of a colour, without clamping.
  static uint32_t packColour(int32_t red, int32_t green, int32_t blue);
  // What the label draws: as many characters as shown, at most 99.
  int32_t labelText(char* out, int32_t room) const;

 private:
  int32_t operand(const CommandWord* word, int32_t index);
  // The actor a script value names; a fatal report naming both when none.
  CBriefingObject* requireActor(const CommandWord* word, int32_t index, const char* command);
  bool displayName(int32_t mode);
  bool wait(float seconds, float dt);
  bool flyTo(const Vector& point, float seconds, float dt);
  void turnToward(const Vector& point);
  bool explode();
  void setAppearanceKind(int32_t newKind);
  void attachTo(CBriefingObject* target, const Vector& offset);
  void detachFromParent();
  Vector worldPosition() const;

  int32_t initialKind = kInitialKind;
  Vector home;
  uint32_t initialColour;
  uint32_t nameCrc = 0;
  int32_t nameLength = 0;
  uint8_t labelOn = 0;
  int32_t labelShown = 0;
  int32_t labelColour[3] = {};
  int32_t labelPosition = 0;
  int32_t kind = kInitialKind;
  Vector velocity;
  float size = kDefaultSize;
  uint8_t visible = 0;
  uint32_t colour;
  CProgram* program;
  const CommandWord* currentCommand = nullptr;
  uint8_t ready = 1;
  int32_t commandState = 0;
  Timer timer;
  uint8_t cameraTarget = 0;
  Vector marker[8];
};
