/*
 * Translates script text into the binary blocks of a script file. Assembler::run reads the text
 * once, line by line, splits each line into words and treats them according to the open section:
 * instructions go to the current function's code, the other sections to blocks of their own. Names
 * become CRCs, and a jump carries its label's CRC instead of an offset, so no second pass is
 * needed; labels and jumps are only collected to be checked at the function's 'end'.
 * addScriptBlocks then places the results in an IFF form, either the caller's or the one
 * scriptFile makes.
 */
#include "databuild/ScriptAssembler.h"

#include <cstring>
#include <map>
#include <memory>
#include <set>

#include "databuild/DataBuildError.h"
#include "engine/engine/Crc.h"
#include "game/mission/ScriptWords.h"

namespace databuild {

namespace {

constexpr size_t kMaxArguments = 8;
constexpr size_t kShortText = 32;
constexpr size_t kMaxCrcName = 39;
constexpr uint32_t kTypeLong = 0x1ad37674;
constexpr uint32_t kTypeInt = 0xeb1003a3;

struct FixedWord {
  const char* name;
  uint32_t word;
};

// Words that are not the CRC of their name.
constexpr FixedWord kFixedWords[] = {
    {"SYS_EventEnable", ScriptWords::kSysEventEnable},
    {"SYS_EventDisable", ScriptWords::kSysEventDisable},
    {"SYS_EventSet", ScriptWords::kSysEventSet},
    // The gameflow commands that open the save, load and history screens
    // have no name of their own: these names stand for their words.
    {"GF_SaveGame", 0x193ce200u},
    {"GF_LoadGame", 0x695c3c00u},
    {"GF_History", 0xce4e7b00u},
};

// Low byte first on any host: 0x12345678 becomes 78 56 34 12.
void putWord(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(uint8_t(value >> shift));
}

// The copy supplies the terminating NUL that crcString's argument needs; a view into the middle of
// a line has none.
uint32_t crcOf(std::string_view name) { return crcString(std::string(name).c_str()); }

// The core command whose name has this CRC, whatever its low byte, or 0.
uint32_t coreWordOf(uint32_t crc) {
  for (uint32_t word : ScriptWords::kCoreSet) {
    // The low byte holds the size of the operands, so only the upper 24 bits identify a command.
    if ((word & ~0xffu) == (crc & ~0xffu)) return word;
  }
  return 0;
}

// Serves a single run, since the line count and the output are not reset. It keeps a view of the
// text and a reference to the source name, so both must outlive it.
class Assembler {
 public:
  Assembler(std::string_view text, const std::string& source) : text(text), source(source) {}

