// ArmorBar: the armour bars of the damage and target displays. A bar is one
// quad whose anchored edge stays put while its far edge (two corners) moves
// along x or y to the armour's share of the bar's full length; the texture's
// v follows by the same share of its full length. Which corners move, and
// which way, depends on how the file lays the quad out: each display names
// that per bar in an Edge.
#pragma once

#include <cstdint>

#include "engine/graphics/GL.h"

namespace ArmorBar {

struct Edge {
  int32_t moved;             // the corner placed from the anchor
  int32_t follower;          // the corner that takes the moved one's place
  int32_t anchor;            // the corner of the edge that stays
  float GLVertex::*axis;     // &GLVertex::x or &GLVertex::y
  float direction;           // +1 or -1 along the axis
};

// Places the bar's far edge at ratio of length (texture: of textureLength).
void stretch(GLVertex* quad, const Edge& edge, float ratio, float length, float textureLength);

}  // namespace ArmorBar
