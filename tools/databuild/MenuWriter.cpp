/*
 * Lays out a tree of menu elements as nested IFF forms and checks it against tables of the blocks
 * that each kind takes. The tables serve twice: the parser of descriptions asks them for layouts
 * and kinds, and the Writer uses them to check blocks and to put them in order. menuFile and
 * menuElementForm make the outer form and hand it to Writer::element, which writes the common
 * blocks, calls itself for children and passes the kind's own blocks to ownBlocks. An error throws
 * with source and line, so no partly built form is returned.
 */
#include "databuild/MenuWriter.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "databuild/DataBuildError.h"
#include "databuild/IffWriter.h"

namespace databuild {

namespace {

// The largest size that a signed 16-bit number holds with either sign.
constexpr int32_t kCoordinateLimit = 32767;

// How often a block may come. The first two allow it once at most; the last three let it repeat,
// with a minimum of none, one or two.
enum class Need { kOptional, kRequired, kMany, kAtLeastOne, kAtLeastTwo };

// One block a kind reads, in the order the reader searches for them.
// Blocks of one group (a number above 0) are alternatives: at most one of
// them is given, and one must be when the group's blocks are required.
struct BlockRule {
  const char* tag;
  bool form;
  // One letter a value: i a 32-bit integer, f a float, u and b one byte, s a text with its NUL, c
  // all remaining bytes, l a frame list up to the end. "-" is a chunk without data; forms have an
  // empty layout.
  const char* layout;
  // The number only has to be unique within one kind's list. All blocks of a group carry the same
  // need, because ownBlocks reads it from the first of them.
  int group;
  Need need;
};

using BlockRules = std::vector<BlockRule>;

constexpr Need kOpt = Need::kOptional;
constexpr Need kReq = Need::kRequired;
constexpr Need kMany = Need::kMany;

// Appends the lists in the order given, which is also the order in which the blocks are written.
BlockRules join(std::initializer_list<BlockRules> parts) {
  BlockRules all;
  for (const BlockRules& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

const BlockRules& bitmapBlocks() {
  // The picture comes in exactly one of three ways: a FORM BITM inside, a name in SBIT, or BITN
  // for none of either. MOUS and FRAM stand outside that group.
  static const BlockRules rules = {
      {"MOUS", false, "-", 0, kOpt}, {"BITM", true, "", 1, kReq}, {"SBIT", false, "s", 1, kReq},
      {"BITN", false, "-", 1, kReq}, {"FRAM", false, "i", 0, kOpt},
  };
  return rules;
}

const BlockRules& periodBlocks() {
  // Two ways to give one period, so exactly one of them is needed.
  static const BlockRules rules = {{"SEC ", false, "f", 2, kReq}, {"HZ  ", false, "f", 2, kReq}};
  return rules;
}

const BlockRules& integerBlocks() {
  // Shared by the INT and IANS resources, and through the name "INT " also by the form inside a
  // TOGG.
  static const BlockRules rules = {
      {"CHNG", false, "i", 0, kMany}, {"NLOP", false, "-", 0, kOpt},  {"MINS", false, "i", 0, kOpt},
      {"MAXS", false, "i", 0, kOpt},  {"CURS", false, "i", 0, kOpt},  {"CNGS", false, "iii", 0, kMany},
      {"GEOV", false, "ii", 0, kMany},
  };
  return rules;
}

// The TEXT blocks; TXED reads CHUNK TEXT only.
BlockRules textBlocks(bool literalOnly) {
  BlockRules rules = {{"TIP ", false, "-", 0, kOpt}, {"FONT", false, "iiis", 3, kReq}, {"FNTS", false, "s", 3, kReq}};
  if (!literalOnly) {
    // LANG and TEXT are the two sources of the text and exclude each other. TXID belongs to LANG
    // but cannot join the group, where it would count as a third alternative; checkSpecialRules
    // ties the two together.
    rules.push_back({"LANG", false, "ss", 4, kReq});
    rules.push_back({"TXID", false, "i", 0, kOpt});
    rules.push_back({"TEXT", false, "s", 4, kReq});
  } else {
    rules.push_back({"TEXT", false, "s", 0, kReq});
  }
  rules.push_back({"JSTY", false, "i", 0, kOpt});
  rules.push_back({"TBOX", false, "iiii", 5, kOpt});
  rules.push_back({"TREL", false, "iiii", 5, kOpt});
  return rules;
}

// The table is built on first use and never changed, so pointers into it stay good. A kind with an
// empty list, such as SLCT, is known but takes no blocks of its own. TXVE is listed for its blocks
// only and is refused wherever an element is expected.
const std::map<std::string, BlockRules>& ownerRules() {
  static const std::map<std::string, BlockRules> table = {
      {"ELEM", {}},
      {"SBIT", bitmapBlocks()},
      {"ABIT", join({bitmapBlocks(), periodBlocks(),
                     {{"STYL", false, "i", 0, kOpt},
                      {"BEGE", false, "i", 0, kOpt},
                      {"ENDE", false, "i", 0, kOpt},
                      {"RNGE", false, "ii", 0, kOpt},
                      {"BEGF", false, "i", 0, kOpt}}})},
      {"ABT2", join({bitmapBlocks(), {{"ABIA", false, "s", 0, kReq}}})},
      {"ABT3", join({bitmapBlocks(), periodBlocks(),
                     {{"B3IS", false, "s", 0, kReq}, {"AB3E", false, "l", 0, Need::kAtLeastTwo}}})},
      {"BUTT", {{"BTEV", false, "iii", 0, kMany}}},
      {"TOGG", {{"BTEV", false, "iii", 0, kMany}, {"INT ", true, "", 0, kOpt}}},
      {"HOVR", {{"HVEV", false, "ii", 0, kMany}}},
      {"KEY ", {{"INFO", false, "bi", 0, kReq}}},
      {"HSB ", {{"BITS", false, "s", 0, kReq}, {"HSBE", false, "i", 0, kReq}}},
      {"VSB ", {{"BITS", false, "s", 0, kReq}, {"VSBE", false, "i", 0, kReq}}},
      {"LBOX",
       {{"JSTY", false, "i", 0, kOpt},
        {"NEXT", false, "i", 0, kReq},
        {"LBF ", false, "iiis", 6, kOpt},
        {"LBFS", false, "s", 6, kOpt},
        {"LBSE", false, "i", 0, kMany},
        {"LBTH", false, "i", 0, kOpt},
        {"LBHF", false, "iiis", 7, kOpt},
        {"LBHS", false, "s", 7, kOpt}}},
      {"SLCT", {}},
      {"ISLT", {{"INT ", false, "s", 0, kReq}}},
      {"TEXT", textBlocks(false)},
      {"TXED", join({textBlocks(true),
                     {{"TXEF", false, "iiis", 8, kOpt},
                      {"TXES", false, "s", 8, kOpt},
                      {"TXMX", false, "i", 0, kOpt},
                      {"TXEV", false, "i", 0, kOpt},
                      {"TXEM", false, "i", 0, kOpt},
                      {"ALLW", false, "c", 0, kOpt},
                      {"DALW", false, "c", 0, kOpt}}})},
      {"TXVR", join({textBlocks(false), {{"TXSI", false, "s", 0, kReq}, {"TXVE", true, "", 0, Need::kAtLeastTwo}}})},
      {"TINT", join({textBlocks(false), {{"TXSI", false, "s", 0, kReq}}})},
      {"RECT", {{"COLR", false, "uuu", 0, kOpt}, {"FILL", false, "-", 0, kOpt}}},
      // The variants of a TXVR.
      {"TXVE", {{"TXVF", false, "iiis", 9, kOpt}, {"TXVS", false, "s", 9, kOpt}, {"TXVA", false, "ssi", 0, kReq}}},
  };
  return table;
}

// BITM has no rules because its content comes from a BitmapSource, not from blocks.
const std::map<std::string, BlockRules>& resourceRules() {
  static const std::map<std::string, BlockRules> table = {
      {"BITM", {}},
      {"FONT", {{"FONT", false, "iiis", 0, kReq}}},
      {"INT ", integerBlocks()},
      {"IANS", join({integerBlocks(), periodBlocks(), {{"SIAE", false, "l", 0, Need::kAtLeastOne}}})},
      {"SMOS", {{"STMS", false, "ii", 0, kOpt}, {"SOME", false, "iii", 0, kMany}}},
      {"SOND",
       {{"SEVN", false, "i", 0, kReq},
        {"SMPL", false, "i", 0, kReq},
        {"PATH", false, "i", 0, kOpt},
        {"PRTY", false, "i", 0, kOpt},
        {"VOLU", false, "f", 0, kOpt},
        {"PAN ", false, "f", 0, kOpt}}},
  };
  return table;
}

// No name is in both tables, so the order of the two searches does not matter. The result is null
// for an unknown name, and an empty list for a known one without blocks.
const BlockRules* rulesOf(const std::string& owner) {
  const auto& elements = ownerRules();
  if (auto it = elements.find(owner); it != elements.end()) return &it->second;
  const auto& resources = resourceRules();
  if (auto it = resources.find(owner); it != resources.end()) return &it->second;
  return nullptr;
}

// A block laid out already (a FORM BITM resource with its NAME in front of
// the bitmap's own blocks).
class PreparedBlock : public IffBlock {
 public:
  PreparedBlock(std::string_view tag, std::vector<uint8_t> data) : IffBlock(tag), data_(std::move(data)) {}
  // Counts the data alone, as the length field of an IFF block does. For a FORM that includes the
  // four letters of its type, which data_ must start with.
  uint32_t length() const override { return uint32_t(data_.size()); }

 protected:
  void appendData(std::vector<uint8_t>& out) const override { out.insert(out.end(), data_.begin(), data_.end()); }

 private:
  std::vector<uint8_t> data_;
};

// Starts with the highest byte, so FE FF FF FF gives -2. The caller makes sure that four bytes are
// there.
int32_t readLe32(const std::vector<uint8_t>& data, size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | data[at + size_t(i)];
  return int32_t(value);
}

class Writer {
 public:
  // The source name is used in error messages only.
  explicit Writer(const std::string& source) : source_(source) {}

  // Fills a form that the caller has made with the element's kind. The order is fixed: name,
  // rectangle, resources, children, gate, then the kind's own blocks.
  void element(IffForm& form, const MenuElementSource& element) {
    const BlockRules* rules = ownerRules().count(element.kind) ? &ownerRules().at(element.kind) : nullptr;
    if (rules == nullptr || element.kind == "TXVE")
      fail(element.line, element.kind, element.name, "no such widget kind");
    if (!element.name.empty()) form.chunk("NAME").str(element.name);
    switch (element.rectKind) {
      case MenuRectKind::kRect:
        rectangle(form.chunk("RECT"), element, 4);
        break;
      case MenuRectKind::kPointSize:
        rectangle(form.chunk("PTWH"), element, 4);
        break;
      case MenuRectKind::kPoint:
        rectangle(form.chunk("PT  "), element, 2);
        break;
      case MenuRectKind::kNone:
        break;
    }
    // An empty list writes no SHRD at all, and the same holds for SUBS below.
    if (!element.shared.empty()) {
      IffForm& shared = form.form("SHRD");
      for (const MenuResourceSource& resource : element.shared) this->resource(shared, resource);
    }
    if (!element.children.empty()) {
      IffForm& children = form.form("SUBS");
      // The form of the child is added to its parent before it is filled, so the tree grows from
      // the outside in; lengths can only be known once it is complete.
      for (const MenuElementSource& child : element.children) this->element(children.form(child.kind), child);
    }
    if (element.gate && element.gateNone)
      fail(element.line, element.kind, element.name, "both GATE and GATD given");
    if (element.gate) form.chunk("GATE");
    if (element.gateNone) form.chunk("GATD");
    ownBlocks(form, element.kind, element.name, element.line, element.blocks);
  }

 private:
  [[noreturn]] void fail(int line, const std::string& kind, const std::string& name, const std::string& what) const {
    // Drops the padding of the kind, giving for example "menu.txt:12: KEY 'quit': missing chunk
    // INFO".
    std::string who = kind;
    while (!who.empty() && who.back() == ' ') who.pop_back();
    if (!name.empty()) who += " '" + name + "'";
    throw DataBuildError(source_ + ":" + std::to_string(line) + ": " + who + ": " + what);
  }

  // The limit applies to each number written, sizes as well as positions. For a point, count is 2
  // and the other two numbers are not looked at.
  void rectangle(IffChunk& chunk, const MenuElementSource& element, int count) const {
    for (int i = 0; i < count; ++i) {
      if (element.rect[i] < -kCoordinateLimit || element.rect[i] > kCoordinateLimit)
        fail(element.line, element.kind, element.name,
             "coordinate " + std::to_string(element.rect[i]) + " outside +-32767");
      chunk.i32(element.rect[i]);
    }
  }

  void resource(IffForm& shared, const MenuResourceSource& resource) {
    const auto& table = resourceRules();
    const auto it = table.find(resource.kind);
    if (it == table.end()) fail(resource.line, resource.kind, resource.name, "no such resource kind");
    if (resource.kind == "BITM") {
      if (!resource.bitmap) fail(resource.line, resource.kind, resource.name, "a bitmap needs its picture");
      if (!resource.blocks.empty()) fail(resource.blocks.front().line, resource.kind, resource.name, "no blocks here");
      // NAME, then the bitmap's own blocks, in the one FORM BITM.
      std::vector<uint8_t> data = {'B', 'I', 'T', 'M'};
      if (!resource.name.empty()) {
        IffChunk name("NAME");
        name.str(resource.name);
        // Writes the chunk with its header, unlike raw data, so it can stand directly in front of
        // the bitmap's blocks.
        name.appendTo(data);
      }
      const std::vector<uint8_t> bitmap = bitmapFile(*resource.bitmap);
      // Skips the file's own header: "FORM", the length and the type, four bytes each. The type is
      // already in data, and the length is worked out anew because NAME makes the form longer.
      data.insert(data.end(), bitmap.begin() + 12, bitmap.end());
      shared.add(std::make_unique<PreparedBlock>("FORM", std::move(data)));
      return;
    }
    if (resource.bitmap) fail(resource.line, resource.kind, resource.name, "only a BITM holds a picture");
    IffForm& form = shared.form(resource.kind);
    if (!resource.name.empty()) form.chunk("NAME").str(resource.name);
    ownBlocks(form, resource.kind, resource.name, resource.line, resource.blocks);
  }

  // Checks the data against the layout; frame lists end in -1 or -2.
  void checkLayout(const MenuBlockSource& block, const std::string& layout, const std::string& kind,
                   const std::string& name) const {
    // at moves through the data letter by letter and must stop exactly at its end. For "iiis" that
    // is 12 bytes and then a text up to its NUL.
    const std::vector<uint8_t>& data = block.data;
    size_t at = 0;
    const auto need = [&](size_t bytes) {
      // at never passes the end, so the subtraction cannot wrap below zero.
      if (data.size() - at < bytes)
        fail(block.line, kind, name, "chunk " + block.tag + " is too short for its record");
      at += bytes;
    };
    for (char letter : layout) {
      switch (letter) {
        case 'i':
        case 'f':
          need(4);
          break;
        case 'b':
        case 'u':
          need(1);
          break;
        case 's': {
          // Searches the rest only, and not at all when nothing is left; even an empty text needs
          // its one NUL byte.
          const void* nul = at < data.size() ? std::memchr(data.data() + at, 0, data.size() - at) : nullptr;
          if (nul == nullptr) fail(block.line, kind, name, "chunk " + block.tag + " holds a text without its NUL");
          at = size_t(static_cast<const uint8_t*>(nul) - data.data()) + 1;
          break;
        }
        case 'c':
          at = data.size();
          break;
        case 'l': {
          const size_t bytes = data.size() - at;
          // At least one frame and the end mark. The frames 0, 3, 5 and -1 are 16 bytes, a count
          // of 4; a lone -1 is refused.
          const size_t count = bytes / 4;
          if (bytes % 4 != 0 || count < 2)
            fail(block.line, kind, name, "frame list " + block.tag + " needs frames and an end of -1 or -2");
          for (size_t i = 0; i < count; ++i) {
            const int32_t value = readLe32(data, at + i * 4);
            const bool end = i + 1 == count;
            // The last value must be an end mark and each earlier one a frame from 0 up, so an end
            // mark in the middle fails as well.
            if (end ? (value != -1 && value != -2) : value < 0)
              fail(block.line, kind, name, "frame list " + block.tag + " must end in -1 or -2 after its frames");
          }
          at = data.size();
          break;
        }
        default:
          break;
      }
    }
    // Also catches data in a chunk with the layout "-", where at is still 0.
    if (at != data.size()) fail(block.line, kind, name, "chunk " + block.tag + " holds more than its record");
  }

  void ownBlocks(IffForm& form, const std::string& kind, const std::string& name, int line,
                 const std::vector<MenuBlockSource>& blocks) {
    // The kind must be in a table: element and resource have checked theirs, and the nested forms
    // named by the rules are listed as well.
    const BlockRules& rules = *rulesOf(kind);
    // One list for each rule, at the same index. It points into blocks, which must stay unchanged
    // until the writing is done.
    std::vector<std::vector<const MenuBlockSource*>> given(rules.size());
    for (const MenuBlockSource& block : blocks) {
      size_t index = rules.size();
      // Tag and form must both match: a TOGG takes INT as a form and an ISLT takes it as a chunk,
      // and neither accepts the other's.
      for (size_t i = 0; i < rules.size(); ++i)
        if (rules[i].tag == block.tag && rules[i].form == block.form) index = i;
      if (index == rules.size())
        fail(block.line, kind, name, std::string(block.form ? "no FORM " : "no chunk ") + block.tag + " here");
      const BlockRule& rule = rules[index];
      const bool many = rule.need == Need::kMany || rule.need == Need::kAtLeastOne || rule.need == Need::kAtLeastTwo;
      if (!many && !given[index].empty()) fail(block.line, kind, name, block.tag + " given twice");
      given[index].push_back(&block);
      // Forms have no layout; their blocks are checked when ownBlocks calls itself for them.
      if (!block.form) checkLayout(block, rule.layout, kind, name);
    }
    // Alternatives and required blocks.
    std::map<int, std::vector<size_t>> groups;
    for (size_t i = 0; i < rules.size(); ++i) {
      const BlockRule& rule = rules[i];
      if (rule.group > 0) {
        // Whether one block of a group is missing can only be told once all its members are known,
        // so these wait for the loop below.
        groups[rule.group].push_back(i);
        continue;
      }
      const size_t count = given[i].size();
      if (rule.need == Need::kRequired && count == 0) fail(line, kind, name, std::string("missing chunk ") + rule.tag);
      if (rule.need == Need::kAtLeastOne && count < 1)
        fail(line, kind, name, std::string("needs at least 1 ") + rule.tag);
      if (rule.need == Need::kAtLeastTwo && count < 2)
        fail(line, kind, name, std::string("needs at least 2 ") + rule.tag);
    }
    for (const auto& [group, members] : groups) {
      std::string names;
      const MenuBlockSource* found = nullptr;
      for (size_t i : members) {
        names += (names.empty() ? "" : " or ") + std::string(rules[i].tag);
        for (const MenuBlockSource* block : given[i]) {
          // Each member comes at most once by now, so a second find is another alternative. An
          // SBIT with both BITM and SBIT gives "only one of BITM or SBIT...".
          if (found != nullptr) fail(block->line, kind, name, "only one of " + names + "...");
          found = block;
        }
      }
      // For an optional group, finding nothing is fine: a LBOX may leave out both LBF and LBFS.
      if (found == nullptr && rules[members.front()].need == Need::kRequired)
        fail(line, kind, name, "missing one of " + names);
    }
    checkSpecialRules(rules, given, kind, name, line);

    // Writes by the order of the rules and not of the input, to match the order in which the
    // reader searches. Blocks that share a rule keep their given order, which matters for repeated
    // ones such as the variants of a TXVR.
    for (size_t i = 0; i < rules.size(); ++i) {
      for (const MenuBlockSource* block : given[i]) {
        if (!block->form) {
          form.chunk(block->tag).raw(block->data);
        } else if (block->tag == "BITM") {
          if (!block->bitmap) fail(block->line, kind, name, "FORM BITM needs its picture");
          addBitmap(form, *block->bitmap);
        } else {
          // The tag of the form is the owner for the next level, so a TXVE is checked by the rules
          // listed under that name. It has no name of its own, and errors give the line of the
          // form.
          const std::string owner = block->tag;
          IffForm& nested = form.form(block->tag);
          ownBlocks(nested, owner, "", block->line, block->blocks);
        }
      }
    }
  }

  // What the tables cannot say: TXID goes with LANG, and an empty initial
  // text of a TXED needs its TXMX.
  void checkSpecialRules(const BlockRules& rules, const std::vector<std::vector<const MenuBlockSource*>>& given,
                         const std::string& kind, const std::string& name, int line) const {
    // Returns the first block given for the tag. It is null both when the block was left out and
    // when the kind has no such rule, so kinds without LANG and TXID pass without a special case.
    const auto find = [&](const char* tag) -> const MenuBlockSource* {
      for (size_t i = 0; i < rules.size(); ++i)
        if (std::strcmp(rules[i].tag, tag) == 0 && !given[i].empty()) return given[i].front();
      return nullptr;
    };
    const bool hasLang = find("LANG") != nullptr;
    const MenuBlockSource* textId = find("TXID");
    if (hasLang && textId == nullptr) fail(line, kind, name, "missing chunk TXID after LANG");
    if (!hasLang && textId != nullptr) fail(textId->line, kind, name, "TXID needs LANG");
    if (kind == "TXED") {
      const MenuBlockSource* text = find("TEXT");
      // The layout check has made sure of a closing NUL, so one byte means an empty text.
      if (text != nullptr && text->data.size() <= 1 && find("TXMX") == nullptr)
        fail(line, kind, name, "missing chunk TXMX for an empty text");
    }
  }

  std::string source_;
};

}  // namespace

// Makes placeholder pictures that can be told apart: each frame is filled with one palette index,
// and a count of 0 gives no frames.
BitmapSource solidFrames(int32_t count, int32_t width, int32_t height) {
  BitmapSource bitmap;
  // The odd factors spread the colours, and the casts wrap them into a byte: index 1 is 93, 177
  // and 271 - 256 = 15.
  for (int i = 0; i < 256; ++i)
    bitmap.palette.colors.push_back(Rgb{uint8_t(i * 53 + 40), uint8_t(i * 97 + 80), uint8_t(i * 151 + 120)});
  for (int32_t i = 0; i < count; ++i) {
    BitmapFrameSource frame;
    frame.width = width;
    frame.height = height;
    // Uses the indices 1 to 255 in turn and never 0: frame 0 gets 1, frame 254 gets 255 and frame
    // 255 gets 1 again.
    frame.pixels.assign(size_t(width) * size_t(height), uint16_t(i % 255 + 1));
    bitmap.frames.push_back(std::move(frame));
  }
  return bitmap;
}

// Only the root is held to ELEM; an ELEM may also be a child further down.
std::vector<uint8_t> menuFile(const MenuElementSource& root, const std::string& sourceName) {
  if (root.kind != "ELEM")
    throw DataBuildError(sourceName + ":" + std::to_string(root.line) + ": the root of a menu is an ELEM, not " +
                         root.kind);
  IffForm form("ELEM");
  Writer(sourceName).element(form, root);
  return form.bytes();
}

// Gives one element, with all its children, as a form of its own, whatever its widget kind. An
// unknown kind still throws, from Writer::element.
std::vector<uint8_t> menuElementForm(const MenuElementSource& element, const std::string& sourceName) {
  IffForm form(element.kind);
  Writer(sourceName).element(form, element);
  return form.bytes();
}

// Leaves out TXVE, which has rules but can only stand inside a TXVR. The name must be padded to
// four letters: "KEY " is known, "KEY" is not.
bool isMenuElementKind(const std::string& kind) {
  return kind != "TXVE" && ownerRules().count(kind) != 0;
}

bool isMenuResourceKind(const std::string& kind) {
  return resourceRules().count(kind) != 0;
}

// Empty for an unknown owner, an unknown tag, or a tag the owner takes only as a form. Chunks have
// at least one letter, if only "-", so callers can take an empty result as a no.
std::string menuChunkLayout(const std::string& owner, const std::string& tag) {
  const BlockRules* rules = rulesOf(owner);
  if (rules == nullptr) return "";
  for (const BlockRule& rule : *rules)
    if (!rule.form && rule.tag == tag) return rule.layout;
  return "";
}

// The counterpart for forms: true for INT in a TOGG, false for INT in an ISLT, where it is a
// chunk.
bool menuOwnForm(const std::string& owner, const std::string& formType) {
  const BlockRules* rules = rulesOf(owner);
  if (rules == nullptr) return false;
  for (const BlockRule& rule : *rules)
    if (rule.form && rule.tag == formType) return true;
  return false;
}

}  // namespace databuild
