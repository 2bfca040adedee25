// ShieldEmitter: the shield generator of a capital-ship component (type 17,
// kind 6), read from the FORM EMIT inside the component's form. While it
// lives the component counts as shielded. Main thread only.
#pragma once

#include <cstdint>

#include "game/flight/ChildObject.h"

class CapitalShipComponent;

class ShieldEmitter : public ChildObject {
 public:
  ShieldEmitter(Iff& iff, Object* parent, const char* fileName);
  ~ShieldEmitter() override;

  // This object for 17, else ChildObject's answer.
  Object* asType(int32_t code) override;

  CapitalShipComponent* getComponent() const { return component; }
  void setComponent(CapitalShipComponent* owner) { component = owner; }

 private:
  CapitalShipComponent* component = nullptr;
};
