/*
 * Turns palette-index frames into a FORM BITM tree. addBitmap checks a frame, then writes it
 * either as plain 8-bit indices or as the runs and row table that encodeFrame gets from
 * RunScanner. The shared palette and the per-frame ones go through one helper, which adds nothing
 * when the choice is empty. bitmapFile takes the same path as an embedded bitmap, so both give the
 * same form.
 */
#include "databuild/BitmapWriter.h"

#include "databuild/DataBuildError.h"
#include "engine/graphics/RunScanner.h"

namespace databuild {

namespace {

constexpr int32_t kInfoZeroTransparent = 4;
constexpr int32_t kCompByteRuns = 1;
constexpr int32_t kCompWordRuns = 2;

void addChoice(IffForm& parent, const PaletteChoice& palette) {
  if (!palette.colors.empty())
    addPalette(parent, palette.colors);
  else if (!palette.name.empty())
    addPaletteName(parent, palette.name);
}

void check(const BitmapFrameSource& frame) {
  // The signs are tested before the product because a cast would hide them: -1 x -1 wraps to 1 as
  // size_t and would match a single pixel. A 4 x 2 frame needs exactly 8 pixels.
  if (frame.width < 0 || frame.height < 0 ||
      frame.pixels.size() != size_t(frame.width) * size_t(frame.height))
    throw DataBuildError("a bitmap frame of " + std::to_string(frame.width) + " x " + std::to_string(frame.height) +
                         " with " + std::to_string(frame.pixels.size()) + " pixels");
  // The other kinds are narrowed to uint8_t later, where 256 would silently turn into 0.
  if (frame.kind != FrameKind::kWordRuns)
    for (uint16_t pixel : frame.pixels)
      if (pixel > 255) throw DataBuildError("an 8-bit bitmap frame with index " + std::to_string(pixel));
}

}  // namespace

EncodedFrame encodeFrame(const BitmapFrameSource& frame) {
  check(frame);
  EncodedFrame encoded;
  encoded.rowTable.resize(size_t(frame.height));
  if (frame.kind == FrameKind::kWordRuns) {
    // Measuring first matters because encode writes through a bare pointer with no length. Both
    // calls must get the same pixels, size and transparency flag.
    const int32_t size = RunScanner::encodedSize(frame.pixels.data(), frame.width, frame.height, frame.zeroTransparent);
    encoded.wordRuns.resize(size_t(size));
    RunScanner::encode(frame.pixels.data(), frame.width, frame.height, frame.zeroTransparent, encoded.wordRuns.data(),
                       encoded.rowTable.data());
  } else {
    // The copy to bytes loses nothing, since check has already refused indices above 255.
    const std::vector<uint8_t> bytes(frame.pixels.begin(), frame.pixels.end());
    const int32_t size = RunScanner::encodedSize(bytes.data(), frame.width, frame.height, frame.zeroTransparent);
    encoded.byteRuns.resize(size_t(size));
    RunScanner::encode(bytes.data(), frame.width, frame.height, frame.zeroTransparent, encoded.byteRuns.data(),
                       encoded.rowTable.data());
  }
  return encoded;
}

void addBitmap(IffForm& parent, const BitmapSource& bitmap) {
  IffForm& root = parent.form("BITM");
  addChoice(root, bitmap.palette);
  for (const BitmapFrameSource& frame : bitmap.frames) {
    // Old frames never reach encodeFrame, so this is their only check.
    check(frame);
    IffForm& form = root.form("FRAM");
    if (frame.kind == FrameKind::kOld) {
      form.chunk("INFO").i32(frame.width).i32(frame.height).i32(frame.zeroTransparent ? kInfoZeroTransparent : 0);
      if (frame.hotSpot) form.chunk("HOTS").i32(frame.hotX).i32(frame.hotY);
      addChoice(form, frame.palette);
      IffChunk& pixels = form.chunk("PXLS");
      for (uint16_t pixel : frame.pixels) pixels.u8(uint8_t(pixel));
      continue;
    }
    const EncodedFrame encoded = encodeFrame(frame);
    const bool bytes = frame.kind == FrameKind::kByteRuns;
    form.chunk("COMP").i32(frame.width).i32(frame.height).i32(bytes ? kCompByteRuns : kCompWordRuns);
    if (frame.hotSpot) form.chunk("HOTS").i32(frame.hotX).i32(frame.hotY);
    addChoice(form, frame.palette);
    IffChunk& rows = form.chunk("YTAB");
    for (int32_t offset : encoded.rowTable) rows.i32(offset);
    IffChunk& runs = form.chunk("RLE ");
    if (bytes)
      runs.raw(encoded.byteRuns);
    else
      for (uint16_t unit : encoded.wordRuns) runs.u16(unit);
  }
}

std::vector<uint8_t> bitmapFile(const BitmapSource& bitmap) {
  // The file is the BITM form itself; build it inside a scratch parent.
  IffForm scratch("TEMP");
  addBitmap(scratch, bitmap);
  return scratch.child(0).bytes();
}

}  // namespace databuild