  ScriptAssembly run() {
    enum class Section { kNone, kFunction, kFlags, kCrcs, kProperties } section = Section::kNone;
    // Values and names are gathered apart because the block holds all the values before the first
    // name.
    std::vector<uint32_t> crcValues;
    std::vector<std::string> crcNames;
    std::vector<uint8_t> code;
    // The current function's header: name CRC, one optional word, argument count and argument
    // words. The code size completes it at 'end', when it is known.
    std::vector<uint8_t> head;
    size_t start = 0;
    // The <= lets the text after the last newline, even when empty, pass as a line; start then
    // becomes size + 1 and the loop ends.
    while (start <= text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      ++line;
      const std::vector<std::string> words = tokens(text.substr(start, end - start));
      start = end + 1;
      if (words.empty()) continue;
      const std::string& first = words[0];
      // Only a lone 'end' closes a section. In a crcs section, 'end' beside other names on its
      // line is a name like them.
      if (section != Section::kNone && first == "end" && words.size() == 1) {
        if (section == Section::kFunction) {
          checkJumps();
          // The size is in bytes, so three words of code give 12.
          putWord(head, uint32_t(code.size()));
          out.func.insert(out.func.end(), head.begin(), head.end());
          out.func.insert(out.func.end(), code.begin(), code.end());
        }
        section = Section::kNone;
        continue;
      }
      switch (section) {
        case Section::kNone:
          if (first == "form") {
            expect(words.size() == 2 && words[1].size() == 4, "form takes a four-character type");
            out.formType = words[1];
          } else if (first == "function") {
            expect(words.size() >= 2, "function needs a name");
            defineFunction(words[1]);
            head.clear();
            code.clear();
            labels.clear();
            jumps.clear();
            const uint32_t count = words.size() > 2 ? uint32_t(number(words[2])) : 0;
            // A negative count has become a huge unsigned one by now and fails here too. This
            // check must precede the next, where 4 + count could otherwise wrap around.
            expect(count <= kMaxArguments, "at most 8 arguments");
            expect(words.size() <= 4 + count, "more argument words than arguments");
            putWord(head, crcOf(words[1]));
            putWord(head, words.size() > 3 ? uint32_t(number(words[3])) : 0);
            putWord(head, count);
            // Arguments without a word get 0: 'function Foo 2 0 5' writes the argument words 5 and
            // 0.
            for (uint32_t i = 0; i < count; ++i) {
              putWord(head, 4 + i < words.size() ? uint32_t(number(words[4 + i])) : 0);
            }
            section = Section::kFunction;
          } else if (first == "flags") {
            out.hasFlags = true;
            section = Section::kFlags;
          } else if (first == "crcs") {
            out.hasCrcs = true;
            section = Section::kCrcs;
          } else if (first == "properties") {
            out.hasProperties = true;
            section = Section::kProperties;
          } else {
            fail("'" + first + "' outside a section");
          }
          break;
        case Section::kFunction:
          instruction(words, code);
          break;
        case Section::kFlags:
          expect(words.size() == 3 && (first == "long" || first == "int"), "a flag is: long|int NAME VALUE");
          putWord(out.flags, crcOf(words[1]));
          putWord(out.flags, first == "long" ? kTypeLong : kTypeInt);
          putWord(out.flags, uint32_t(number(words[2])));
          break;
        case Section::kCrcs:
          // Duplicates are kept, and the order of the names matches that of the values.
          for (const std::string& name : words) {
            expect(name.size() <= kMaxCrcName, "a CRC name has at most 39 characters");
            crcValues.push_back(crcOf(name));
            crcNames.push_back(name);
          }
          break;
        case Section::kProperties:
          property(words);
          break;
      }
    }
    expect(section == Section::kNone, "a section is not closed with 'end'");
    // Repeated crcs sections end up in one block, and a section without names still gives a block
    // with the count 0.
    if (out.hasCrcs) {
      putWord(out.crcs, uint32_t(crcValues.size()));
      for (uint32_t value : crcValues) putWord(out.crcs, value);
      for (const std::string& name : crcNames) {
        out.crcs.insert(out.crcs.end(), name.begin(), name.end());
        out.crcs.push_back(0);
      }
    }
    return out;
  }

 private:
  [[noreturn]] void fail(const std::string& what) const { failAt(line, what); }
  // Takes the line separately because a missing label is noticed at 'end' but reported where the
  // jump stands.
  [[noreturn]] void failAt(int at, const std::string& what) const {
    throw DataBuildError(source + ":" + std::to_string(at) + ": " + what);
  }
  void expect(bool condition, const char* what) const {
    if (!condition) fail(what);
  }

  // Blank- and comma-separated words; "..." keeps blanks; ";" ends the line.
  std::vector<std::string> tokens(std::string_view text) const {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size()) {
      const char c = text[i];
      if (c == ';') break;
      if (c == ' ' || c == '\t' || c == '\r' || c == ',') {
        ++i;
        continue;
      }
      // Blanks, commas and semicolons inside the quotes are text, and "" gives an empty word. The
      // quotes are dropped, so later steps cannot tell a quoted word from a bare one. A quote
      // within a bare word does not open a string.
      if (c == '"') {
        const size_t close = text.find('"', i + 1);
        if (close == std::string_view::npos) fail("unterminated \"");
        words.emplace_back(text.substr(i + 1, close - i - 1));
        i = close + 1;
        continue;
      }
      size_t j = i;
      while (j < text.size() && text[j] != ' ' && text[j] != '\t' && text[j] != '\r' && text[j] != ',' &&
             text[j] != ';')
        ++j;
      words.emplace_back(text.substr(i, j - i));
      i = j;
    }
    return words;
  }

