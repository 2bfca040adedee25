// The fuzz seeds of the ship readers (fuzz/MakeSeeds.cpp): corpora "ship"
// (the demo ship files: FORM SHIP with its system forms), "ship_table" (the
// ship table, one short and one out of order), "hardpoints" (FORM HARD) and
// "cone" (CONE files), and beside them the directory "ship-files" with the
// appearances, cones and ship files the ship corpus names.
#pragma once

#include <filesystem>

namespace databuild {

void writeShipSeeds(const std::filesystem::path& corpus);

}  // namespace databuild
