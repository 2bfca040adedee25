/*
 * Turns the text of a menu into a tree of MenuElementSource and, through menuFile, into the bytes
 * of the menu. The Parser splits the whole text into tokens in its constructor; parseFile then
 * descends from the root element through resources, children and chunks, reading one token after
 * another. The chunks an owner may hold, and the values they take, come from the tables behind
 * menuChunkLayout and menuOwnForm, so the grammar has no list of its own. The first mistake throws
 * with its line. Missing chunks, clashing alternatives and coordinate limits are left to the
 * writer, which gets the line numbers along with the tree.
 */
#include "databuild/MenuDescription.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>

#include "databuild/DataBuildError.h"

namespace databuild {

namespace {

enum class TokenKind { Word, String, Open, Close, End };

// For a String, text holds the characters with the escapes resolved and without quotes, so only
// kind tells "5" from 5. The line is where the token starts; chunk values are matched to their tag
// by it.
struct Token {
  TokenKind kind;
  std::string text;
  int line;
};

// Printable ASCII without the space and the four characters that have a meaning of their own. A
// word therefore ends at a brace even without a space: "ok{" is a word and an opening brace.
bool isWordChar(unsigned char c) {
  return c > 0x20 && c < 0x7F && c != '{' && c != '}' && c != '"' && c != '#';
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A tag of one to four characters, padded with spaces.
std::string padTag(const std::string& word) {
  std::string tag = word;
  while (tag.size() < 4) tag += ' ';
  // Longer words come back as they are; parseChunk refuses them by their size, and the other
  // callers by looking them up in the tables.
  return tag;
}

// Looks at the first letter only, which is enough to tell a tag such as AB3E from a base word or a
// number.
bool isUpperWord(const std::string& word) {
  return !word.empty() && std::isupper(static_cast<unsigned char>(word[0]));
}

// Lowest byte first: 500 in four bytes is F4 01 00 00.
void appendLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

class Parser {
 public:
  // text and pictures are borrowed, not copied, and must outlive the parser. The finished tree
  // holds its own copies.
  Parser(std::string_view text, const std::string& source, const MenuPictures& pictures)
      : text_(text), source_(source), pictures_(pictures) {
    tokenize();
  }

  MenuElementSource parseFile() {
    const Token& first = next();
    if (first.kind != TokenKind::Word) fail(first.line, "a menu starts with its root element");
    MenuElementSource root = parseElement(first);
    // One description holds one root; a second element or a stray brace after it is an error.
    if (peek().kind != TokenKind::End) fail(peek().line, "text after the root element");
    return root;
  }

 private:
  [[noreturn]] void fail(int line, const std::string& what) const {
    throw DataBuildError(source_ + ":" + std::to_string(line) + ": " + what);
  }

  // Strings and comments are handled here, so braces and "#" inside them never reach the grammar.
  // A comment stops before its newline, which the next round counts; otherwise the later line
  // numbers would lag.
  void tokenize() {
    int line = 1;
    size_t i = 0;
    while (i < text_.size()) {
      const auto c = static_cast<unsigned char>(text_[i]);
      if (c == '\n') {
        ++line;
        ++i;
      } else if (c == ' ' || c == '\t' || c == '\r') {
        ++i;
      } else if (c == '#') {
        while (i < text_.size() && text_[i] != '\n') ++i;
      } else if (c == '{') {
        tokens_.push_back({TokenKind::Open, "{", line});
        ++i;
      } else if (c == '}') {
        tokens_.push_back({TokenKind::Close, "}", line});
        ++i;
      } else if (c == '"') {
        // readString moves i past the closing quote. The line stays right because a text cannot
        // run over a line end.
        tokens_.push_back({TokenKind::String, readString(i, line), line});
      } else if (isWordChar(c)) {
        const size_t start = i;
        while (i < text_.size() && isWordChar(static_cast<unsigned char>(text_[i]))) ++i;
        tokens_.push_back({TokenKind::Word, std::string(text_.substr(start, i - start)), line});
      } else {
        fail(line, "unexpected byte " + std::to_string(c));
      }
    }
    // The closing token lets peek and next work without a bounds check, and its text reads well in
    // "found 'end of file'".
    tokens_.push_back({TokenKind::End, "end of file", line});
  }

  // On entry i is at the opening quote, on return just behind the closing one. Bytes above ASCII
  // are taken as they stand, though outside a text they are refused.
  std::string readString(size_t& i, int line) {
    std::string value;
    ++i;
    while (true) {
      if (i >= text_.size() || text_[i] == '\n') fail(line, "text without its closing quote");
      const char c = text_[i++];
      if (c == '"') break;
      if (c != '\\') {
        value += c;
        continue;
      }
      if (i >= text_.size()) fail(line, "text without its closing quote");
      const char e = text_[i++];
      switch (e) {
        case '"':
        case '\\':
          value += e;
          break;
        case 'n':
          value += '\n';
          break;
        case 't':
          value += '\t';
          break;
        case 'x': {
          const int high = i < text_.size() ? hexDigit(text_[i]) : -1;
          const int low = i + 1 < text_.size() ? hexDigit(text_[i + 1]) : -1;
          if (high < 0 || low < 0) fail(line, "\\x needs two hex digits");
          // Texts are stored up to a NUL, so one in the middle would cut the text short and shift
          // the values after it.
          if (high == 0 && low == 0) fail(line, "a text cannot hold a NUL");
          // \x41 gives 4 * 16 + 1 = 65, the letter A.
          value += char(high * 16 + low);
          i += 2;
          break;
        }
        default:
          fail(line, std::string("unknown escape \\") + e);
      }
    }
    return value;
  }

  const Token& peek() const { return tokens_[position_]; }
  const Token& next() {
    const Token& token = tokens_[position_];
    // The End token is never passed, so position_ stays inside tokens_ however often this is
    // called. The references returned stay valid too, since tokens_ no longer changes after the
    // constructor.
    if (token.kind != TokenKind::End) ++position_;
    return token;
  }
  void expect(TokenKind kind, const char* what) {
    const Token& token = next();
    if (token.kind != kind) fail(token.line, std::string("expected ") + what + ", found '" + token.text + "'");
  }
  // A value token on the line.
  bool valueOnLine(int line) const {
    // Looks without consuming, so a caller can report a missing value on the chunk's line instead
    // of taking the next line's word.
    const Token& token = peek();
    return token.line == line && (token.kind == TokenKind::Word || token.kind == TokenKind::String);
  }

  // Reads a whole word as decimal or 0x hex with an optional minus, and checks it against both
  // bounds, which are included. "-0x10" gives -16; "0xFFFFFFFF" is 4294967295 and so fails an
  // int32 range, where -1 must be written instead.
  int64_t integer(const Token& token, int64_t low, int64_t high) const {
    if (token.kind != TokenKind::Word) fail(token.line, "expected a number, found '" + token.text + "'");
    std::string_view text = token.text;
    bool negative = false;
    if (!text.empty() && text[0] == '-') {
      negative = true;
      text.remove_prefix(1);
    }
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
      base = 16;
      // from_chars does not take the prefix itself, even with base 16.
      text.remove_prefix(2);
    }
    uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || magnitude > (uint64_t(1) << 40))
      fail(token.line, "'" + token.text + "' is not a number");
    // The limit of 2^40 on the magnitude keeps the conversion and the negation exact.
    const int64_t value = negative ? -int64_t(magnitude) : int64_t(magnitude);
    if (value < low || value > high)
      fail(token.line, token.text + " outside " + std::to_string(low) + " to " + std::to_string(high));
    return value;
  }

