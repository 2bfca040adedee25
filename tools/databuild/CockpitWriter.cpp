/*
 * Composes cockpit files as description text and lets buildIffFromDescription turn that text into
 * bytes. The text nests from the inside out: quad entries go into variants, variants into a QUAD
 * form, that into a gauge form, and the gauge blocks into CockpitSource::gauges, which
 * cockpitDescription places after the STRU and SCAL chunks. Nothing is parsed until cockpitFile
 * runs. gaugeBitmap stands apart and draws pixels directly, without any text.
 */
#include "databuild/CockpitWriter.h"

#include <cstdio>

#include "databuild/IffDescription.h"

namespace databuild {

namespace {

std::string number(float value) {
  char text[48];
  // Nine significant digits bring a float back exactly: 0.1f is written as 0.100000001.
  std::snprintf(text, sizeof text, "%.9g", double(value));
  std::string result = text;
  // The description takes decimal floats only: no "inf" or "nan".
  if (result.find_first_not_of("0123456789.-+e") != std::string::npos) return "0";
  return result;
}

std::string quoted(const std::string& text) {
  std::string result = "\"";
  for (char c : text) {
    // Quotes and backslashes get a backslash in front, so a"b becomes a\"b and does not end the
    // string early.
    if (c == '"' || c == '\\') result += '\\';
    result += c;
  }
  return result + "\"";
}

std::string quadEntry(const QuadEntry& entry) {
  // A data entry ignores its tag field and carries four window values; any other entry carries the
  // eight corner values, even if its tag is also DATA.
  std::string text = entry.data ? "CHUNK DATA {" : "CHUNK " + quoted(entry.tag) + " {";
  text += " u32 " + std::to_string(entry.texture) + " f32 " + number(entry.x) + " " + number(entry.y) + " " +
          number(entry.w) + " " + number(entry.h);
  if (entry.data) {
    text += " " + number(entry.uMin) + " " + number(entry.vMin) + " " + number(entry.uMax) + " " + number(entry.vMax);
  } else {
    for (float value : entry.pairs) text += " " + number(value);
  }
  return text + " }\n";
}

}  // namespace

std::string cockpitPath(const std::string& name) { return "cockpits\\" + name + ".iff"; }

std::string gaugeBitmapPath(const std::string& name) { return "gauges\\" + name + ".iff"; }

std::string cockpitDescription(const CockpitSource& source) {
  std::string text = "FORM COCK {\n";
  if (source.writeStructure) {
    // The name field is 16 bytes, zero-padded.
    std::string name = source.structure.substr(0, 15);
    text += "  CHUNK STRU {";
    // An empty name writes no string at all; the padding below then supplies all 16 bytes.
    if (!name.empty()) text += " str " + quoted(name);
    // The added 1 is the string's terminating NUL. A name of 5 characters takes 6 bytes and leaves
    // 10 to pad; one of 15 fills the field, and the test below then avoids a u8 without values.
    const size_t pad = 16 - (name.empty() ? 0 : name.size() + 1);
    if (pad > 0) {
      text += " u8";
      for (size_t i = 0; i < pad; ++i) text += " 0";
    }
    text += " f32 " + number(source.structureScale) + " " + number(source.offsetX) + " " + number(source.offsetY) +
            " " + number(source.offsetZ) + " }\n";
  }
  if (source.writeScale) {
    text += "  CHUNK SCAL { i32";
    for (int32_t value : source.scale) text += " " + std::to_string(value);
    text += " }\n";
  }
  // Pasted in as it stands, so it must hold whole blocks with balanced braces; a mistake shows up
  // only when cockpitFile parses the text.
  text += source.gauges;
  text += "}\n";
  return text;
}

std::vector<uint8_t> cockpitFile(const CockpitSource& source) {
  return buildIffFromDescription(cockpitDescription(source), "cockpit");
}

std::string viewChunk(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return "CHUNK VIEW { i32 " + std::to_string(x1) + " " + std::to_string(y1) + " " + std::to_string(x2) + " " +
         std::to_string(y2) + " }\n";
}

std::string gaugeForm(const std::string& tag, const std::string& body) {
  return "FORM " + quoted(tag) + " {\n" + body + "}\n";
}

std::string commonGauge(const std::string& tag, std::array<int32_t, 4> view, const std::string& elements) {
  return gaugeForm(tag, viewChunk(view[0], view[1], view[2], view[3]) + "FORM ELEM {\n" + elements + "}\n");
}

std::string quadVariant(const std::string& variant, const std::vector<QuadEntry>& entries, int32_t count) {
  std::string text = "FORM " + quoted(variant) + " {\n";
  // A count given by the caller may disagree with the entries: 5 with two entries still writes 5,
  // which makes a broken file.
  text += "CHUNK NUMR { i32 " + std::to_string(count < 0 ? int32_t(entries.size()) : count) + " }\n";
  for (const QuadEntry& entry : entries) text += quadEntry(entry);
  return text + "}\n";
}

std::string quadForm(const std::string& variants) { return "FORM QUAD {\n" + variants + "}\n"; }

std::string quadForm(const std::vector<QuadEntry>& hard, const std::vector<QuadEntry>& soft) {
  return quadForm(quadVariant("HARD", hard) + quadVariant("SOFT", soft));
}

std::string sharedQuadForm(const std::vector<QuadEntry>& entries) { return quadForm(quadVariant("SHAR", entries)); }

BitmapSource gaugeBitmap(int32_t width, int32_t height, int32_t frames, Rgb fill, Rgb border) {
  BitmapSource bitmap;
  bitmap.palette.colors = {{0, 0, 0}, fill, border};
  // Three colours and 253 black ones fill the palette to 256 entries.
  for (int32_t i = 0; i < 253; ++i) bitmap.palette.colors.push_back({0, 0, 0});
  // With a width of 12 and 5 frames, the inner 10 columns are filled to 0, 2, 5, 7 and 10,
  // rounding down. A single frame is filled completely, which also avoids dividing by zero.
  for (int32_t frame = 0; frame < frames; ++frame) {
    BitmapFrameSource source;
    source.width = width;
    source.height = height;
    source.zeroTransparent = true;
    source.pixels.assign(size_t(width) * size_t(height), 0);
    // The filled part grows from the left with the frame number.
    const int32_t filled = frames > 1 ? (width - 2) * frame / (frames - 1) : width - 2;
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) {
        const bool edge = x == 0 || y == 0 || x == width - 1 || y == height - 1;
        uint16_t index = 0;
        if (edge) {
          index = 2;
        } else if (x - 1 < filled) {
          // x - 1 counts columns from inside the left border, so a fill of 2 colours x = 1 and 2.
          // Columns beyond it keep index 0 and stay transparent.
          index = 1;
        }
        source.pixels[size_t(y) * size_t(width) + size_t(x)] = index;
      }
    }
    bitmap.frames.push_back(std::move(source));
  }
  return bitmap;
}

}  // namespace databuild
