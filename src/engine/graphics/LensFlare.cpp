/*
 * Carries a light's world position into camera space, gives up if the light is behind the eye or
 * too far off screen, then draws each table entry as one sprite. getVisible applies the switches,
 * render does the geometry, and drawSprite refills the one owned record for every sprite, so each
 * control call must be done with it before the next begins.
 */
#include "engine/graphics/LensFlare.h"

#include "engine/graphics/Camera.h"
#include "engine/graphics/FloatToInt.h"
#include "engine/graphics/Xform.h"

namespace {

constexpr float kSpriteDistance = 10.0f;

}  // namespace

const LensFlare::Sprite LensFlare::kSprites[kSpriteCount] = {
    {2, 0.6f, 40},  {0, 0.51f, 20}, {3, 0.49f, 20},  {0, 0.25f, 60}, {1, -0.05f, 40}, {0, -0.1f, 60},
    {2, -0.23f, 20}, {3, -0.27f, 20}, {0, -0.5f, 80}, {2, -0.625f, 20}, {1, -0.75f, 40}};

bool LensFlare::suppressed = false;
bool LensFlare::enabled = true;

LensFlare::LensFlare(int32_t code, GLSpriteControl* sprite)
    : Appearance(APPEARANCE_LENS_FLARE, nullptr, 1.0f), controlCode(code), record(sprite) {}

LensFlare::~LensFlare() { delete record; }

Appearance* LensFlare::getVisible(Camera*, Object*) {
  if (controlCode == GL_CONTROL_SPRITE && (suppressed || !enabled)) return nullptr;
  return this;
}

void LensFlare::render(Camera* camera, const Xform* world) {
  if (controlCode != GL_CONTROL_SPRITE || record == nullptr) return;
  Vector position, light;
  world->getPosition(position);
  camera->getWorld().inverseTransformPoint(position, light);
  // Projected without culling; a light behind the eye has no place on screen.
  if (!(light.z > 0.0f)) return;
  const float* projection = camera->getProjection();
  const int32_t x = floatToInt(projection[2] * light.x / light.z + float(camera->getCenterX()));
  const int32_t y = floatToInt(projection[3] * light.y / light.z + float(camera->getCenterY()));
  const int32_t width = GL::getScreenWidth(), height = GL::getScreenHeight();
  // The light may sit up to a quarter screen outside: at width 640, x from -159 to 799 still
  // draws.
  if (!(-width / 4 < x && x < width + width / 4 && -height / 4 < y && y < height + height / 4)) return;
  for (const Sprite& sprite : kSprites) drawSprite(sprite.choice, light, sprite.k, sprite.k, camera, record, sprite.half);
}

void LensFlare::drawSprite(int32_t choice, const Vector& light, float kx, float ky, Camera* camera,
                           GLSpriteControl* sprite, int32_t half) {
  // Scaling x and y but not z slides the sprite along the line through the centre: k = -0.5 lands
  // half as far out on the opposite side. Setting the length afterwards changes the depth, not the
  // projected point.
  Vector q(kx * light.x, ky * light.y, light.z);
  if (!q.normalize()) return;
  q *= kSpriteDistance;
  int32_t x = 0, y = 0;
  if (!camera->projectToScreen(q, &x, &y, true, false)) return;
  sprite->x = x;
  sprite->y = y;
  sprite->half = half;
  sprite->color = GL::packRGB(255, 255, 255);
  sprite->choice = choice;
  if (GL* gl = GL::current()) gl->control(GLControlCode(controlCode), sprite);
}
