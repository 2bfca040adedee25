// The display elements: records counted per chunk, the scaling of each
// element kind to the gauge (with 64-bit intermediates), the registries and
// their overflow, drawing of lines, circles, triangles, bitmaps and texts,
// and the VARI displays over the player ship's variables.
#include "game/frontend/PrimElemList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "PrimElemFixture.h"
#include "engine/engine/Options.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/Material.h"
#include "engine/ui/Font.h"
#include "game/flight/Engines.h"
#include "game/flight/GunSystem.h"
#include "host/Platform.h"
#include "host/headless/HeadlessPlatform.h"

namespace {

// A zero-padded name field as an IFF description directive.
std::string nameField(const std::string& name, size_t size) {
  // Two digits per byte, high half first: "dial" in 8 bytes gives hex 6469616c00000000. A name as
  // long as the field fills it and leaves no terminating zero, and a longer one is cut.
  static const char* const kDigits = "0123456789abcdef";
  std::string text = "hex ";
  for (size_t i = 0; i < size; ++i) {
    const auto byte = uint8_t(i < name.size() ? name[i] : 0);
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
  }
  return text;
}

// The identity scale for the 200 x 100 gauge of elementList().
const std::string kIdentity = "CHUNK SCAL { i32 1 200 1 100 1 100 }\n";

// Builds a full record of twelve words: the four named ones, then rest from word 4 on, filled up
// with zeros to eight. More than eight values are not cut and would spill into a second record.
std::string vari(int32_t display, int32_t variable, int32_t minimum, int32_t maximum,
                 std::initializer_list<int32_t> rest) {
  std::string text = "CHUNK VARI { i32 " + std::to_string(display) + " " + std::to_string(variable) + " " +
                     std::to_string(minimum) + " " + std::to_string(maximum);
  int32_t count = 0;
  for (int32_t value : rest) {
    text += " " + std::to_string(value);
    ++count;
  }
  for (; count < 8; ++count) text += " 0";
  return text + " }\n";
}

class PrimElemListTest : public PrimElemFixture {};

TEST_F(PrimElemListTest, ChunksHoldWholeRecordsOnly) {
  struct Case {
    const char* chunk;
    int32_t type;
    int32_t elements;
  };
  const Case cases[] = {
      {"CHUNK LINE { i32 1 2 3 4 5 6 7 8 }", PE_LINE, 2},  // 32 bytes
      {"CHUNK LINE { i32 1 2 3 4 5 }", PE_LINE, 1},        // 20: the last 4 ignored
      {"CHUNK LINE { i32 1 2 3 }", PE_LINE, 0},
      {"CHUNK CIRC { i32 1 2 3 4 5 6 }", PE_CIRC, 2},
      {"CHUNK TEXT { i32 1 2 3 }", PE_TEXT, 3},
      {"CHUNK COLR { i32 1 2 3 4 }", PE_COLR, 1},
      {"CHUNK FLAG { i32 0 1 }", PE_FLAG, 2},
      {"CHUNK TCUR { i32 1 2 3 4 5 6 }", PE_TCUR, 3},
      {"CHUNK BFID { i32 1 2 3 }", PE_BFID, 1},
  };
  for (const Case& c : cases) {
    // Left unprepared, so the records still hold the words of the file and can be compared
    // directly.
    PrimElemList* list = elementList(kIdentity + c.chunk, false);
    // The one extra element is the SCAL in front.
    ASSERT_EQ(list->getElementCount(), 1 + c.elements) << c.chunk;
    for (const PrimElem* element = list->getFirst()->next; element != nullptr; element = element->next)
      EXPECT_EQ(element->type, c.type) << c.chunk;
  }
  // The second LINE record of 32 bytes is the second half.
  PrimElemList* two = elementList(kIdentity + "CHUNK LINE { i32 1 2 3 4 5 6 7 8 }", false);
  EXPECT_EQ(words(elementAt(*two, 2), 4), (std::vector<int32_t>{5, 6, 7, 8}));
}

// The form named LINE holds a valid LINE chunk. It must be passed over whole, leaving just SCAL
// and TCUR as elements.
TEST_F(PrimElemListTest, UnknownChunksAndFormsAreSkipped) {
  PrimElemList* list = elementList(kIdentity + "CHUNK XXXX { i32 1 }\nFORM LINE { CHUNK LINE { i32 1 2 3 4 } }\n" +
                                   "CHUNK TCUR { i32 1 2 }");
  ASSERT_EQ(list->getElementCount(), 2);
  EXPECT_EQ(elementAt(*list, 1)->type, PE_TCUR);
}

// A coordinate becomes value x multiplier x gauge size / divider, with the SCAL words in the order
// x multiplier, x divider, y multiplier, y divider, radius multiplier, radius divider. TCUR 50
// with 1 and 100 on a width of 200 gives 100. The radius counts against 100 here: 10 x 3 x 100 /
// 50 = 60.
TEST_F(PrimElemListTest, ScalesEachKindToTheGauge) {
  struct Case {
    const char* scale;
    const char* element;
    std::vector<int32_t> expected;
  };
  // A gauge of 200 x 100 pixels.
  const Case cases[] = {
      {"1 100 1 100 1 100", "CHUNK TCUR { i32 50 50 }", {100, 50}},
      {"1 100 1 100 1 100", "CHUNK CIRC { i32 50 50 10 }", {100, 50, 10}},
      // CIRC's y takes the x divider.
      {"1 200 1 100 1 100", "CHUNK CIRC { i32 50 50 10 }", {50, 25, 10}},
      // TCUR's y takes the y multiplier, LINE's the x multiplier.
      {"2 100 3 100 1 100", "CHUNK TCUR { i32 10 10 }", {40, 30}},
      {"2 100 3 100 1 100", "CHUNK LINE { i32 10 10 20 20 }", {40, 20, 80, 40}},
      // The radius takes its own pair.
      {"1 100 1 100 3 50", "CHUNK CIRC { i32 0 0 10 }", {0, 0, 60}},
      // Truncation toward zero.
      {"1 300 1 300 1 300", "CHUNK TCUR { i32 -4 4 }", {-2, 1}},
      // 64-bit intermediates: 5000 x 100000 x 200 does not fit 32 bits.
      {"100000 1000 1 100 1 100", "CHUNK TCUR { i32 5000 1 }", {100000000, 1}},
      {"1 200 1 100 1 100", "CHUNK TRI_ { i32 0 0 10 20 30 40 50 60 }", {0, 0, 10, 20, 30, 40, 50, 60}},
  };
  for (const Case& c : cases) {
    // COLR and SCAL take places 0 and 1, so the element under test is number 2. COLR may stand
    // before SCAL because it has nothing to scale.
    PrimElemList* list = elementList(std::string("CHUNK COLR { i32 0 0 0 }\nCHUNK SCAL { i32 ") + c.scale + " }\n" +
                                     c.element);
    EXPECT_EQ(words(elementAt(*list, 2), int32_t(c.expected.size())), c.expected) << c.scale << " " << c.element;
  }
  // Results at the ends of the 32-bit range must stay there and not wrap to the other sign.
  EXPECT_EQ(PrimElemList::scale(INT32_MAX, 2, 2, 1), INT32_MAX);
  EXPECT_EQ(PrimElemList::scale(INT32_MIN, 2, 2, 1), INT32_MIN);
}

// Words 4 to 9 hold three corners and are scaled, while words 10 and 11 keep 7 and 8. The y values
// double because they take the y divider of 50; with the x divider of 100 they would stay at 2, 4
// and 6.
TEST_F(PrimElemListTest, VariablesPlaceTheirCorners) {
  // x: x 200 / 100, y: y 100 / 50.
  PrimElemList* list = elementList("CHUNK SCAL { i32 1 100 1 50 1 100 }\n" +
                                   vari(PE_DISPLAY_BAR, 0, 0, 10, {1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_EQ(words(elementAt(*list, 1), 12), (std::vector<int32_t>{0, 0, 0, 10, 2, 4, 6, 8, 10, 12, 7, 8}));
}

// Preparing packs each colour as 5-6-5 by dropping the low bits of the channels: 255 becomes 31 in
// red or 63 in green, and (8, 4, 8) becomes 1, 1, 1.
TEST_F(PrimElemListTest, ColoursRegisterAsRasterizerWords) {
  PrimElemList* list =
      elementList(kIdentity + "CHUNK COLR { i32 255 0 0 0 255 0 }\nCHUNK COLR { i32 8 4 8 300 0 0 }");
  ASSERT_EQ(list->getColorCount(), 4);
  EXPECT_EQ(list->getColor(0), 0xF800);
  EXPECT_EQ(list->getColor(1), 0x07E0);
  EXPECT_EQ(list->getColor(2), (1 << 11) | (1 << 5) | 1);
  // 300 stays inside its channel (300 & 255 = 44).
  EXPECT_EQ(list->getColor(3), 44 >> 3 << 11);
  // The record's first word is the index.
  EXPECT_EQ(elementAt(*list, 4)->record[0], 3);
}

TEST_F(PrimElemListTest, DrawsLinesCirclesAndOffsets) {
  // The rectangle is still 200 x 100 but starts at (10, 20), so kIdentity keeps sizes and each
  // drawn point is shifted by that corner. FLAG 0 turns the offset mode on and FLAG 1 turns it off
  // again.
  PrimElemList* list = elementList(kIdentity + "CHUNK COLR { i32 255 0 0 }\n" +
                                       "CHUNK LINE { i32 1 2 3 4 }\nCHUNK CIRC { i32 5 6 7 }\n"
                                       "CHUNK FLAG { i32 0 }\nCHUNK LINE { i32 1 2 3 4 }\n" +
                                       vari(PE_DISPLAY_OFFSET, PE_VAR_SPEED, 0, 10, {0, 0, 40, 80}) +
                                       "CHUNK LINE { i32 1 2 3 4 }\nCHUNK FLAG { i32 1 }\nCHUNK LINE { i32 1 2 3 4 }",
                                   true, 10, 20, 209, 119);
  // Must come after elementList(), which launches the player ship on first use; before that the
  // pointer is null.
  player->setVelocity(Vector(0.0f, 0.0f, 5.0f));
  gl.clear();
  list->drawAll();
  EXPECT_EQ(drawn("drawLine"), (std::vector<std::string>{
                                   "drawLine 11 22 13 24 63488",
                                   // FLAG 0 before any offset display: the base point twice.
                                   "drawLine 21 42 23 44 63488",
                                   // Offset (20, 40) from speed 5 of 10.
                                   "drawLine 31 62 33 64 63488",
                                   "drawLine 11 22 13 24 63488",
                               }));
  // The circle's y takes the x divider: 6 x 100 / 200.
  EXPECT_EQ(drawn("drawCircle"), (std::vector<std::string>{"drawCircle 15 23 7 63488"}));
  EXPECT_FALSE(list->getOffsetMode());
  // The offset of the last display stays readable after FLAG 1 and does not include the base
  // point.
  EXPECT_EQ(list->getOffsetX(), 20);
  EXPECT_EQ(list->getOffsetY(), 40);
  // Pen and offset start at the base point again in the next frame.
  const std::vector<std::string> first = drawn("drawLine");
  gl.clear();
  // If the offset (20, 40) survived from the first frame, the second line would come out as 31 62
  // 33 64 and not 21 42 23 44.
  list->drawAll();
  EXPECT_EQ(drawn("drawLine"), first);
}

// The value is clamped to the range first and then divided by maximum - minimum without
// subtracting the minimum. That is why 15 in the range 10 to 20 gives a factor of 1.5, and (100,
// 50) becomes (150, 75).
TEST_F(PrimElemListTest, VariableBarsInterpolateWithTheClampedValue) {
  struct Case {
    float speed;
    int32_t minimum;
    int32_t maximum;
    std::vector<std::string> lines;
  };
  // A bar is drawn as four lines in the order left, top, right, bottom. The last number is the
  // colour, 0 because the list has no COLR.
  const Case cases[] = {
      // Minimum 10, maximum 20, value 15: start + (end - start) x 15 / 10,
      // beyond the full-value corner.
      {15.0f, 10, 20, {"drawLine 0 0 0 75 0", "drawLine 0 0 150 0 0", "drawLine 150 0 150 75 0",
                       "drawLine 0 75 150 75 0"}},
      // Clamped to the maximum.
      {90.0f, 0, 20, {"drawLine 0 0 0 50 0", "drawLine 0 0 100 0 0", "drawLine 100 0 100 50 0",
                      "drawLine 0 50 100 50 0"}},
      // Zero range: nothing.
      {5.0f, 7, 7, {}},
  };
  for (const Case& c : cases) {
    // Words 8 and 9 are the corner at the full value, here (100, 50). The other two corners stay
    // at the origin.
    PrimElemList* list =
        elementList(kIdentity + vari(PE_DISPLAY_BAR, PE_VAR_SPEED, c.minimum, c.maximum, {0, 0, 0, 0, 100, 50}));
    player->setVelocity(Vector(0.0f, 0.0f, c.speed));
    gl.clear();
    list->drawAll();
    EXPECT_EQ(drawn("drawLine"), c.lines) << c.speed;
  }
  // 64-bit interpolation: (100000 - 0) x 60000 does not fit 32 bits.
  PrimElemList* wide = elementList(kIdentity + vari(PE_DISPLAY_OFFSET, PE_VAR_SPEED, 0, 100000, {0, 0, 100000, 7}));
  player->setVelocity(Vector(0.0f, 0.0f, 60000.0f));
  wide->drawAll();
  EXPECT_EQ(wide->getOffsetX(), 60000);
  // The interpolated value is also held at the 32-bit limit.
  EXPECT_EQ(PrimElemList::interpolate(0, INT32_MAX, INT32_MAX, 1), INT32_MAX);
}

// The cases run in order on one ship and leave their state behind, so a new case must not rely on
// values that an earlier one changed.
TEST_F(PrimElemListTest, VariablesOfTheShip) {
  Cockpit* view = playerCockpit();
  PrimElemList* list = elementList(kIdentity);
  Engines* engines = player->getEngines();
  ASSERT_NE(engines, nullptr);
  struct Case {
    const char* what;
    void (*set)(Ship* ship);
    int32_t variable;
    int32_t value;
  };
  // Speed is the length of the velocity vector, so (3, 0, -4) gives 5. Rates are multiplied by 100
  // and shares are percentages. Fractions are cut toward zero: 99.9 gives 99 and -1.5 gives -1.
  // The ship has engines but no guns or shields, and those variables give 0.
  const Case cases[] = {
      {"speed 99.9", [](Ship* s) { s->setVelocity(Vector(0.0f, 99.9f, 0.0f)); }, PE_VAR_SPEED, 99},
      {"speed 3-4-0", [](Ship* s) { s->setVelocity(Vector(3.0f, 0.0f, -4.0f)); }, PE_VAR_SPEED, 5},
      {"yaw -0.015", [](Ship* s) { s->setRates(-0.015f, 0.0f, 0.0f); }, PE_VAR_YAW_RATE, -1},
      {"yaw 0.259", [](Ship* s) { s->setRates(0.259f, 0.0f, 0.0f); }, PE_VAR_YAW_RATE, 25},
      {"pitch 0.5", [](Ship* s) { s->setRates(0.0f, 0.5f, 0.0f); }, PE_VAR_PITCH_RATE, 50},
      {"engine share", [](Ship*) {}, PE_VAR_ENGINE_SHARE, 100},
      {"no guns", [](Ship*) {}, PE_VAR_GUN_SHARE, 0},
      {"no shields", [](Ship*) {}, PE_VAR_SHIELD_SHARE, 0},
      {"no gun energy", [](Ship*) {}, PE_VAR_GUN_ENERGY, 0},
      {"no ammo", [](Ship*) {}, PE_VAR_GUN_AMMO, 0},
      {"fuel 30 of 60",
       [](Ship* s) {
         // 30 / 60 as a percentage is 50.
         s->getEngines()->fuelCapacity = 60.0f;
         s->getEngines()->fuel = 30.0f;
       },
       PE_VAR_AFTERBURNER_FUEL, 50},
      // A ratio over a zero capacity is 0.
      {"fuel of no tank",
       [](Ship* s) {
         // Fuel stays above zero, so without the check this would divide 30 by 0.
         s->getEngines()->fuelCapacity = 0.0f;
         s->getEngines()->fuel = 30.0f;
       },
       PE_VAR_AFTERBURNER_FUEL, 0},
      {"no target hit points", [](Ship*) {}, PE_VAR_TARGET_HIT_POINTS, 0},
      {"no target distance", [](Ship*) {}, PE_VAR_TARGET_DISTANCE, 0},
      {"no target shield", [](Ship*) {}, PE_VAR_TARGET_FRONT_SHIELD, 0},
  };
  for (const Case& c : cases) {
    c.set(player);
    // Both output pointers may be null when a number is asked for.
    EXPECT_EQ(PrimElem::getValue(*list, c.variable, nullptr, nullptr), c.value) << c.what;
  }
  const char* text = nullptr;
  // Name variables return 0 and hand the name out through the text pointer.
  EXPECT_EQ(PrimElem::getValue(*list, PE_VAR_PLAYER_NAME, &text, nullptr), 0);
  EXPECT_STREQ(text, "player");
  EXPECT_EQ(PrimElem::getValue(*list, PE_VAR_TARGET_NAME, &text, nullptr), 0);
  // The pointer still held the player's name from the call before, so null shows that a missing
  // target overwrites it.
  EXPECT_EQ(text, nullptr);
  (void)view;
}

// Hit points are cut to whole numbers, 77.9 to 77. The distance is given in tenths: 123.45 x 10 =
// 1234.5, cut to 1234.
TEST_F(PrimElemListTest, VariablesOfTheTarget) {
  PrimElemList* list = elementList(kIdentity);
  SpaceObject* other = target(Vector(0.0f, 0.0f, 123.45f), 5.0f, "bandit");
  other->hitPoints = 77.9f;
  player->getTarget().setTarget(other, false);
  ASSERT_EQ(player->getTarget().getTarget(), other);
  EXPECT_EQ(PrimElem::getValue(*list, PE_VAR_TARGET_HIT_POINTS, nullptr, nullptr), 77);
  EXPECT_EQ(PrimElem::getValue(*list, PE_VAR_TARGET_DISTANCE, nullptr, nullptr), 1234);
  // Not a ship with shields: 0.
  EXPECT_EQ(PrimElem::getValue(*list, PE_VAR_TARGET_REAR_SHIELD, nullptr, nullptr), 0);
  const char* text = nullptr;
  int32_t side = -1;
  PrimElem::getValue(*list, PE_VAR_TARGET_NAME, &text, &side);
  EXPECT_STREQ(text, "bandit");
}

// The class depends on the order of the two sides. A ship of side 12 finds all the targets listed
// neutral, while to side 3 a target of side 12 is hostile. Sides 13 and 14 are friendly, although
// the numbers differ.
TEST_F(PrimElemListTest, TargetSidesColourTheName) {
  struct Case {
    int32_t ship;
    int32_t target;
    int32_t side;
  };
  const Case cases[] = {
      {3, 3, PE_SIDE_FRIENDLY},  {3, 12, PE_SIDE_HOSTILE}, {3, 4, PE_SIDE_HOSTILE},   {12, 12, PE_SIDE_NEUTRAL},
      {12, 3, PE_SIDE_NEUTRAL},  {12, 14, PE_SIDE_NEUTRAL}, {13, 14, PE_SIDE_FRIENDLY}, {13, 5, PE_SIDE_HOSTILE},
      {13, 12, PE_SIDE_NEUTRAL},
  };
  for (const Case& c : cases) EXPECT_EQ(PrimElemList::sideClass(c.ship, c.target), c.side) << c.ship << " " << c.target;

  // There is no FONT chunk: a target name picks the font "terminal" itself, in the colour of the
  // side class.
  PrimElemList* list = elementList(kIdentity + vari(PE_DISPLAY_STRING, PE_VAR_TARGET_NAME, 0, 1, {}));
  SpaceObject* other = target(Vector(0.0f, 0.0f, 50.0f), 5.0f, "bandit");
  player->getTarget().setTarget(other, false);
  struct Colour {
    int32_t shipSide;
    int32_t r, g, b;
  };
  // The target's side is 12.
  const Colour colours[] = {{3, 255, 0, 0}, {12, 128, 128, 128}, {13, 128, 128, 128}};
  for (const Colour& c : colours) {
    player->setSide(c.shipSide);
    gl.clear();
    list->drawAll();
    // Comparing pointers works because getFont() returns the same font again for the same name and
    // colour.
    EXPECT_EQ(elementAt(*list, 1)->font, LanguageManager::getFont("terminal", c.r, c.g, c.b)) << c.shipSide;
    EXPECT_GT(gl.count("drawBitmap"), 0) << c.shipSide;
  }
  other->setSide(3);
  player->setSide(3);
  // With both on side 3 the class is friendly, shown in blue. The font is chosen anew at drawing,
  // so the same list follows a change of side.
  list->drawAll();
  EXPECT_EQ(elementAt(*list, 1)->font, LanguageManager::getFont("terminal", 0, 0, 255));
}

// Word 11 of the record is the highest value shown. It is compared after clamping: 70 becomes 60,
// which is hidden with a highest value of 50 and shown with 60.
TEST_F(PrimElemListTest, NumbersShowInsideTheirRangeOnly) {
  struct Case {
    float speed;
    int32_t highest;
    bool shown;
  };
  // Clamped to 60 first.
  const Case cases[] = {{70.0f, 50, false}, {70.0f, 60, true}, {40.0f, 50, true}};
  for (const Case& c : cases) {
    PrimElemList* list = elementList(kIdentity + "CHUNK FONT { " + nameField("ansi08", 16) + " }\n" +
                                     "CHUNK TCUR { i32 5 6 }\n" +
                                     vari(PE_DISPLAY_NUMBER, PE_VAR_SPEED, 0, 60, {0, 0, 0, 0, 0, 0, 0, c.highest}));
    player->setVelocity(Vector(0.0f, 0.0f, c.speed));
    gl.clear();
    list->drawAll();
    EXPECT_EQ(gl.count("drawBitmap") > 0, c.shown) << c.speed << " " << c.highest;
    // The pen does not move.
    EXPECT_EQ(list->getPenX(), 5);
    EXPECT_EQ(list->getPenY(), 6);
  }
}

// The pen is set to (5, 6) inside the rectangle at (10, 20), so the text starts at (15, 26). That
// x also becomes the font's left margin.
TEST_F(PrimElemListTest, TextsDrawAtThePenWithTheCurrentFont) {
  PrimElemList* list = elementList(kIdentity + "CHUNK TEXT { i32 3 }\nCHUNK FONT { " + nameField("ansi08", 16) +
                                       " }\nCHUNK TCUR { i32 5 6 }\nCHUNK TEXT { i32 3 }",
                                   true, 10, 20, 209, 119);
  gl.clear();
  list->drawAll();
  // The first TEXT has no font: only the second draws.
  Font* font = list->getCurrentFont();
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font, LanguageManager::getFont("ansi08", 0, 0, 0));
  EXPECT_EQ(gl.count("drawBitmap"), 5);  // "text 3": the space draws nothing
  EXPECT_EQ(font->getLeftMargin(), 15);
  // After a text the pen stands behind its last character, and y is unchanged.
  EXPECT_EQ(list->getPenX(), 15 + font->pixelWidth("text 3"));
  EXPECT_EQ(list->getPenY(), 26);
  EXPECT_TRUE(font->getProportional());
  EXPECT_EQ(font->getDrawAlpha(), 1);
}

// The corners are words 2 to 7 of the record. With the rectangle at (10, 20), (1, 2) becomes (11,
// 22), and so on.
TEST_F(PrimElemListTest, TrianglesDrawInTheirOwnPass) {
  PrimElemList* list = elementList(kIdentity + "CHUNK COLR { i32 0 255 0 }\nCHUNK TRI_ { i32 0 0 1 2 3 4 5 6 }", true,
                                   10, 20, 209, 119);
  ASSERT_EQ(list->getMaterialCount(), 1);
  // The lower three bytes of the id are the current colour, red 00, green FF, blue 00.
  EXPECT_EQ(list->getMaterial(0)->getId(), 0x7F00FF00u);
  gl.clear();
  gl.polygons.clear();
  list->drawAll();
  // Taken from the end of the log, since the triangles come last in drawAll(). This needs at least
  // three recorded calls.
  const std::vector<std::string> pass = {gl.calls.end() - 3, gl.calls.end()};
  EXPECT_EQ(pass[0].rfind("begin3d 0 0 0", 0), 0u) << pass[0];
  EXPECT_EQ(pass[1], "drawPolygons 1");
  EXPECT_EQ(pass[2], "end3d");
  // The 3D pass has to be closed again, or later drawing would still find it open.
  EXPECT_FALSE(GL::in3d);
  ASSERT_EQ(gl.polygons.size(), 1u);
  const RecordingGl::Polygon& drawnPolygon = gl.polygons[0];
  EXPECT_EQ(drawnPolygon.polygon.material, list->getMaterial(0));
  EXPECT_EQ(drawnPolygon.polygon.flags, 0u);
  ASSERT_EQ(drawnPolygon.vertices.size(), 3u);
  const float corners[3][2] = {{11, 22}, {13, 24}, {15, 26}};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(drawnPolygon.vertices[size_t(k)].x, corners[k][0]);
    EXPECT_EQ(drawnPolygon.vertices[size_t(k)].y, corners[k][1]);
    EXPECT_EQ(drawnPolygon.vertices[size_t(k)].z, 1.0f);
    EXPECT_EQ(drawnPolygon.vertices[size_t(k)].r, 0.75f);
  }
}

TEST_F(PrimElemListTest, BitmapsAndBitmapFrames) {
  // BITM has its name after three words; this VARI of display 4 keeps an 8-byte name in words 4
  // and 5. The 99 marks the word in each record that preparing replaces with the index of the
  // loaded bitmap.
  PrimElemList* list = elementList(kIdentity + "CHUNK BITM { i32 5 6 99 " + nameField("dial", 16) + " }\n" +
                                       "CHUNK VARI { i32 4 1 0 3 " + nameField("needle", 8) + " i32 7 8 0 3 99 0 }",
                                   true, 10, 20, 209, 119);
  ASSERT_EQ(list->getBitmapCount(), 2);
  EXPECT_EQ(elementAt(*list, 1)->record[2], 0);
  EXPECT_EQ(elementAt(*list, 2)->record[10], 1);
  struct Case {
    float yaw;
    int32_t frame;
  };
  // Yaw x 100 is the value: NaN gives the indefinite integer, clamped to the
  // minimum, never an index of its own.
  const Case cases[] = {{0.02f, 2}, {0.5f, 3}, {std::numeric_limits<float>::quiet_NaN(), 0}, {-1.0f, 0}};
  for (const Case& c : cases) {
    player->setRates(c.yaw, 0.0f, 0.0f);
    // Drops the handles from the previous case. Afterwards a handle exists just for the frame this
    // draw used, which is how the loop below recognises it.
    for (int32_t frame = 0; frame < kBitmapFrames; ++frame) list->getBitmap(1)->releaseFrameHandle(frame);
    gl.clear();
    list->drawAll();
    // One call for the fixed dial and one for the needle.
    EXPECT_EQ(gl.count("drawBitmap"), 2) << c.yaw;
    for (int32_t frame = 0; frame < kBitmapFrames; ++frame)
      EXPECT_EQ(list->getBitmap(1)->getFrame(frame).handle != nullptr, frame == c.frame) << c.yaw << " " << frame;
  }
}

// BFIL and BFID entries are reached by their place among their own kind. A name index past the end
// gives null, and a frame index past the end gives -1 in each value.
TEST_F(PrimElemListTest, GaugeBitmapNamesAndFrames) {
  PrimElemList* list = elementList(kIdentity + "CHUNK BFIL { " + nameField("dial", 16) + " }\n" +
                                   "CHUNK BFID { i32 1 2 3 }\nCHUNK BFIL { " + nameField("0123456789abcdef", 16) +
                                   " }");
  EXPECT_STREQ(list->getBitmapName(0), "dial");
  // This name fills all 16 bytes, so the length is given explicitly and the comparison does not
  // depend on a terminator.
  EXPECT_EQ(std::string(list->getBitmapName(1), 16), "0123456789abcdef");
  EXPECT_EQ(list->getBitmapName(2), nullptr);
  int32_t a = 0, b = 0, c = 0;
  list->getBitmapFrame(&a, &b, &c, 0);
  EXPECT_EQ((std::vector<int32_t>{a, b, c}), (std::vector<int32_t>{1, 2, 3}));
  // A null output pointer is skipped, so b keeps the 2 from the call before.
  list->getBitmapFrame(&a, nullptr, &c, 1);
  EXPECT_EQ((std::vector<int32_t>{a, b, c}), (std::vector<int32_t>{-1, 2, -1}));
}

TEST_F(PrimElemListTest, PreparesOnce) {
  PrimElemList* list = elementList("CHUNK SCAL { i32 1 100 1 100 1 100 }\nCHUNK TCUR { i32 50 50 }");
  // elementList() has already prepared the list. A second scaling would double x again, from 100
  // to 200.
  list->preProcess();
  EXPECT_EQ(words(elementAt(*list, 1), 2), (std::vector<int32_t>{100, 50}));
  EXPECT_TRUE(list->isPrepared());
}

using PrimElemListDeathTest = PrimElemListTest;

// EXPECT_EXIT evaluates the call in a child process, so each case starts from the fixture as it
// stands here and the exit does not end the test run. The messages are regular expressions, hence
// the escaped asterisks.
TEST_F(PrimElemListDeathTest, BrokenListsAreFatal) {
  struct Case {
    const char* what;
    std::string chunks;
    const char* message;
  };
  std::string colours = "CHUNK COLR {";
  // Running to i <= capacity gives one record more than fits. The records are identical in each of
  // the three strings, so the overflow also shows that equal colours, bitmaps and materials are
  // not merged into one entry.
  for (int32_t i = 0; i <= PrimElemList::kColorCapacity; ++i) colours += " i32 1 2 3";
  colours += " }";
  std::string bitmaps = "CHUNK BITM {";
  for (int32_t i = 0; i <= PrimElemList::kBitmapCapacity; ++i) bitmaps += " i32 0 0 0 " + nameField("dial", 16);
  bitmaps += " }";
  std::string triangles = "CHUNK TRI_ {";
  for (int32_t i = 0; i <= PrimElemList::kMaterialCapacity; ++i) triangles += " i32 0 0 0 0 0 0 0 0";
  triangles += " }";
  // The first two cases do contain a SCAL, but after the element: elements are handled in order,
  // and a later scale does not count. The three with a zero divider have nothing to scale, so the
  // SCAL itself is refused.
  const Case cases[] = {
      {"line before SCAL", "CHUNK LINE { i32 1 2 3 4 }\n" + kIdentity, "scaled element before any CHUNK SCALe"},
      {"variable before SCAL", vari(PE_DISPLAY_STRING, 6, 0, 1, {}) + kIdentity,
       "scaled element before any CHUNK SCALe"},
      {"zero x divider", "CHUNK SCAL { i32 1 0 1 1 1 1 }", "Illegal divider in CHUNK SCALe"},
      {"zero y divider", "CHUNK SCAL { i32 1 1 1 0 1 1 }", "Illegal divider in CHUNK SCALe"},
      {"zero radius divider", "CHUNK SCAL { i32 1 1 1 1 1 0 }", "Illegal divider in CHUNK SCALe"},
      {"negative circle", kIdentity + "CHUNK CIRC { i32 1 1 -1 }", "negative radius in CHUNK CIRC"},
      {"colours", kIdentity + colours, "PrimElemList::registerElem: Color list overflow"},
      {"bitmaps", kIdentity + bitmaps, "PrimElemList::registerElem: Bitmap\\* list overflow"},
      {"materials", kIdentity + triangles, "PrimElemList::registerElem: Material\\* list overflow"},
      {"missing bitmap", kIdentity + "CHUNK BITM { i32 0 0 0 " + nameField("nosuch", 16) + " }", "nosuch"},
  };
  for (const Case& c : cases) {
    EXPECT_EXIT(elementList(c.chunks), testing::ExitedWithCode(1), c.message) << c.what;
  }
}

// Drawing trusts no index in a record. The registries of these lists are empty, so any index is
// out of range: word 0 for COLR and TRI_, word 2 for BITM, word 10 for the VARI of display 4.
TEST_F(PrimElemListDeathTest, RegistryIndicesAreCheckedAtDrawing) {
  struct Case {
    const char* chunk;
    const char* message;
  };
  // Unprepared records hold the file's words, not registry indices.
  const Case cases[] = {
      {"CHUNK COLR { i32 5 0 0 }", "illegal Color list index"},
      {"CHUNK BITM { i32 0 0 3 hex 00000000000000000000000000000000 }", "illegal Bitmap list index"},
      {"CHUNK TRI_ { i32 2 0 0 0 0 0 0 0 }", "illegal Material list index"},
      {"CHUNK VARI { i32 4 0 0 1 0 0 0 0 0 0 7 0 }", "illegal Bitmap list index"},
  };
  for (const Case& c : cases) {
    // Loading happens outside the expected exit because it has to succeed; drawAll() is the call
    // that must fail.
    PrimElemList* list = elementList(kIdentity + c.chunk, false);
    EXPECT_EXIT(list->drawAll(), testing::ExitedWithCode(1), c.message) << c.chunk;
  }
}

}  // namespace

namespace {

// Through the program's rasterizer plug-in on the headless software
// accelerator: a line and a triangle land on the screen in their colours.
class PrimElemListPixelTest : public ShipFixture {
 protected:
  void SetUp() override {
    ShipFixture::SetUp();
    // Comes before the language file is written, because the language and the file's extension are
    // asked of the LanguageManager.
    LanguageManager::install();
    databuild::LanguageSectionSource texts;
    texts.language = LanguageManager::getLanguage() != nullptr ? LanguageManager::getLanguage() : "English";
    texts.section = "Cockpit";
    texts.strings.push_back({"text 0", 0, 0});
    writeFile("language/cockpit." + databuild::languageCode(LanguageManager::getLanguage()),
              databuild::languageFile({texts}));
    // The platform and the rasterizer version have to be chosen before GL::setup(), which acts on
    // them.
    host::selectPlatform({"headless", 0, ""});
    platformOptions.rasterMajor = 2;
    GL::setup();
    // A fatal failure here skips the test body, but TearDown still runs. It then deletes a null
    // list, which does nothing.
    ASSERT_NE(GL::current(), nullptr);
  }
  void TearDown() override {
    // The list goes first, while the materials and the language manager that its elements may
    // refer to still exist.
    delete list;
    Material::releaseAllHandles();
    ShipFixture::TearDown();
    LanguageManager::remove();
  }
  // Rows lie one after another, so a pixel is at y x width + x. The sizes are widened before
  // multiplying, and x and y must lie inside the frame.
  uint16_t pixel(int32_t x, int32_t y) const {
    const auto& shown = host::platform().headless()->display().lastFrame();
    return shown.pixels[size_t(y) * size_t(shown.width) + size_t(x)];
  }

