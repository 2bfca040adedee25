/*
 * Checks how palettes are loaded, shared, counted and released, and when their GL handles come and
 * go. A palette arrives in one of three ways: from a PAL form read in place, from a file under pal
 * found by name, or from an array of colours. Named and unnamed palettes are listed apart, and
 * firstNamed and firstUnnamed show the heads of the lists, which are null once the last palette is
 * released. The tests therefore have to give back each reference they take, or a later look at a
 * list would find a leftover.
 */
#include "engine/graphics/Palette.h"

#include <gtest/gtest.h>

#include <vector>

#include "databuild/BitmapWriter.h"
#include "databuild/PaletteWriter.h"
#include "engine/graphics/Bitmap.h"
#include "support/GraphicsFixture.h"

namespace {

using databuild::Rgb;

// Entry i is the grey (i, i, i). The cast to a byte would wrap from entry 256 on, so count should
// stay at 256 or below.
std::vector<Rgb> grey(int count) {
  std::vector<Rgb> colors;
  for (int i = 0; i < count; ++i) colors.push_back({uint8_t(i), uint8_t(i), uint8_t(i)});
  return colors;
}

class PaletteTest : public GraphicsFixture {
 protected:
  // An image whose top FORM holds the palette form given by fill.
  template <typename Fill>
  Iff& formImage(Fill fill) {
    databuild::IffForm root("TEST");
    fill(root);
    Iff& image = readImage(root.bytes());
    // Both seeks enter the form they find, so the caller gets a reader standing inside PAL, at its
    // chunks. Tags are four characters long, hence the blank after PAL.
    image.seek(iffTag("TEST"), Iff::kFormOnly | Iff::kEnter);
    image.seek(iffTag("PAL "), Iff::kFormOnly | Iff::kEnter);
    return image;
  }

  // A one-pixel bitmap file whose shared palette names the palette.
  void writeBitmapNaming(const std::string& file, const std::string& palette) {
    databuild::BitmapSource source;
    // Only the name is set, no colours, so the colours have to come from the palette file.
    source.palette.name = palette;
    databuild::BitmapFrameSource frame;
    frame.width = 1;
    frame.height = 1;
    frame.pixels = {0};
    source.frames.push_back(frame);
    write("gameflow/" + file + ".iff", databuild::bitmapFile(source));
  }
};

TEST_F(PaletteTest, ColourCountIsTheMapLengthOverThree) {
  // A length that is no multiple of three loses the rest: 16 / 3 gives 5 whole colours and one
  // byte over. An empty map still makes a palette, with 0 colours.
  struct Case {
    int bytes;
    int colors;
  } cases[] = {{768, 256}, {15, 5}, {16, 5}, {0, 0}};
  for (const Case& c : cases) {
    Iff& image = formImage([&](databuild::IffForm& root) {
      root.form("PAL ").chunk("CMAP").raw(std::vector<uint8_t>(size_t(c.bytes), 7));
    });
    Palette* palette = Palette::loadShared(image);
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->getCount(), c.colors) << c.bytes;
    // The form has no NAME chunk, so the palette has no name and goes on the unnamed list.
    EXPECT_EQ(palette->getName(), nullptr);
    EXPECT_EQ(palette->getReferenceCount(), 1);
    EXPECT_EQ(Palette::firstUnnamed(), palette);
    Palette::release(palette);
    // The count was 1, so that release was the last and took the palette off the list.
    EXPECT_EQ(Palette::firstUnnamed(), nullptr);
  }
}

TEST_F(PaletteTest, MoreThan256ColoursAreFatal) {
  EXPECT_DEATH(
      {
        Iff& image = formImage([](databuild::IffForm& root) {
          // 771 / 3 = 257, the smallest count over the limit.
          root.form("PAL ").chunk("CMAP").raw(std::vector<uint8_t>(771, 1));
        });
        Palette::loadShared(image);
      },
      "Palette::loadShared - \\(DB\\) 257 colours, more than 256");
  // The array really holds 257 colours, so the count is the one thing wrong with the call.
  EXPECT_DEATH(Palette::create(257, std::vector<uint8_t>(771).data()), "Palette::create - 257 colours");
}

TEST_F(PaletteTest, CreateCopiesTheColours) {
  std::vector<uint8_t> rgb = {1, 2, 3, 4, 5, 6};
  Palette* palette = Palette::create(2, rgb.data());
  // The caller's array is changed after the call; the palette must still show the old 1.
  rgb[0] = 99;
  EXPECT_EQ(palette->getColors()[0], 1);
  EXPECT_EQ(palette->getColors()[5], 6);
  Palette::release(palette);
}

