/*
 * Reads a list of views from an IFF file and draws one view at a time: materials as squares,
 * appearances as lines of text. The constructor finds the backdrop materials, fills views through
 * readList and only then pushes the window. After that processEvent moves current through views,
 * update advances the material clock and draw shows the view that current selects. The references
 * collected while loading are held until the destructor gives them back.
 */
#include "game/frontend/TexturePage.h"

#include <algorithm>
#include <cstdio>

#include "engine/engine/FileName.h"
#include "engine/engine/Iff.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/Appearance.h"
#include "engine/graphics/ExtentTree.h"
#include "engine/graphics/GL.h"
#include "engine/graphics/Material.h"
#include "engine/ui/Font.h"
#include "engine/ui/IoWinEvent.h"
#include "engine/ui/IoWinManager.h"
#include "engine/ui/LanguageManager.h"
#include "game/flight/HardpointList.h"
#include "platform/win95/Clock.h"

namespace {

constexpr uint32_t kPageForm = iffTag("TXPG");
constexpr uint32_t kViewForm = iffTag("VIEW");
// A tag is four characters long, hence the space that fills up ROW.
constexpr uint32_t kRowForm = iffTag("ROW ");
constexpr uint32_t kNameChunk = iffTag("NAME");
constexpr uint32_t kCellChunk = iffTag("CELL");
constexpr uint32_t kMaterialsChunk = iffTag("MATS");
constexpr uint32_t kAppearanceChunk = iffTag("APPR");

// DirectInput scan codes.
constexpr int32_t kKeyEscape = 1;
constexpr int32_t kKeySpace = 57;
constexpr int32_t kKeyLeft = 203;
constexpr int32_t kKeyRight = 205;

constexpr const char* kFont = "terminal";
constexpr int32_t kMargin = 8;
constexpr int32_t kTitleY = 6;
constexpr int32_t kTopY = 28;
constexpr int32_t kLabelWidth = 96;
constexpr int32_t kCaptionHeight = 12;
constexpr int32_t kCaptionCell = 48;  // cells at least this wide carry their id
constexpr int32_t kGap = 6;
constexpr int32_t kLineHeight = 16;
constexpr int32_t kStatisticsFromBottom = 18;
// The backdrop's two colours (flat colour materials).
constexpr uint32_t kBackdropDark = 0x7f283040u;
constexpr uint32_t kBackdropLight = 0x7fd8d0a8u;

// The number is printed beside this word, so "other" still lets the reader see which type it was.
const char* typeName(int32_t type) {
  switch (type) {
    case 4: return "mesh";
    case 5: return "detail";
    case 6: return "animated";
    case 7: return "step";
    default: return "other";
  }
}

// The rest of the entered chunk as text (it need not end in a NUL).
std::string chunkText(Iff& iff) {
  // A negative count of bytes left is taken as 0 and gives an empty string.
  std::string text(size_t(std::max(iff.getChunkBytesLeft(), 0)), '\0');
  if (!text.empty()) iff.readBytes(int32_t(text.size()), text.data());
  // find answers npos when there is no NUL, and min then keeps the full length. The five bytes
  // "abc", NUL, NUL are cut to 3.
  text.resize(std::min(text.size(), text.find('\0')));
  return text;
}

}  // namespace

void TexturePage::open() { new (MM_HERE) TexturePage; }

TexturePage::TexturePage() : IoWin(kWindowName) {
  backdrop[0] = Material::find(kBackdropDark);
  backdrop[1] = Material::find(kBackdropLight);
  Iff iff(FileName(FT_GAME, kListName).get(), 0);
  readList(iff);
  IoWinManager::push(this);
}

// Releases once per entry and not once per distinct material: an id listed twice was found twice
// and holds two references.
TexturePage::~TexturePage() {
  for (View& view : views) {
    for (Row& row : view.rows)
      for (Material* material : row.materials) Material::release(material);
    for (Appearance* appearance : view.appearances) Appearance::release(appearance);
  }
  for (Material* material : backdrop) Material::release(material);
}