  PrimElemList* list = nullptr;
  std::vector<uint8_t> form;
};

TEST_F(PrimElemListPixelTest, LinesAndTrianglesLandInTheirColours) {
  form = databuild::buildIffFromDescription(
      "FORM ELEM { CHUNK SCAL { i32 1 200 1 100 1 100 } CHUNK COLR { i32 255 0 0 } CHUNK LINE { i32 0 10 99 10 } "
      "CHUNK COLR { i32 0 255 0 } CHUNK TRI_ { i32 0 0 0 50 60 50 0 90 } }",
      "elements");
  Iff file;
  file.setBuffer(false, form.data(), int32_t(form.size()));
  ASSERT_TRUE(file.enterForm());
  // A list without a cockpit is enough here, as none of its elements shows a variable.
  list = new (MM_HERE) PrimElemList(nullptr);
  list->load(file);
  // Again 200 x 100 pixels, so the SCAL changes no size and each point moves by (100, 100). The
  // line from (0, 10) to (99, 10) lands at (100, 110) to (199, 110).
  list->setRect(100, 100, 299, 199);
  list->preProcess();
  // The drawing has to lie between lock and unlock, and the pixels are read after the unlock.
  ASSERT_TRUE(GL::lock());
  list->drawAll();
  GL::unlock();
  // 5-6-5: the line from (100, 110) to (199, 110) in red.
  for (int32_t x : {100, 150, 199}) EXPECT_EQ(pixel(x, 110), 0xF800) << x;
  // Two rows away on either side, to prove the line thin without depending on how its exact row is
  // rounded.
  for (int32_t y : {108, 112}) EXPECT_NE(pixel(150, y), 0xF800) << y;
  EXPECT_NE(pixel(205, 110), 0xF800);
  // The triangle (100, 150), (160, 150), (100, 190) in green at 0.75.
  const uint16_t inside = pixel(110, 160);
  EXPECT_LE(inside >> 11, 2) << inside;
  // Full green is 63, and 0.75 of it is about 47. The bound of 40 leaves room for rounding.
  EXPECT_GE((inside >> 5) & 63, 40) << inside;
  EXPECT_LE(inside & 31, 2) << inside;
  EXPECT_LT((pixel(170, 160) >> 5) & 63, 8);
  // At y 185 the slanted edge has come in to x = 107.5, so 150 is outside although it is within
  // the triangle's bounding box.
  EXPECT_LT((pixel(150, 185) >> 5) & 63, 8);
}

}  // namespace
