/*
 * Resizes a textured quad by moving one edge relative to a fixed one.
 */
#include "game/frontend/ArmorBar.h"

namespace ArmorBar {

void stretch(GLVertex* quad, const Edge& edge, float ratio, float length, float textureLength) {
  GLVertex& moved = quad[edge.moved];
  GLVertex& follower = quad[edge.follower];
  const GLVertex& anchor = quad[edge.anchor];
  // Anchor 100, direction -1, ratio 0.25 and length 40 give 90; ratio is not clamped here.
  moved.*edge.axis = anchor.*edge.axis + edge.direction * ratio * length;
  follower.*edge.axis = moved.*edge.axis;
  moved.v = anchor.v + ratio * textureLength;
  follower.v = moved.v;
}

}  // namespace ArmorBar
