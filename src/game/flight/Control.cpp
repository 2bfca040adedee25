/*
 * Forwards the control hooks of scene objects to Control's virtual methods, so the scene code
 * needs no knowledge of the class.
 */
#include "game/flight/Control.h"

#include "engine/graphics/Object.h"

namespace {

void destroyControl(Control* control) { delete control; }
void setControlOwner(Control* control, Object* owner) { control->SetOwner(owner); }
void controlThink(Control* control, float value) { control->think(value); }
void saveControl(Control* control, Iff& iff) { control->save(iff); }

constexpr Object::ControlHooks kObjectHooks{destroyControl, setControlOwner, controlThink, saveControl};

}  // namespace

Control::Control(Object* initialOwner) : owner(initialOwner) {
  // Runs for every control, passing the same constant table each time.
  Object::setControlHooks(&kObjectHooks);
}