// The children of a view are taken in whatever order they come. The items counter runs on through
// all views and counts materials and appearances together, so a long early view can use up the
// room of later ones.
void TexturePage::readList(Iff& iff) {
  if (!iff.seek(kPageForm, Iff::kFormOnly | Iff::kEnter)) {
    Fatal("TexturePage::readList - (DB) the page list is not a FORM TXPG");
    return;
  }
  // The view limit is tested before the seek. The other way round, a view too many would be
  // entered and never left, and the last exitForm would close that view instead of the page form.
  while (int32_t(views.size()) < kMaxViews && iff.seek(kViewForm, Iff::kFormOnly | Iff::kEnter)) {
    View& view = views.emplace_back();
    while (!iff.atEndOfForm()) {
      const uint32_t tag = iff.getCurrentTag();
      if (tag == kRowForm && iff.enterForm()) {
        Row& row = view.rows.emplace_back();
        if (iff.seek(kNameChunk, Iff::kChunkOnly | Iff::kEnter)) {
          row.label = chunkText(iff);
          iff.exitChunk();
        }
        // The rewind searches the row from its start again, so MATS is found even if it stands
        // before NAME or if NAME is absent.
        if (iff.seek(kMaterialsChunk, Iff::kChunkOnly | Iff::kRewind | Iff::kEnter)) {
          // Only whole ids are read: a chunk of 10 bytes gives two, and the last 2 bytes are left
          // to exitChunk.
          while (iff.getChunkBytesLeft() >= 4 && items < kMaxItems) {
            row.materials.push_back(Material::find(iff.readUint32()));
            ++items;
          }
          iff.exitChunk();
        }
        iff.exitForm();
      } else if (tag == kNameChunk && iff.enterChunk()) {
        view.title = chunkText(iff);
        iff.exitChunk();
      } else if (tag == kCellChunk && iff.enterChunk()) {
        // A chunk too short for a number keeps the default of 48. The clamp turns 200 into 128 and
        // 0 into 8, which also keeps the division by the cell size in drawMaterials valid.
        if (iff.getChunkLength() >= 4) view.cell = std::clamp(iff.readInt32(), kMinCell, kMaxCell);
        iff.exitChunk();
      } else if (tag == kAppearanceChunk && iff.enterChunk()) {
        const std::string name = chunkText(iff);
        iff.exitChunk();
        if (items < kMaxItems) {
          // Both lists grow together, because drawAppearances uses one index for the two. A null
          // appearance is stored as well, so that its name can be shown with "no shape".
          view.names.push_back(name);
          view.appearances.push_back(Appearance::loadNamed(name.c_str(), 1.0f, true));
          ++items;
        }
      } else if (!iff.skip(1)) {
        // Nothing can be skipped any more, and without the break the loop would meet the same tag
        // again and again.
        break;
      }
    }
    iff.exitForm();
  }
  iff.exitForm();
}

// The pointers are borrowed: no reference is added, so a caller may count on them only while the
// page lives.
std::vector<Material*> TexturePage::materials() const {
  std::vector<Material*> all;
  for (const View& view : views)
    for (const Row& row : view.rows) all.insert(all.end(), row.materials.begin(), row.materials.end());
  return all;
}

IoWinResult TexturePage::processEvent(IoWinEvent* event) {
  if (event->type == IWE_SHUTDOWN) return IWR_DELETE_PASS;
  // From here on count is at least 1, which the remainders below need.
  if (event->type != IWE_KEY_DOWN || views.empty()) return IWR_HANDLED;
  const int32_t count = int32_t(views.size());
  switch (event->code) {
    case kKeyEscape:
      return IWR_DELETE_STOP;
    case kKeySpace:
    case kKeyRight:
      current = (current + 1) % count;
      break;
    case kKeyLeft:
      // Adding count first keeps the sum from going negative: from view 0 of 3 it is (0 + 3 - 1) %
      // 3 = 2, the last view.
      current = (current + count - 1) % count;
      break;
    default:
      break;
  }
  return IWR_HANDLED;
}

