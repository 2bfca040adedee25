/*
 * Builds small material, appearance, mesh and extent files and writes them into the corpus, one
 * subdirectory per reader. The helpers at the top assemble AppearanceSource trees from a unit
 * cube, a named reference, a composite or a wrapper; writeShapeSeeds serialises these with the
 * writer functions and stores the bytes through put. Appearances under "appearance" refer by name
 * to files under "appearance-files/mesh", so the two groups have to change together. The extent
 * seeds are bare collision contents rather than whole forms.
 */
#include "databuild/ShapeSeeds.h"

#include <string>
#include <vector>

#include "databuild/AppearanceWriter.h"
#include "databuild/DemoMaterials.h"
#include "databuild/ExtentTreeWriter.h"
#include "databuild/FileBytes.h"
#include "databuild/MaterialWriter.h"

namespace databuild {

namespace {

namespace fs = std::filesystem;

// Creates missing parent directories first, so callers need no setup and the seeds can be written
// in any order. create_directories does nothing for a directory that exists and throws if it
// cannot make one.
void put(const fs::path& path, const std::vector<uint8_t>& bytes) {
  fs::create_directories(path.parent_path());
  writeFileBytes(path.string(), bytes);
}

AppearanceSource cube(const std::string& name) {
  return AppearanceSource::meshOf(boxMesh(name, {1, 1, 1}, 0x7f808080u));
}

// Two levels with one range each, starting at 0 and 50. The near level is an inline cube, the
// other a reference to "f_mesh", so reading it fully also needs the file set. The hardpoint and
// the collision mesh bring in the optional parts.
AppearanceSource detail() {
  AppearanceSource source;
  source.kind = AppearanceSource::Kind::kDetail;
  source.children = {cube("near"), AppearanceSource::nameOf("f_mesh")};
  source.ranges = {0.0f, 50.0f};
  source.hardpoints = std::vector<HardpointSource>{HardpointSource::at("gun", {1, 0, 0})};
  source.collisionMesh = lPrismMesh("hull", 1.0f, 0);
  return source;
}

// Sets just the kind and the children; ranges, frame time and the like keep their defaults until
// the caller fills them in, as "levels" and "anim" do below.
AppearanceSource composite(AppearanceSource::Kind kind, std::vector<AppearanceSource> children) {
  AppearanceSource source;
  source.kind = kind;
  source.children = std::move(children);
  return source;
}

AppearanceSource wrapper(AppearanceSource inner) {
  AppearanceSource source;
  source.kind = AppearanceSource::Kind::kWrapper;
  source.version = 3;
  source.children = {std::move(inner)};
  return source;
}

// The contents of a FORM COLL, without its header.
std::vector<uint8_t> collContents(const CollisionSource& collision) {
  IffForm scratch("TEMP");
  addCollision(scratch, collision);
  const std::vector<uint8_t> form = scratch.child(0).bytes();
  // Drops the 12-byte IFF header: the "FORM" tag, the 32-bit length and the form type, 4 bytes
  // each.
  return std::vector<uint8_t>(form.begin() + 12, form.end());
}

}  // namespace

void writeShapeSeeds(const fs::path& corpus) {
  const fs::path materials = corpus / "material";
  put(materials / "opaque", bitmapMaterialFile(demoPicture(DemoMaterialKind::kOpaque, 8)));
  put(materials / "colour0", bitmapMaterialFile(demoPicture(DemoMaterialKind::kColor0Transparent, 4)));
  put(materials / "alpha", bitmapMaterialFile(demoPicture(DemoMaterialKind::kUniformAlpha, 2)));
  put(materials / "alphamap", bitmapMaterialFile(demoPicture(DemoMaterialKind::kAlphaMap, 4)));
  put(materials / "glow", alphaMaterialFile(demoGlow(4)));
  AnimatedMaterialSource animation;
  // One source serves three files: the frames stay the same while rate and value change between
  // writes, so the order of these statements matters. The first file is written with the default
  // rate.
  animation.frames = {1, 2, 3};
  put(materials / "anim", animatedMaterialFile(animation));
  animation.rate = AnimatedMaterialSource::Rate::kSecondsPerFrame;
  animation.value = 0.25f;
  put(materials / "anim_hz", animatedMaterialFile(animation));
  animation.rate = AnimatedMaterialSource::Rate::kFramesPerSecond;
  animation.value = 8.0f;
  put(materials / "anim_sec", animatedMaterialFile(animation));

  const fs::path files = corpus / "appearance-files" / "mesh";
  put(files / "f_mesh.iff", appearanceFile(cube("f_mesh")));
  put(files / "f_detail.iff", appearanceFile(detail()));
  put(files / "f_wrapped.iff", appearanceFile(wrapper(cube("inner"))));
  // A default AppearanceSource, with no kind or children set.
  put(files / "f_empty.iff", appearanceFile(AppearanceSource{}));
  put(files / "f_alias.iff", appearanceFile(AppearanceSource::nameOf("f_mesh")));
  // References that do not end: "f_self" leads back to itself, "f_ring1" to "f_ring2" and back. A
  // reader that follows names needs a limit or a cycle check to finish with these.
  put(files / "f_self.iff", appearanceFile(AppearanceSource::nameOf("f_self")));
  put(files / "f_ring1.iff", appearanceFile(AppearanceSource::nameOf("f_ring2")));
  put(files / "f_ring2.iff", appearanceFile(AppearanceSource::nameOf("f_ring1")));

  const fs::path appearances = corpus / "appearance";
  put(appearances / "mesh", appearanceFile(cube("mesh")));
  put(appearances / "detail", appearanceFile(detail()));
  // Mixes three kinds of child: an inline cube, a name that takes two hops ("f_alias", then
  // "f_mesh") and an empty appearance.
  put(appearances / "step", appearanceFile(composite(AppearanceSource::Kind::kStep,
                                                     {cube("a"), AppearanceSource::nameOf("f_alias"), AppearanceSource{}})));
  put(appearances / "anim",
      appearanceFile(composite(AppearanceSource::Kind::kAnim, {cube("a"), AppearanceSource::nameOf("f_detail")})));
  // Two wrappers deep: this one holds the name "f_wrapped", and that file is itself a wrapper
  // around a cube.
  put(appearances / "wrapped", appearanceFile(wrapper(AppearanceSource::nameOf("f_wrapped"))));
  put(appearances / "self", appearanceFile(AppearanceSource::nameOf("f_self")));
  put(appearances / "ring", appearanceFile(AppearanceSource::nameOf("f_ring1")));
  put(appearances / "empty", appearanceFile(AppearanceSource::nameOf("f_empty")));

  // Meshes of every version and the composites of the demo scene, drawn
  // by the mesh target (colour materials only: no files to find).
  const fs::path meshes = corpus / "mesh";
  const uint32_t grey = colorMaterialId(128, 128, 140);
  // The version goes into the file name, giving box12 down to box8 for the same mesh.
  for (const int32_t version : {12, 11, 10, 9, 8})
    put(meshes / ("box" + std::to_string(version)),
        appearanceFile(AppearanceSource::meshOf(boxMesh("box", {1, 2, 3}, grey), version)));
  put(meshes / "asteroid", appearanceFile(AppearanceSource::meshOf(asteroidMesh("rock", 2.0f, 3, grey), 11)));
  put(meshes / "bubble", appearanceFile(AppearanceSource::meshOf(bubbleMesh("bubble", 3.0f, 6, 4, grey))));
  AppearanceSource levels = composite(AppearanceSource::Kind::kDetail,
                                      {AppearanceSource::meshOf(hullMesh("hull", 3, grey, grey)), cube("far")});
  // The three lists run parallel to the children, so each needs two entries: the hull takes 0, 0
  // and 1, the cube 40, 80 and 2.
  levels.ranges = {0.0f, 40.0f};
  levels.superRanges = {0.0f, 80.0f};
  levels.levels = {1, 2};
  FarDotSource dot;
  dot.threshold = 200.0f * 200.0f;
  levels.farDot = dot;
  put(meshes / "levels", appearanceFile(levels));
  AppearanceSource anim = composite(AppearanceSource::Kind::kAnim, {cube("a"), cube("b")});
  anim.secondsPerFrame = 0.05f;
  put(meshes / "anim", appearanceFile(anim));
  put(meshes / "step", appearanceFile(composite(AppearanceSource::Kind::kStep, {cube("a"), cube("b")})));

  const fs::path extents = corpus / "extent";
  put(extents / "box", collContents(collisionFromMesh(boxMesh("box", {1, 2, 3}, 0))));
  put(extents / "prism", collContents(collisionFromMesh(lPrismMesh("prism", 2.0f, 0))));
  put(extents / "pyramid", collContents(collisionFromMesh(pyramidMesh("pyramid", 2.0f, 3.0f, 0))));
  // Only centre and radius are set; root keeps its default, so no tree is given for this one.
  CollisionSource sphere;
  sphere.center = Vec3{1, 2, 3};
  sphere.radius = 10.0f;
  put(extents / "sphere", collContents(sphere));
  CollisionSource plane;
  plane.center = Vec3{0, 0, 0};
  plane.radius = 5.0f;
  // A tree of one split, with normal (0, 0, 1) and distance 0, and two leaves: an empty one and a
  // solid one carrying 7.
  plane.root = ExtentNodeSource::split({0, 0, 1}, 0.0f, ExtentNodeSource::leaf(ExtentNodeSource::kEmpty),
                                       ExtentNodeSource::leaf(ExtentNodeSource::kSolid, 7));
  put(extents / "plane", collContents(plane));
}

}  // namespace databuild
