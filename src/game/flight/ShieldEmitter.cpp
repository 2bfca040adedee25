#include "game/flight/ShieldEmitter.h"

#include "game/flight/CapitalShipComponent.h"
#include "game/flight/FlightObjectType.h"

ShieldEmitter::ShieldEmitter(Iff& iff, Object* parent, const char* fileName)
    : ChildObject(OBJECT_SHIELD_EMITTER, kShieldEmitter, iff, parent, fileName) {}

// The component's watch pointer clears itself when the emitter goes.
ShieldEmitter::~ShieldEmitter() = default;

Object* ShieldEmitter::asType(int32_t code) { return code == OBJECT_SHIELD_EMITTER ? this : ChildObject::asType(code); }
