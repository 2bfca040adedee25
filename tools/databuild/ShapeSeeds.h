// Seed files for the fuzz targets of materials, appearances and extent
// trees, written by the fuzz seed writer (fuzz/MakeSeeds.cpp) under its
// corpus directory:
//   material/        material files of every kind (BITM with and without
//                    transparency and alpha, SALF, ANIM with each rate chunk)
//   appearance/      appearance files of every form, NAME forms naming the
//                    file set below
//   appearance-files/mesh/  the file set the appearance target searches:
//                    "f_mesh", "f_detail" (hardpoints, a collision tree),
//                    "f_wrapped", "f_empty", "f_alias" (names "f_mesh"),
//                    "f_self" (names itself), "f_ring1" and "f_ring2" (name
//                    each other)
//   extent/          the contents of FORM COLL: trees computed from meshes,
//                    a sphere alone, one split plane
#pragma once

#include <filesystem>

namespace databuild {

void writeShapeSeeds(const std::filesystem::path& corpus);

}  // namespace databuild
