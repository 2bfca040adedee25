/*
 * Measures a gauge's full bar once, then scales its height and texture span together, so the
 * texture is cut off rather than squeezed.
 */
#include "game/frontend/FillBar.h"

#include "engine/engine/Iff.h"
#include "engine/graphics/GL.h"
#include "game/frontend/Gauge.h"
#include "game/frontend/GaugeForm.h"

bool FillBar::read(Iff& iff, const char* loader, Gauge& gauge, int32_t barQuad) {
  if (!GaugeForm::enter(iff, loader)) return false;
  const bool read = GaugeForm::readView(iff, loader, gauge) && GaugeForm::readQuads(iff, loader, gauge) &&
                    GaugeForm::requireRoles(iff, loader, gauge, barQuad);
  iff.exitForm();
  if (!read) return false;
  // Quads take four vertices each: barQuad 2 starts at vertex 8.
  const GLVertex* bar = gauge.getVertices() + 4 * barQuad;
  fullHeight = bar[1].y - bar[0].y;
  fullTextureHeight = bar[1].v - bar[0].v;
  return true;
}

void FillBar::show(GLVertex* bar, float level, float maximum) const {
  const float ratio = maximum > 0.0f ? level / maximum : 0.0f;
  // Vertices 0 and 3 are the top edge, 1 the fixed bottom. With bottom 50, fullHeight 40 and level
  // 25 of 100, the top lands at 50 - 10 = 40.
  bar[0].y = bar[3].y = bar[1].y - fullHeight * ratio;
  bar[0].v = bar[3].v = bar[1].v - fullTextureHeight * ratio;
}