IoWinResult TexturePage::update() {
  // The flight world's step does this in a flight: animations follow it.
  Material::advanceClock(Clock::frameTime());
  return IWR_HANDLED;
}

void TexturePage::draw() {
  GL* gl = GL::current();
  if (gl == nullptr) return;
  Font* font = LanguageManager::getFont(kFont, 255, 255, 255);
  if (views.empty()) {
    font->putStrAt("no page list", kMargin, kTitleY);
    return;
  }
  // The index is in range because processEvent changes it only modulo the number of views, and
  // views stays as it is after construction.
  const View& view = views[size_t(current)];
  if (!view.rows.empty()) drawMaterials(view);
  char title[160];
  std::snprintf(title, sizeof title, "%d/%d  %s  (Space: next)", int(current + 1), int(views.size()),
                view.title.c_str());
  font->putStrAt(title, kMargin, kTitleY);
  if (!view.appearances.empty()) drawAppearances(view);
  drawStatistics();
}

// Draws one quad, corner by corner from the top left round to the bottom left, with the texture
// stretched over it once. drawMaterials calls it inside its 3D pass.
void TexturePage::drawSquare(Material* material, int32_t x, int32_t y, int32_t side) {
  GLVertex corners[4];
  const float xs[4] = {float(x), float(x + side), float(x + side), float(x)};
  const float ys[4] = {float(y), float(y), float(y + side), float(y + side)};
  const float us[4] = {0.0f, 1.0f, 1.0f, 0.0f};
  const float vs[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  for (int32_t i = 0; i < 4; ++i) {
    corners[i].x = xs[i];
    corners[i].y = ys[i];
    // Equal depth and equal oow at all four corners make the square face the viewer, so the
    // texture is mapped without perspective.
    corners[i].z = 1.0f;
    corners[i].oow = 1.0f;
    corners[i].u = us[i];
    corners[i].v = vs[i];
    corners[i].r = corners[i].g = corners[i].b = 1.0f;
  }
  GLPolygon polygon;
  polygon.material = material;
  polygon.vertices = corners;
  polygon.count = 4;
  GL::current()->drawPolygons(&polygon, 1);
}

// Works in three steps: it computes all positions, draws the squares in one 3D pass, and writes
// labels and captions after that pass has ended.
void TexturePage::drawMaterials(const View& view) {
  GL* gl = GL::current();
  const int32_t width = GL::getScreenWidth();
  const int32_t height = GL::getScreenHeight();
  const bool captions = view.cell >= kCaptionCell;
  const int32_t rowHeight = view.cell + (captions ? kCaptionHeight : 0);
  // With a screen 640 wide and cells of 48 this is (640 - 96 - 8) / 48 = 11 squares. The lower
  // bound of 1 keeps the remainders below from dividing by 0 on a narrow screen.
  const int32_t perLine = std::max(1, (width - kLabelWidth - kMargin) / view.cell);
  const int32_t square = std::max(1, view.cell - kGap);
  // A cell of 48 gives a square of 42 and checker fields of 21. An odd square loses a pixel: 43
  // also gives 21, so the checker covers 42.
  const int32_t half = square / 2;

  // Where each square goes, row after row, wrapping at the screen's edge.
  struct Place {
    Material* material;
    int32_t x;
    int32_t y;
  };
  std::vector<Place> places;
  std::vector<std::pair<const Row*, int32_t>> labels;
  int32_t y = kTopY;
  for (const Row& row : view.rows) {
    // The position is noted before any wrapping, so the label stands beside the first line of its
    // row.
    labels.emplace_back(&row, y);
    for (size_t i = 0; i < row.materials.size(); ++i) {
      // With 11 squares to a line, squares 11 and 22 start new lines. Square 0 is excepted because
      // y already stands at its line.
      if (i > 0 && i % size_t(perLine) == 0) y += rowHeight;
      places.push_back({row.materials[i], kLabelWidth + int32_t(i % size_t(perLine)) * view.cell, y});
    }
    // A row without materials still takes one row height, which keeps its label apart from the
    // next.
    y += rowHeight;
  }

  {
    // The pass object lives until the end of this block, so the pass is over before the text is
    // drawn.
    GL::Pass3d pass(*gl, false, 0, 0, width - 1, height - 1);
    GL::in3d = true;
    // The backdrop comes first and the material over it, so that transparent parts show the
    // checker. Fields 0 to 3 take backdrop 0, 1, 1, 0, which puts equal colours on the diagonals.
    for (const Place& place : places) {
      // A square that would cross the bottom edge is left out whole: at a height of 480, one of 42
      // at y 439 would end at 481.
      if (place.y + square > height) continue;
      // A 2 x 2 checker of dark and light behind each square.
      for (int32_t q = 0; q < 4; ++q)
        drawSquare(backdrop[(q + q / 2) % 2], place.x + (q % 2) * half, place.y + (q / 2) * half, half);
      if (place.material != nullptr) drawSquare(place.material, place.x, place.y, square);
    }
    GL::in3d = false;
  }

  Font* font = LanguageManager::getFont(kFont, 255, 255, 255);
  for (const auto& [row, rowY] : labels) font->putStrAt(row->label.c_str(), kMargin, rowY + square / 2 - 6);
  if (!captions) return;
  for (const Place& place : places) {
    // The caption needs the full row height, not just the square. At a height of 480 with cells of
    // 48, a square at y 430 is drawn but gets no caption, since 430 + 60 is 490.
    if (place.material == nullptr || place.y + rowHeight > height) continue;
    // The longest text is a 32-bit id of ten digits, which fits with its NUL.
    char caption[16];
    const uint32_t id = place.material->getId();
    if ((id & Material::kColorIdMask) == Material::kColorIdTag)
      std::snprintf(caption, sizeof caption, "#%06x", unsigned(id & 0xFFFFFF));
    else
      std::snprintf(caption, sizeof caption, "%u", unsigned(id));
    // A caption wider than its cell would run into the next one.
    if (font->pixelWidth(caption) <= view.cell) font->putStrAt(caption, place.x, place.y + square + 1);
  }
}

void TexturePage::drawAppearances(const View& view) {
  Font* font = LanguageManager::getFont(kFont, 255, 255, 255);
  int32_t y = kTopY;
  for (size_t i = 0; i < view.appearances.size(); ++i) {
    const Appearance* appearance = view.appearances[i];
    char line[200];
    if (appearance == nullptr) {
      std::snprintf(line, sizeof line, "%-10s no shape", view.names[i].c_str());
    } else {
      // Either pointer may be null. Without a tree the line says radius 0.00 and "none"; a tree
      // without a root is shown as "sphere".
      const ExtentTree* tree = appearance->getExtents();
      const HardpointList* hardpoints = appearance->getHardpoints();
      std::snprintf(line, sizeof line, "%-10s %-8s type %2d  refs %d  radius %6.2f  %-6s  hardpoints %d",
                    view.names[i].c_str(), typeName(appearance->getType()), int(appearance->getType()),
                    int(appearance->getReferenceCount()), tree ? double(tree->radius) : 0.0,
                    tree == nullptr ? "none" : tree->root != nullptr ? "tree" : "sphere",
                    hardpoints ? int(hardpoints->getCount()) : 0);
    }
    font->putStrAt(line, kMargin, y);
    y += kLineHeight;
  }
}

// The counters and the clock belong to the Material class as a whole, so they are not limited to
// the view on show.
void TexturePage::drawStatistics() {
  const Material::Statistics& s = Material::getStatistics();
  char line[200];
  std::snprintf(line, sizeof line, "materials %d  textures live %d  made %d  destroyed %d  clock %.2f s",
                int(s.materials), int(s.liveTextures), int(s.created), int(s.destroyed),
                double(Material::getClock()));
  LanguageManager::getFont(kFont, 255, 255, 255)->putStrAt(line, kMargin, GL::getScreenHeight() - kStatisticsFromBottom);
}
