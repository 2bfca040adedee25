/*
 * Makes a map marker from a world object and draws its label on the screen. The constructor copies
 * the object's transform and kind once; later drawing uses the marker's own place and asks the
 * watched object for its text and radius. drawLabel expects the screen box to be filled
 * beforehand, because the box centre anchors both text and circle. Bullets and missiles take a
 * separate path: three short 3D lines and no text.
 */
#include "game/frontend/NavMapMarker.h"

#include <cmath>

#include "engine/graphics/Camera.h"
#include "engine/graphics/GL.h"
#include "engine/ui/Font.h"
#include "engine/ui/LanguageManager.h"
#include "engine/ui/LanguageSection.h"
#include "game/flight/CActionSphere.h"
#include "game/flight/FlightObjectType.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr const char* kFont = "ansi08";
constexpr const char* kSectionFile = "spacefli";
constexpr const char* kSection = "Spaceflight";
// Bullets and missiles: a cross of three lines this long each way.
constexpr float kCrossHalf = 2.0f;
constexpr int32_t kCircleSegments = 24;

Vector positionOf(const Object* object) {
  Vector position;
  object->getWorld().getPosition(position);
  return position;
}

}  // namespace

bool NavMapMarker::isBulletOrMissile(int32_t kind) { return kind == OBJECT_BULLET || kind == OBJECT_MISSILE; }

// A missing section and a missing text both end as an empty String, so drawLabel can measure and
// print the result without a check.
String NavMapMarker::spaceflightString(int32_t number) {
  LanguageSection* section = LanguageManager::loadSection(kSectionFile, kSection, 0, false, false);
  String* text = section != nullptr ? section->getStr(number) : nullptr;
  return text != nullptr ? String(*text) : String("");
}

String NavMapMarker::displayedId(SpaceObject* object) {
  const int32_t kind = object->getObjectType();
  return kind == OBJECT_SHIP || kind == OBJECT_CAPITAL_SHIP ? object->getSecondaryDisplayedVDUId()
                                                            : object->getPrimaryDisplayedVDUId();
}

NavMapMarker::NavMapMarker(Object* object) : SpaceObject(OBJECT_SPACE, nullptr), watched(object) {
  // The map's selection watches its marker, which a rebuild deletes.
  setWatched(true);
  if (object != nullptr) {
    object->setWatched(true);
    // positionOf reads the world transform, so the copied local transform has to be carried over
    // before the marker's place is used.
    localTransform() = object->getWorld();
    updateWorldTransform();
    kind = object->getObjectType();
  }
}

NavMapMarker::~NavMapMarker() = default;

void NavMapMarker::drawLabel(NavMapColour colour, Camera* camera, float scale) {
  Object* object = getObject();
  if (object == nullptr || !box.visible) return;
  const int32_t x = (box.x0 + box.x1) / 2;
  const int32_t y = (box.y0 + box.y1) / 2;
  GL* gl = GL::current();
  if (isBulletOrMissile(kind)) {
    if (gl == nullptr) return;
    const Vector at = positionOf(this);
    const Vector ends[3][2] = {
        {at + Vector(-kCrossHalf, 0, 0), at + Vector(kCrossHalf, 0, 0)},
        {at + Vector(0, -kCrossHalf, 0), at + Vector(0, kCrossHalf, 0)},
        {at + Vector(0, 0, -kCrossHalf), at + Vector(0, 0, kCrossHalf)},
    };
    GL::Pass3d pass(*gl, false, 0, 0, GL::getScreenWidth() - 1, GL::getScreenHeight() - 1);
    for (const auto& line : ends)
      gl->drawLine3d(&line[0], &line[1], GL::packRGB(labelColour.r, labelColour.g, labelColour.b));
    return;
  }
  Font* font = LanguageManager::getFont(kFont, colour.r, colour.g, colour.b);
  if (font == nullptr) return;
  String text("");
  auto* space = static_cast<SpaceObject*>(object);
  if (kind == OBJECT_ACTION_SPHERE && range) {
    text = spaceflightString(static_cast<CActionSphere*>(object)->nameString);
  } else {
    text = displayedId(space);
  }
  const int32_t width = font->pixelWidth(text);
  font->putStrAt(text, x - width / 2, box.y1 + 2);
  // range must be set on action spheres alone, since the cast below is unchecked.
  if (range && gl != nullptr && camera != nullptr) {
    // The sphere's circle, its radius scaled as the map is.
    const float radius = static_cast<CActionSphere*>(object)->radius * scale;
    int32_t ex = 0, ey = 0;
    // The edge point lies one scaled radius along the camera's own x axis, so the radius is seen
    // side on whichever way the camera is turned.
    Vector edge = positionOf(this);
    Vector side;
    camera->getWorld().rotateVector(Vector(radius, 0, 0), side);
    edge += side;
    if (!camera->projectToScreen(edge, &ex, &ey, false, true)) return;
    // With the edge 30 pixels across and 40 down from the centre the radius is 50.
    const float screenRadius = std::sqrt(float((ex - x) * (ex - x) + (ey - y) * (ey - y)));
    const uint16_t grey = GL::packRGB(128, 128, 128);
    for (int32_t i = 0; i < kCircleSegments; ++i) {
      // Chords of 15 degrees: chord i ends at the angle where chord i + 1 starts, so the ring
      // closes.
      const float a0 = 2.0f * kPi * float(i) / kCircleSegments;
      const float a1 = 2.0f * kPi * float(i + 1) / kCircleSegments;
      gl->drawLine(x + int32_t(screenRadius * std::cos(a0)), y + int32_t(screenRadius * std::sin(a0)),
                   x + int32_t(screenRadius * std::cos(a1)), y + int32_t(screenRadius * std::sin(a1)), grey);
    }
  }
}
