/*
 * Turns lists of plain structs into the bytes of the two viewer files and writes small samples of
 * both as fuzz seeds. Each builder grows one IffForm tree in input order and serialises it at the
 * end; numbers and names go in unchecked.
 */
#include "databuild/ViewerWriter.h"

#include "databuild/FileBytes.h"
#include "databuild/IffWriter.h"

namespace databuild {

std::vector<uint8_t> viewObjectsFile(const std::vector<ViewerObjectSource>& objects) {
  IffForm root("LIST");
  for (const ViewerObjectSource& object : objects) {
    IffForm& form = root.form("OBJ ");
    form.chunk("DATA").i32(object.number).str(object.appearance);
    // An object without children gets no CHLD form at all, not an empty one; "raider" in the seeds
    // takes this path.
    if (object.children.empty()) continue;
    IffForm& children = form.form("CHLD");
    for (const ViewerChildSource& child : object.children)
      children.chunk("DATA").str(child.appearance).str(child.hardpoint);
  }
  return root.bytes();
}

std::vector<uint8_t> viewerFile(const std::vector<ViewerEntrySource>& entries) {
  IffForm root("LIST");
  for (const ViewerEntrySource& entry : entries) {
    IffForm& form = root.form("OBJ ");
    form.chunk("DATA").i32(entry.number).i32(entry.nameText);
    // Unlike CHLD, STAT and WEAP are added even when their lists are empty, as for seed entry 3.
    IffChunk& stats = form.chunk("STAT");
    for (int32_t text : entry.statTexts) stats.i32(text);
    IffChunk& weapons = form.chunk("WEAP");
    for (int32_t value : entry.weapons) weapons.i32(value);
  }
  return root.bytes();
}

void writeViewerSeeds(const std::filesystem::path& corpus) {
  std::filesystem::create_directories(corpus / "viewobj");
  std::filesystem::create_directories(corpus / "viewer");
  const std::vector<ViewerObjectSource> objects = {
      {1, "fighter1", {{"enginepod", "pod_left"}, {"enginepod", "pod_right"}}},
      {2, "raider", {}},
      {3, "lancer", {{"lancerarm", "arm1"}, {"lancerarm", "nowhere"}}}};
  writeFileBytes((corpus / "viewobj" / "three.iff").string(), viewObjectsFile(objects));
  // An empty list still yields a root LIST form, just without OBJ forms.
  writeFileBytes((corpus / "viewobj" / "empty.iff").string(), viewObjectsFile({}));
  writeFileBytes((corpus / "viewer" / "two.iff").string(),
                 viewerFile({{1, 0, {1, 2, 3}, {4, 5}}, {3, 4, {}, {}}}));
  writeFileBytes((corpus / "viewer" / "empty.iff").string(), viewerFile({}));
}

}  // namespace databuild
