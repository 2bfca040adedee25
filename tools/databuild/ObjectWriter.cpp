/*
 * Turns object and light descriptions into nested IFF forms; addSceneObject and addLight each open
 * an outer form and pass it to addObjectForm for the shared part.
 */
#include "databuild/ObjectWriter.h"

namespace databuild {

void addObjectForm(IffForm& parent, const ObjectSource& object) {
  IffForm& form = parent.form("OBJE");
  if (object.id) form.chunk("UID ").i32(*object.id);
  if (object.position) {
    IffChunk& chunk = form.chunk("POS ");
    for (float value : *object.position) chunk.f32(value);
  }
  if (object.list) form.chunk("LIST").i32(*object.list);
  if (object.orientation) {
    IffChunk& chunk = form.chunk("YPR ");
    for (float value : *object.orientation) chunk.f32(value);
  }
  if (object.name) form.chunk("NAME").str(*object.name);
  if (object.appearance) form.chunk("APPR").str(*object.appearance);
}

void addSceneObject(IffForm& parent, const ObjectSource& object) { addObjectForm(parent.form("OBJE"), object); }

void addLight(IffForm& parent, const LightSource& light) {
  IffForm& form = parent.form("LGHT");
  addObjectForm(form, light.object);
  // A second LGHT form inside the first, placed after the common OBJE form. COLR takes as many
  // floats as the source holds, so the length of the vector sets the length of the chunk.
  IffForm& own = form.form("LGHT");
  own.chunk("TYPE").i32(light.kind);
  IffChunk& color = own.chunk("COLR");
  for (float value : light.color) color.f32(value);
}

}  // namespace databuild