  // Looks only at the start of the word; number and real check the rest. An empty word is no
  // number, and neither is .5: as an operand it would be hashed as a name, so a fraction there
  // needs a digit before the point.
  static bool isNumber(const std::string& word) {
    const size_t digit = (word[0] == '-' || word[0] == '+') ? 1 : 0;
    return digit < word.size() && word[digit] >= '0' && word[digit] <= '9';
  }

  // A 32-bit integer: decimal (signed) or 0x hex (any 32-bit pattern). A
  // leading 0 does not make it octal: 010 is ten.
  int64_t number(const std::string& word) const {
    if (word.empty() || !isNumber(word)) fail("'" + word + "' is not a number");
    size_t i = (word[0] == '-' || word[0] == '+') ? 1 : 0;
    const bool negative = word[0] == '-';
    uint64_t base = 10;
    if (word.size() > i + 1 && word[i] == '0' && (word[i + 1] == 'x' || word[i + 1] == 'X')) {
      base = 16;
      i += 2;
    }
    if (i == word.size()) fail("'" + word + "' is not a number");
    uint64_t magnitude = 0;
    for (; i < word.size(); ++i) {
      const char c = word[i];
      // Starting at base makes any other character fail the test below, as a letter does in a
      // decimal number.
      uint64_t digit = base;
      if (c >= '0' && c <= '9') {
        digit = uint64_t(c - '0');
      } else if (c >= 'a' && c <= 'f') {
        digit = uint64_t(c - 'a' + 10);
      } else if (c >= 'A' && c <= 'F') {
        digit = uint64_t(c - 'A' + 10);
      }
      if (digit >= base) fail("'" + word + "' is not a number");
      magnitude = magnitude * base + digit;
      // Testing after every digit also keeps the 64-bit magnitude from overflowing, however long
      // the word is.
      if (magnitude > UINT32_MAX) fail("'" + word + "' is not a 32-bit number");
    }
    const int64_t value = negative ? -int64_t(magnitude) : int64_t(magnitude);
    // The accepted range is thus -2147483648 to 4294967295. Callers cast to uint32_t, so -1 and
    // 0xffffffff give the same bits.
    if (value < INT32_MIN) fail("'" + word + "' is not a 32-bit number");
    return value;
  }

  // A scale of 0 means that no point has been seen, which is also how a second point is refused.
  // In 2.25 the digits add 2, then 2 x 0.1, then 5 x 0.01. Exponents are not accepted.
  float real(const std::string& word) const {
    // Decimal only, whatever the locale: digits, one point, digits.
    size_t i = (word[0] == '-' || word[0] == '+') ? 1 : 0;
    double value = 0.0;
    double scale = 0.0;
    bool digits = false;
    for (; i < word.size(); ++i) {
      const char c = word[i];
      if (c >= '0' && c <= '9') {
        digits = true;
        if (scale == 0.0) {
          value = value * 10.0 + (c - '0');
        } else {
          value += (c - '0') * scale;
          scale /= 10.0;
        }
      } else if (c == '.' && scale == 0.0) {
        scale = 0.1;
      } else {
        fail("'" + word + "' is not a number");
      }
    }
    if (!digits) fail("'" + word + "' is not a number");
    return float(word[0] == '-' ? -value : value);
  }

  // The order of the tests decides what a word means: comparison signs give 0 to 5, then come the
  // reserved words, then s, a or l with a digit from 0 to 7 (s3 is 11, a0 is 16, l7 is 31), then
  // $names and numbers. Whatever is left is hashed as a name.
  uint32_t operand(const std::string& word) const {
    static const char* const kCompares[] = {"==", "!=", "<", "<=", ">", ">="};
    for (uint32_t i = 0; i < 6; ++i) {
      if (word == kCompares[i]) return i;
    }
    if (word == "result") return 0;
    if (word == "cond") return 1;
    if (word.size() == 2 && word[1] >= '0' && word[1] <= '7') {
      if (word[0] == 's') return 8 + uint32_t(word[1] - '0');
      if (word[0] == 'a') return 16 + uint32_t(word[1] - '0');
      if (word[0] == 'l') return 24 + uint32_t(word[1] - '0');
    }
    // The $ forces a name where the plain word has another meaning: $s3 is the CRC of "s3", not
    // 11.
    if (word[0] == '$') {
      expect(word.size() > 1, "'$' needs a name");
      return crcOf(std::string_view(word).substr(1));
    }
    if (isNumber(word)) {
      // A decimal point selects the float's bit pattern: 1.0 gives 0x3f800000, while 1 gives 1.
      if (word.find('.') != std::string::npos) {
        const float value = real(word);
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof(bits));
        return bits;
      }
      return uint32_t(number(word));
    }
    return crcOf(word);
  }