  // Checks the form by hand before converting, because from_chars also takes words such as "inf"
  // and "nan" and stops quietly at trailing characters. "5.", ".5" and "-1e3" pass; "." and "1e"
  // do not.
  float decimal(const Token& token) const {
    if (token.kind != TokenKind::Word) fail(token.line, "expected a number, found '" + token.text + "'");
    const std::string& text = token.text;
    size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    bool digits = false;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) digits = true, ++i;
    if (i < text.size() && text[i] == '.') {
      ++i;
      while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) digits = true, ++i;
    }
    if (digits && i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
      ++i;
      if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
      bool exponent = false;
      while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) exponent = true, ++i;
      // An exponent mark needs digits of its own, so "1e" fails although digits came before it.
      digits = exponent;
    }
    if (!digits || i != text.size()) fail(token.line, "'" + text + "' is not a decimal number");
    float value = 0.0f;
    // from_chars refuses a leading plus, so it is stepped over. A value too large for a float,
    // such as 1e50, reports an error here.
    const auto [end, error] = std::from_chars(text.data() + (text[0] == '+' ? 1 : 0), text.data() + text.size(), value);
    if (error != std::errc() || !std::isfinite(value)) fail(token.line, "'" + text + "' is out of range");
    return value;
  }

  std::string textValue(const Token& token) const {
    if (token.kind != TokenKind::String && token.kind != TokenKind::Word)
      fail(token.line, "expected a text, found '" + token.text + "'");
    return token.text;
  }

  // A chunk of the owner, its values on the line of its tag.
  MenuBlockSource parseChunk(const Token& tagToken, const std::string& owner) {
    const std::string tag = padTag(tagToken.text);
    if (tag.size() != 4) fail(tagToken.line, "'" + tagToken.text + "' is no four-letter tag");
    // An empty layout means that the owner has no such chunk. A chunk without values has the
    // layout "-", so the two cannot be confused.
    const std::string layout = menuChunkLayout(owner, tag);
    if (layout.empty()) fail(tagToken.line, trim(owner) + " has no chunk " + trim(tag));
    MenuBlockSource block;
    block.tag = tag;
    block.line = tagToken.line;
    const int line = tagToken.line;
    // The letters are taken in order, each using one value and appending its bytes; "iiis" gives
    // three 32-bit integers and a text with its NUL.
    for (char letter : layout) {
      if (letter == '-') continue;
      if (letter == 'l') {
        if (!valueOnLine(line)) fail(line, trim(tag) + " needs its list of frames");
        // A list has no count: it runs to the end of the line, to a quoted text or to an
        // upper-case word that starts another chunk. Its end mark, -1 or -2, is written in the
        // description as a normal number and checked by the writer.
        while (valueOnLine(line) && peek().kind == TokenKind::Word && !isUpperWord(peek().text))
          appendLe(block.data, uint32_t(int32_t(integer(next(), INT32_MIN, INT32_MAX))), 4);
        continue;
      }
      if (!valueOnLine(line)) fail(line, trim(tag) + " needs more values (" + layout + ")");
      const Token& value = next();
      switch (letter) {
        case 'i':
          appendLe(block.data, uint32_t(int32_t(integer(value, INT32_MIN, INT32_MAX))), 4);
          break;
        case 'u':
          block.data.push_back(uint8_t(integer(value, 0, 255)));
          break;
        case 'b':
          // A key can be given as "A" or as its number, 65. The quotes decide: a bare A would be
          // read as a number and refused.
          if (value.kind == TokenKind::String) {
            if (value.text.size() != 1) fail(value.line, "a character is one byte");
            block.data.push_back(uint8_t(value.text[0]));
          } else {
            // Signed and unsigned spellings both fit the one byte: -1 and 255 give FF.
            block.data.push_back(uint8_t(integer(value, -128, 255)));
          }
          break;
        case 'f': {
          const float number = decimal(value);
          uint32_t bits = 0;
          // Copies the bits of the float, so 1.0 is stored as 00 00 80 3F.
          std::memcpy(&bits, &number, 4);
          appendLe(block.data, bits, 4);
          break;
        }
        case 's': {
          const std::string text = textValue(value);
          block.data.insert(block.data.end(), text.begin(), text.end());
          block.data.push_back(0);
          break;
        }
        case 'c': {
          // No NUL is added; the length of the chunk bounds the characters. The quotes are
          // required so that a list of digits is not taken for a number.
          if (value.kind != TokenKind::String) fail(value.line, "characters are a quoted text");
          block.data.insert(block.data.end(), value.text.begin(), value.text.end());
          break;
        }
        default:
          break;
      }
    }
    return block;
  }

  static std::string trim(std::string tag) {
    while (!tag.empty() && tag.back() == ' ') tag.pop_back();
    return tag;
  }

  // "picture NAME" or "frames COUNT WIDTH HEIGHT" (the first token read).
  BitmapSource parsePicture(const Token& word) {
    // A named picture is copied out of the table, so several bitmaps may use the same name. The
    // other word, frames, builds its pictures from the three numbers that follow.
    if (word.text == "picture") {
      if (!valueOnLine(word.line)) fail(word.line, "picture needs its name");
      const Token& name = next();
      const auto it = pictures_.find(name.text);
      if (it == pictures_.end()) fail(name.line, "no picture '" + name.text + "'");
      return it->second;
    }
    const int32_t count = int32_t(integer(next(), 1, 256));
    const int32_t width = int32_t(integer(next(), 1, 4096));
    const int32_t height = int32_t(integer(next(), 1, 4096));
    return solidFrames(count, width, height);
  }

  // The body of a FORM of the owner's own, up to its closing brace.
  MenuBlockSource parseOwnForm(const Token& formWord, const std::string& owner) {
    const Token& typeToken = next();
    if (typeToken.kind != TokenKind::Word && typeToken.kind != TokenKind::String)
      fail(typeToken.line, "FORM needs its type");
    const std::string type = padTag(typeToken.text);
    // The owner decides which forms it takes. The type then becomes the owner of the chunks
    // inside, so those of a TOGG's INT are looked up under "INT ".
    if (!menuOwnForm(owner, type)) fail(typeToken.line, trim(owner) + " has no FORM " + trim(type));
    MenuBlockSource block;
    block.tag = type;
    block.form = true;
    block.line = formWord.line;
    expect(TokenKind::Open, "{");
    while (peek().kind != TokenKind::Close) {
      const Token& word = next();
      if (word.kind != TokenKind::Word) fail(word.line, "expected a chunk, found '" + word.text + "'");
      // A BITM holds one picture source and no chunks; each other form holds chunks only.
      if (type == "BITM") {
        if (word.text != "picture" && word.text != "frames") fail(word.line, "a FORM BITM holds a picture or frames");
        if (block.bitmap) fail(word.line, "one picture a bitmap");
        block.bitmap = parsePicture(word);
      } else {
        block.blocks.push_back(parseChunk(word, type));
      }
    }
    // Takes the closing brace that ended the loop. If the text ends first, the loop meets the End
    // token, which is no word, and fails.
    next();
    if (type == "BITM" && !block.bitmap) fail(block.line, "FORM BITM needs a picture or frames");
    return block;
  }

  MenuResourceSource parseResource(const Token& kindToken) {
    MenuResourceSource resource;
    resource.kind = padTag(kindToken.text);
    resource.line = kindToken.line;
    if (!isMenuResourceKind(resource.kind)) fail(kindToken.line, "no resource kind " + kindToken.text);
    // The name may be left out; whatever stands between the kind and the brace is taken for it. A
    // "name" line in the body replaces it.
    if (peek().kind == TokenKind::Word || peek().kind == TokenKind::String) resource.name = next().text;
    expect(TokenKind::Open, "{");
    while (peek().kind != TokenKind::Close) {
      const Token& word = next();
      if (word.kind != TokenKind::Word) fail(word.line, "expected a chunk, found '" + word.text + "'");
      if (word.text == "picture" || word.text == "frames") {
        if (resource.kind != "BITM") fail(word.line, "only a BITM holds a picture");
        if (resource.bitmap) fail(word.line, "one picture a bitmap");
        resource.bitmap = parsePicture(word);
      } else if (word.text == "name") {
        resource.name = textValue(next());
      } else {
        // Any word left over is tried as a chunk, so a misspelt one fails there as a chunk that
        // the kind does not have.
        resource.blocks.push_back(parseChunk(word, resource.kind));
      }
    }
    next();
    return resource;
  }

  // Reads one element from behind its kind to its closing brace and calls itself for the children.
  // Blocks may come in any order, as the writer sorts them by its tables; only blocks with the
  // same tag keep the order given.
  MenuElementSource parseElement(const Token& kindToken) {
    MenuElementSource element;
    element.kind = padTag(kindToken.text);
    element.line = kindToken.line;
    if (!isMenuElementKind(element.kind)) fail(kindToken.line, "no widget kind " + kindToken.text);
    if (peek().kind == TokenKind::Word || peek().kind == TokenKind::String) element.name = next().text;
    expect(TokenKind::Open, "{");
    while (peek().kind != TokenKind::Close) {
      const Token& word = next();
      if (word.kind != TokenKind::Word) fail(word.line, "expected a block, found '" + word.text + "'");
      const std::string& w = word.text;
      if (w == "name") {
        element.name = textValue(next());
      } else if (w == "rect" || w == "ptwh" || w == "pt") {
        // The three forms share rect and rectKind, so a second one would overwrite the first. With
        // pt only the first two numbers are set.
        if (element.rectKind != MenuRectKind::kNone) fail(word.line, "one rectangle an element");
        element.rectKind = w == "rect" ? MenuRectKind::kRect : w == "ptwh" ? MenuRectKind::kPointSize : MenuRectKind::kPoint;
        const int count = w == "pt" ? 2 : 4;
        for (int i = 0; i < count; ++i) {
          if (!valueOnLine(word.line)) fail(word.line, w + " needs " + std::to_string(count) + " numbers");
          element.rect[i] = int32_t(integer(next(), INT32_MIN, INT32_MAX));
        }
      } else if (w == "gate") {
        // Both gate and gatd may be read here; the writer refuses the pair.
        element.gate = true;
      } else if (w == "gatd") {
        element.gateNone = true;
      } else if (w == "shared") {
        expect(TokenKind::Open, "{");
        while (peek().kind != TokenKind::Close) {
          const Token& kind = next();
          if (kind.kind != TokenKind::Word && kind.kind != TokenKind::String)
            fail(kind.line, "expected a resource, found '" + kind.text + "'");
          element.shared.push_back(parseResource(kind));
        }
        next();
      } else if (w == "children") {
        expect(TokenKind::Open, "{");
        while (peek().kind != TokenKind::Close) {
          const Token& kind = next();
          if (kind.kind != TokenKind::Word && kind.kind != TokenKind::String)
            fail(kind.line, "expected an element, found '" + kind.text + "'");
          // Counts the levels below the root, so that deep nesting ends in an error with a line
          // and not in an exhausted stack. 32 levels of children pass, the next one fails.
          if (++depth_ > kMaxDepth) fail(kind.line, "elements nested too deep");
          element.children.push_back(parseElement(kind));
          --depth_;
        }
        next();
      } else if (w == "FORM") {
        // FORM is an upper-case word too, so it must be tested before the chunks.
        element.blocks.push_back(parseOwnForm(word, element.kind));
      } else if (isUpperWord(w)) {
        element.blocks.push_back(parseChunk(word, element.kind));
      } else {
        fail(word.line, "unknown word '" + w + "'");
      }
    }
    if (peek().kind == TokenKind::End) fail(peek().line, "missing closing brace");
    next();
    return element;
  }

  static constexpr int kMaxDepth = 32;

  std::string_view text_;
  std::string source_;
  // A reference into the caller's table, used only while parsing.
  const MenuPictures& pictures_;
  std::vector<Token> tokens_;
  size_t position_ = 0;
  int depth_ = 0;
};

}  // namespace

// The parser lives for this one call, so the borrowed text and pictures need to last no longer
// than that.
MenuElementSource parseMenuDescription(std::string_view text, const std::string& sourceName,
                                       const MenuPictures& pictures) {
  return Parser(text, sourceName, pictures).parseFile();
}

// sourceName goes to both steps, so errors of the parser and of the writer read alike.
std::vector<uint8_t> buildMenuFromDescription(std::string_view text, const std::string& sourceName,
                                              const MenuPictures& pictures) {
  return menuFile(parseMenuDescription(text, sourceName, pictures), sourceName);
}

}  // namespace databuild
