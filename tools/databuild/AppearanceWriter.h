// Building appearance files (file type FT_MESH: "mesh\<name>.iff"): one top
// form that the game's appearance factory reads.
//
//     MESH   FORM MESH { FORM "0012" { NAME, VERT, VTNM, FVRT, FACE, CNTR, RADI } }
//            older versions: "0011" { NAME, VERT, NORM, VTNM, FVRT, FACE, CNTR, RADI },
//            "0010" the same with 24-byte faces, "0009" { NAME, VERT, NORM, FVRT,
//            FACE (24 bytes), CNTR, RADI } (the reader makes the vertex normals),
//            "0008" empty
//     DETA   FORM DETA { [SUPR {floats}], RANG {floats}, [LTAB {int32s}],
//                        FORM MESH { child forms }, [FORM HARD], [FORM COLL],
//                        ["FAR " {r, g, b, int8 size, float threshold}] }
//     STEP   FORM STEP { child forms }
//     ANIM   FORM ANIM { "HZ  " {frames per second} or "SEC " {seconds per frame},
//                        FORM ANIM { child forms } }
//     EMPT   FORM EMPT {}
//     NAME   FORM NAME { NAME {the other file's name} }
//     wrapper FORM "000N" { the one child form }
//
// A mesh's normals are its face normals followed by one normal per vertex
// (the mean of the faces around it); its corners take u, v from the corner's
// place on the unit square (0,0), (1,0), (1,1), (0,1) and round again.
//
// FORM HARD holds one chunk "HPNT" per hardpoint: a 48-byte transform (three
// rows of rotation and translation) and the NUL-terminated name.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "databuild/ExtentTreeWriter.h"
#include "databuild/IffWriter.h"
#include "databuild/MeshGeometry.h"

namespace databuild {

struct HardpointSource {
  std::string name;
  std::array<float, 12> transform = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  // A hardpoint with the identity rotation at a position.
  static HardpointSource at(const std::string& name, Vec3 position);
};

// A detail appearance's dot beyond its far distance.
struct FarDotSource {
  uint8_t red = 255;
  uint8_t green = 255;
  uint8_t blue = 255;
  int8_t size = 2;          // pixels
  float threshold = 0.0f;   // compared with the squared distance
};

struct AppearanceSource {
  enum class Kind { kMesh, kDetail, kStep, kAnim, kEmpty, kName, kWrapper };
  Kind kind = Kind::kEmpty;
  MeshSource mesh;                         // kMesh
  int32_t meshVersion = 12;                // kMesh: "0012", "0011", "0010", "0009" or "0008"
  std::vector<float> superRanges;          // kDetail: SUPR when not empty
  std::vector<int32_t> levels;             // kDetail: LTAB when not empty
  std::optional<FarDotSource> farDot;      // kDetail: "FAR "
  float secondsPerFrame = 0.0f;            // kAnim: "SEC " when above 0, else "HZ  " 
  std::vector<AppearanceSource> children;  // kDetail, kStep, kAnim; kWrapper: the first
  std::vector<float> ranges;               // kDetail: one per child
  float framesPerSecond = 10.0f;           // kAnim
  std::string target;                      // kName: the other file
  int32_t version = 0;                     // kWrapper: "000<version>"
  std::optional<std::vector<HardpointSource>> hardpoints;  // kDetail: FORM HARD
  std::optional<MeshSource> collisionMesh;                 // kDetail: FORM COLL from it

  static AppearanceSource meshOf(MeshSource mesh, int32_t version = 12);
  static AppearanceSource nameOf(const std::string& target);
};

// Appends the appearance's form.
void addAppearance(IffForm& parent, const AppearanceSource& appearance);
void addHardpoints(IffForm& parent, const std::vector<HardpointSource>& hardpoints);
// "mesh\<name>.iff".
std::string appearancePath(const std::string& name);
// The file: the appearance's form alone.
std::vector<uint8_t> appearanceFile(const AppearanceSource& appearance);

}  // namespace databuild