  // Function names are CRCs, and the machine finds the first of a name:
  // a second one would never run.
  void defineFunction(const std::string& name) {
    // Keyed by CRC, so two different names that collide are refused as well. The map is kept for
    // the whole text, unlike the labels, and try_emplace leaves the first definition in place for
    // the message.
    const uint32_t crc = crcOf(name);
    const auto [known, added] = functions.try_emplace(crc, name, line);
    if (added) return;
    const auto& [firstName, firstLine] = known->second;
    if (firstName == name)
      fail("function '" + name + "' is defined twice (first at line " + std::to_string(firstLine) + ")");
    fail("function '" + name + "' has the name CRC of '" + firstName + "' (line " + std::to_string(firstLine) + ")");
  }

  // Labels are local to their function: every jump needs its label there.
  void checkJumps() const {
    // Labels further down are known by now, so forward jumps pass.
    for (const Jump& jump : jumps) {
      if (labels.count(jump.label) == 0) failAt(jump.line, "_Goto " + jump.text + ": no such label in this function");
    }
  }

  void instruction(const std::vector<std::string>& words, std::vector<uint8_t>& code) {
    const std::string& name = words[0];
    if (words.size() == 1 && name == "{") {
      putWord(code, ScriptWords::kBeginBlock);
      return;
    }
    if (words.size() == 1 && name == "}") {
      putWord(code, ScriptWords::kEndBlock);
      return;
    }
    // 'loop:' is short for the label command with the CRC of "loop". The name is hashed without
    // operand's special cases, so a jump to 's1:' has to be written with $s1.
    if (words.size() == 1 && name.size() > 1 && name.back() == ':') {
      const uint32_t label = crcOf(std::string_view(name).substr(0, name.size() - 1));
      putWord(code, ScriptWords::kLabel);
      putWord(code, label);
      labels.insert(label);
      return;
    }
    const uint32_t parameterBytes = uint32_t(words.size() - 1) * 4;
    // The size must fit the command word's low byte, so 63 operands (252 bytes) are the most.
    expect(parameterBytes <= 0xff, "too many operands");
    uint32_t word = 0;
    if (isNumber(name)) {
      word = uint32_t(number(name));
      // A command given as a number already states its operand size: 0x12345608 needs two
      // operands.
      if ((word & 0xff) != parameterBytes) fail("the word's low byte does not match its operand count");
    } else {
      word = scriptCommandWord(name, parameterBytes);
      // A fixed word, or a core command by name, has one operand count; the
      // owners' commands are not known here and take any.
      const uint32_t core = coreWordOf(word);
      // For a command outside the core set the word was built from this very operand count, so the
      // test below passes. A core command is compared with the low byte of its entry in the set,
      // and a fixed word with its own.
      const uint32_t expected = core != 0 ? core : word;
      if ((expected & 0xff) != parameterBytes) {
        fail("'" + name + "' takes " + std::to_string((expected & 0xff) / 4) + " operands, not " +
             std::to_string(words.size() - 1));
      }
    }
    putWord(code, word);
    for (size_t i = 1; i < words.size(); ++i) putWord(code, operand(words[i]));
    // Compares the finished word, so labels and jumps are recorded however the command was
    // spelled, by name or as a number.
    if (word == ScriptWords::kLabel) labels.insert(operand(words[1]));
    if (word == ScriptWords::kGoto) jumps.push_back(Jump{operand(words[1]), line, words[1]});
  }

