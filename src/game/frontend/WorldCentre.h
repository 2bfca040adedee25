// WorldCentre: where an object's centre stands in the world. The cockpit's
// views aim at it rather than at the object's origin, which for a large
// model can lie far from what the player sees.
#pragma once

#include "engine/graphics/Vector.h"

class Object;

// The object's centre (its extent's, in its own frame) carried into the world.
Vector worldCentre(const Object* object);
