// TexturePage: the test page "textures". It shows every material of the
// demo's page list (game\texpage.iff) as a textured square through the
// rasterizer, over a backdrop of two flat colours so that transparency,
// alpha and tint show, with animated materials running on the material
// clock (the page advances it by the frame time, as the flight world
// would). A second view shows the placeholders of the flight and cockpit, a
// third the demo's appearances loaded by name. The last line counts the
// live textures and those made and destroyed, which shows eviction at work
// when the host option "textureMemoryKb" makes the card's memory small.
//
// Keys: Space or Right the next view, Left the one before, Escape closes.
//
// The list file: FORM TXPG of FORM VIEW { CHUNK NAME title, CHUNK CELL
// {int32 pixels}, FORM ROW { CHUNK NAME label, CHUNK MATS {int32 ids} } ...,
// CHUNK APPR name ... }. At most kMaxViews views and kMaxItems materials and
// appearances in all are taken; a missing list file is fatal.
//
// The window pushes itself; the window stack owns it. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/IoWin.h"

class Appearance;
class Iff;
class Material;

class TexturePage : public IoWin {
 public:
  static constexpr const char* kWindowName = "texture page";
  static constexpr const char* kListName = "texpage";
  static constexpr int32_t kMaxViews = 8;
  static constexpr int32_t kMaxItems = 1024;
  static constexpr int32_t kMinCell = 8;
  static constexpr int32_t kMaxCell = 128;

  // Makes the page and pushes it (the opener of the test page table).
  static void open();

  TexturePage();
  ~TexturePage() override;

  IoWinResult processEvent(IoWinEvent* event) override;
  IoWinResult update() override;
  void draw() override;

  int32_t getViewCount() const { return int32_t(views.size()); }
  int32_t getCurrentView() const { return current; }
  // Every material the page shows, in view and row order (tests).
  std::vector<Material*> materials() const;

 private:
  struct Row {
    std::string label;
    std::vector<Material*> materials;  // one reference each
  };
  struct View {
    std::string title;
    int32_t cell = 48;
    std::vector<Row> rows;
    std::vector<std::string> names;
    std::vector<Appearance*> appearances;  // one reference each (null: no shape)
  };

  void readList(Iff& iff);
  void drawMaterials(const View& view);
  void drawAppearances(const View& view);
  void drawStatistics();
  // A square of the material with its top-left corner at x, y.
  void drawSquare(Material* material, int32_t x, int32_t y, int32_t side);

  std::vector<View> views;
  int32_t current = 0;
  int32_t items = 0;
  Material* backdrop[2] = {};
};