TEST_F(PaletteTest, BitmapsNamingOnePaletteShareIt) {
  write("pal/space.pal", databuild::paletteFile(grey(4)));
  writeBitmapNaming("one", "space");
  writeBitmapNaming("two", "space");

  auto* first = new (MM_HERE) Bitmap(FileName(FT_GAMEFLOW, "one").get(), nullptr);
  auto* second = new (MM_HERE) Bitmap(FileName(FT_GAMEFLOW, "two").get(), nullptr);
  Palette* shared = first->getFrame(0).palette;
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(second->getFrame(0).palette, shared);
  EXPECT_STREQ(shared->getName(), "space");
  EXPECT_EQ(shared->getCount(), 4);
  // One reference for each bitmap, not one for each lookup of the file.
  EXPECT_EQ(shared->getReferenceCount(), 2);

  // Deleting a bitmap gives back its reference, so the palette outlives the first bitmap and goes
  // with the second.
  delete first;
  EXPECT_EQ(Palette::firstNamed(), shared);
  EXPECT_EQ(shared->getReferenceCount(), 1);
  delete second;
  EXPECT_EQ(Palette::firstNamed(), nullptr);
}

TEST_F(PaletteTest, NamesCompareCaseSensitively) {
  write("pal/space.pal", databuild::paletteFile(grey(3)));
  // Each findByName adds a reference, also when the palette is already loaded. The one in the
  // check below is the second on lower, which is why lower is released twice and upper once.
  Palette* lower = Palette::findByName("space");
  // The file system finds the same file; the palette list keeps two.
  Palette* upper = Palette::findByName("Space");
  EXPECT_NE(lower, upper);
  EXPECT_EQ(Palette::findByName("space"), lower);
  EXPECT_EQ(lower->getReferenceCount(), 2);
  Palette::release(lower);
  Palette::release(lower);
  Palette::release(upper);
  EXPECT_EQ(Palette::firstNamed(), nullptr);
}

TEST_F(PaletteTest, NameTakesPrecedenceOverColours) {
  write("pal/named.pal", databuild::paletteFile(grey(2)));
  Iff& image = formImage([](databuild::IffForm& root) {
    databuild::IffForm& form = root.form("PAL ");
    form.chunk("NAME").str("named");
    // 30 bytes would be 10 colours, so a count of 2 can only come from the named file.
    form.chunk("CMAP").raw(std::vector<uint8_t>(30, 1));
  });
  Palette* palette = Palette::loadShared(image);
  EXPECT_STREQ(palette->getName(), "named");
  EXPECT_EQ(palette->getCount(), 2);
  Palette::release(palette);
}

TEST_F(PaletteTest, MissingPaletteFileIsFatal) {
  // The dots in the pattern match any character, so either kind of path separator passes.
  EXPECT_DEATH(Palette::findByName("absent"), "Iff::Iff open file 'pal.absent.pal' not found and not optional");
}

TEST_F(PaletteTest, HandlesAreMadeOnFirstUseAndDroppedWithTheGl) {
  // The temporary vector is gone after this statement, which is fine because create copies the
  // colours.
  Palette* palette = Palette::create(3, std::vector<uint8_t>(9, 1).data());
  EXPECT_EQ(gl.calls.size(), 0u);
  GLPalette* handle = palette->getHandle();
  EXPECT_EQ(palette->getHandle(), handle);
  palette->getTextureHandle();
  palette->getTextureHandle();
  // Four requests, two calls: each kind of handle is made once and then kept.
  EXPECT_EQ(gl.calls, (std::vector<std::string>{"createPalette 3 colours -> palette#1",
                                                 "createTexturePalette 3 colours -> texturePalette#1"}));

  gl.clear();
  // Drops the GL handles but not the palette, which makes a new handle when next asked.
  Palette::releaseAllHandles();
  EXPECT_EQ(gl.calls,
            (std::vector<std::string>{"destroyPalette palette#1", "destroyTexturePalette texturePalette#1"}));
  EXPECT_EQ(gl.liveHandles(), 0);

  gl.clear();
  palette->getHandle();
  Palette::release(palette);
  // The texture handle was not asked for again after the drop, so the release passes null for it.
  EXPECT_EQ(gl.calls, (std::vector<std::string>{"createPalette 3 colours -> palette#2", "destroyPalette palette#2",
                                                 "destroyTexturePalette null"}));
  EXPECT_EQ(gl.liveHandles(), 0);
}

}  // namespace
