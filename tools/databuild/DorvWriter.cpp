/*
 * Writes a developer scene either from a DorvSource, form by form, or from an IFF description that
 * is parsed and checked. Both ways end in the bytes of one FORM DORV, and dorvPath() gives the
 * archive path for it. Optional parts are left out entirely when their field is empty or unset.
 */
#include "databuild/DorvWriter.h"

#include "databuild/DataBuildError.h"
#include "databuild/IffDescription.h"
#include "databuild/IffWriter.h"

namespace databuild {

namespace {

// Adds the inner OBJE form that plain objects and lights share, so a plain object ends up as an
// OBJE within an OBJE.
void writeObjectForm(IffForm& outer, const DorvObject& object) {
  IffForm& form = outer.form("OBJE");
  if (object.id != 0) form.chunk("UID ").u32(object.id);
  IffChunk& position = form.chunk("POS ");
  for (float value : object.position) position.f32(value);
  form.chunk("LIST").i32(object.list);
  IffChunk& ypr = form.chunk("YPR ");
  for (float value : object.ypr) ypr.f32(value);
  if (!object.name.empty()) form.chunk("NAME").str(object.name);
  if (!object.appearance.empty()) form.chunk("APPR").str(object.appearance);
}

}  // namespace

std::vector<uint8_t> dorvFile(const DorvSource& source) {
  IffForm scene("DORV");
  if (!source.playerAppearance.empty()) scene.form("PLYR").chunk("APPR").str(source.playerAppearance);
  if (source.ambient) {
    IffChunk& ambient = scene.form("WRLD").chunk("AMBL");
    for (float value : source.ambientColour) ambient.f32(value);
  }
  if (!source.objects.empty()) {
    IffForm& objects = scene.form("OBJS");
    for (const DorvObject& object : source.objects) {
      IffForm& form = objects.form(object.light ? "LGHT" : "OBJE");
      writeObjectForm(form, object);
      if (object.light) {
        IffForm& light = form.form("LGHT");
        light.chunk("TYPE").i32(object.lightKind);
        IffChunk& colour = light.chunk("COLR");
        for (float value : object.colour) colour.f32(value);
      }
    }
  }
  return scene.bytes();
}

std::vector<uint8_t> dorvFileFromText(std::string_view text, const std::string& sourceName) {
  const auto blocks = parseIffDescription(text, sourceName);
  // No block, several blocks or a lone chunk all end as a null pointer here, so one test below
  // rejects them together with a wrong form type.
  const auto* form = blocks.size() == 1 ? dynamic_cast<const IffForm*>(blocks.front().get()) : nullptr;
  if (form == nullptr || form->formType() != "DORV")
    throw DataBuildError(sourceName + ": a developer scene is one FORM DORV");
  return form->bytes();
}

std::string dorvPath(const std::string& name) {
  // ASCII only, as the game's names fold.
  std::string lower = name;
  // "Test7" becomes "mission\test7.mis"; bytes outside A to Z stay unchanged, whatever the locale.
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return "mission\\" + lower + ".mis";
}

}  // namespace databuild
