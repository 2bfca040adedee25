/*
 * Builds the demo's appearances in memory and writes each into the archive under its own name.
 * demoAppearances is the single list: demoAppearanceNames and addDemoAppearances both walk it, so
 * the names and the files stay in step and in the same order. The meshes carry material ids only;
 * the materials themselves are not added to the archive here.
 */
#include "databuild/DemoAppearances.h"

#include "databuild/DemoMaterials.h"
#include "databuild/MaterialWriter.h"

namespace databuild {

namespace {

// Sets only the kind and the children. What a kind needs besides, such as ranges, frame rate or
// version, the caller fills in afterwards.
AppearanceSource composite(AppearanceSource::Kind kind, std::vector<AppearanceSource> children) {
  AppearanceSource source;
  source.kind = kind;
  source.children = std::move(children);
  return source;
}

}  // namespace

std::vector<DemoAppearance> demoAppearances() {
  const uint32_t crate = demoMaterialId(DemoMaterialKind::kOpaque, 64);
  const uint32_t grey = colorMaterialId(150, 150, 160);
  const uint32_t red = colorMaterialId(220, 40, 40);

  const MeshSource hull = pyramidMesh("fighter_hull", 8.0f, 12.0f, demoMaterialId(DemoMaterialKind::kOpaque, 128));
  AppearanceSource fighter = composite(AppearanceSource::Kind::kDetail,
                                       {AppearanceSource::meshOf(hull),
                                        AppearanceSource::meshOf(boxMesh("fighter_far", {4, 6, 4}, grey))});
  // One range for each child, in the same order: 0 goes with the hull and 200 with "fighter_far".
  // A further mesh needs a further range.
  fighter.ranges = {0.0f, 200.0f};
  // The guns mirror each other at x -3 and 3; the engine sits on the centre line at y -6.
  fighter.hardpoints = std::vector<HardpointSource>{HardpointSource::at("gun_left", {-3, 0, 2}),
                                                    HardpointSource::at("gun_right", {3, 0, 2}),
                                                    HardpointSource::at("engine", {0, -6, 0})};
  fighter.collisionMesh = hull;

  AppearanceSource spinner =
      composite(AppearanceSource::Kind::kAnim, {AppearanceSource::meshOf(boxMesh("spin_a", {2, 1, 1}, red)),
                                                AppearanceSource::meshOf(boxMesh("spin_b", {1, 2, 1}, red))});
  // Two frames at 4 a second make a cycle of half a second.
  spinner.framesPerSecond = 4.0f;

  AppearanceSource wrapped =
      composite(AppearanceSource::Kind::kWrapper, {AppearanceSource::meshOf(boxMesh("wrapped", {1, 1, 1}, crate))});
  wrapped.version = 1;

  // "alias" holds only the name "fighter", so renaming that entry means changing the alias too.
  return {
      {"cube", AppearanceSource::meshOf(boxMesh("cube", {1, 1, 1}, crate))},
      {"prism", AppearanceSource::meshOf(lPrismMesh("prism", 2.0f, grey))},
      {"fighter", fighter},
      {"beacon", composite(AppearanceSource::Kind::kStep,
                           {AppearanceSource::meshOf(boxMesh("beacon_1", {1, 1, 1}, red)),
                            AppearanceSource::meshOf(boxMesh("beacon_2", {2, 2, 2}, red)),
                            AppearanceSource::meshOf(boxMesh("beacon_3", {3, 3, 3}, red))})},
      {"spinner", spinner},
      {"nothing", AppearanceSource{}},
      {"alias", AppearanceSource::nameOf("fighter")},
      {"wrapped", wrapped},
      {"adecoy", AppearanceSource::meshOf(pyramidMesh("adecoy", 1.0f, 1.0f, colorMaterialId(255, 255, 200)))},
      {"cdecoy", AppearanceSource::meshOf(boxMesh("cdecoy", {0.5f, 0.5f, 0.5f}, colorMaterialId(200, 255, 255)))},
  };
}

// Builds the whole list, geometry included, and keeps just the names.
std::vector<std::string> demoAppearanceNames() {
  std::vector<std::string> names;
  for (const DemoAppearance& appearance : demoAppearances()) names.push_back(appearance.name);
  return names;
}

void addDemoAppearances(TreWriter& archive) {
  for (const DemoAppearance& appearance : demoAppearances())
    archive.add(appearancePath(appearance.name), appearanceFile(appearance.source));
}

}  // namespace databuild
