/*
 * Reads a rectangle and a set of textured quads from a form, and draws the quads only when the
 * current GL answers the control probe.
 */
#include "game/frontend/CockpitBackground.h"

#include "engine/engine/Iff.h"
#include "engine/graphics/GL.h"
#include "game/frontend/GaugeForm.h"

namespace {

constexpr const char* kLoader = "CockpitBackground::CockpitBackground";

}  // namespace

CockpitBackground::CockpitBackground(Cockpit* owner, Iff& iff) : Gauge(owner) {
  if (!GaugeForm::enter(iff, kLoader)) return;
  // The form is left whether or not both reads succeed.
  if (GaugeForm::readView(iff, kLoader, *this)) GaugeForm::readQuads(iff, kLoader, *this);
  iff.exitForm();
}

void CockpitBackground::draw() {
  GL* gl = GL::current();
  if (gl == nullptr || !gl->control(GL_CONTROL_PROBE, nullptr)) return;
  drawQuads();
}