  void property(const std::vector<std::string>& words) {
    ScriptProperty property;
    const std::string& key = words[0];
    if (isNumber(key)) {
      property.key = uint32_t(number(key));
    } else {
      // PROP_X and X give the same key, as the prefix is dropped before hashing.
      property.key = crcOf(key.rfind("PROP_", 0) == 0 ? std::string_view(key).substr(5) : std::string_view(key));
    }
    // A type word holds for all the values after it until the next type word, and the values are
    // packed without gaps: 'i32 3 4 f32 0.5' gives 12 bytes. A key alone gives empty content.
    enum class Kind { kNone, kInt, kFloat, kShortText, kText } kind = Kind::kNone;
    for (size_t i = 1; i < words.size(); ++i) {
      const std::string& word = words[i];
      if (word == "i32") {
        kind = Kind::kInt;
      } else if (word == "f32") {
        kind = Kind::kFloat;
      } else if (word == "text32") {
        kind = Kind::kShortText;
      } else if (word == "text") {
        kind = Kind::kText;
      } else if (kind == Kind::kInt) {
        putWord(property.content, uint32_t(number(word)));
      } else if (kind == Kind::kFloat) {
        const float value = real(word);
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof(bits));
        putWord(property.content, bits);
      } else if (kind == Kind::kShortText) {
        expect(word.size() <= kShortText, "a text32 holds at most 32 characters");
        // The field is 32 bytes whatever the text, padded with zeros; a text of exactly 32
        // characters has no NUL after it.
        std::vector<uint8_t> field(kShortText, 0);
        std::memcpy(field.data(), word.data(), word.size());
        property.content.insert(property.content.end(), field.begin(), field.end());
      } else if (kind == Kind::kText) {
        property.content.insert(property.content.end(), word.begin(), word.end());
        // Unlike text32, the length follows the text: "abc" takes 4 bytes.
        property.content.push_back(0);
      } else {
        fail("a property value needs its type first (i32, f32, text32, text)");
      }
    }
    out.properties.push_back(std::move(property));
  }

  // The CRC cannot be turned back into a name, so the jump keeps its operand as written, with its
  // line, for the error message.
  struct Jump {
    uint32_t label;
    int line;
    std::string text;
  };

  std::string_view text;
  const std::string& source;
  int line = 0;
  ScriptAssembly out;
  std::map<uint32_t, std::pair<std::string, int>> functions;  // name CRC: name and line
  std::set<uint32_t> labels;                                  // of the function being assembled
  std::vector<Jump> jumps;
};

}  // namespace

// Puts the operand size in place of the CRC's low byte: a CRC of 0x12345678 with 8 bytes of
// operands gives 0x12345608. Fixed words are returned whole, and parameterBytes is ignored for
// them.
uint32_t scriptCommandWord(std::string_view name, uint32_t parameterBytes) {
  for (const FixedWord& fixed : kFixedWords) {
    if (name == fixed.name) return fixed.word;
  }
  return (crcOf(name) & ~0xffu) | (parameterBytes & 0xffu);
}

ScriptAssembly assembleScript(std::string_view text, const std::string& sourceName) {
  return Assembler(text, sourceName).run();
}

void addPropertyList(IffForm& form, const std::vector<ScriptProperty>& properties) {
  IffForm& list = form.form("PLST");
  for (const ScriptProperty& property : properties) {
    std::string tag(4, '\0');
    // The key itself serves as the chunk's tag, low byte first: 0x44434241 becomes "ABCD". The tag
    // may hold NULs, which is why the string is made with its length of 4.
    for (int i = 0; i < 4; ++i) tag[size_t(i)] = char(property.key >> (8 * i));
    list.form("PROP").chunk(tag).raw(property.content);
  }
}

void addScriptBlocks(IffForm& form, const ScriptAssembly& assembly) {
  // The flags, not the sizes, decide here: a section that was opened but left empty still gets its
  // block, while FUNC needs at least one function.
  if (assembly.hasCrcs) form.chunk("CRCS").raw(assembly.crcs);
  if (assembly.hasProperties) addPropertyList(form, assembly.properties);
  if (assembly.hasFlags) form.chunk("FLGS").raw(assembly.flags);
  if (!assembly.func.empty()) form.chunk("FUNC").raw(assembly.func);
}

std::vector<uint8_t> scriptFile(const ScriptAssembly& assembly) {
  IffForm form(assembly.formType);
  addScriptBlocks(form, assembly);
  return form.bytes();
}

}  // namespace databuild
