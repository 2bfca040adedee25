// The IFF description format:
//
//     # A comment runs from "#" to the end of the line.
//     FORM TEST {              # a FORM with its four-character form type
//       CHUNK INFO {           # a chunk with its four-character tag
//         i32 5 -7 0x10        # values, as many as fit on the line
//         i16 3
//         u8 1 255
//         f32 1.5 -2e3
//         str "text"           # the text and its NUL
//         hex 00ff 10          # bytes as pairs of hex digits
//         tag ABCD             # four characters without a NUL
//       }
//       FORM "0012" { }        # a quoted tag may hold spaces: "AV  "
//     }
//
// A file holds one or more blocks, written one after another. Directives:
// i8 u8 i16 u16 i32 u32 (decimal or 0x hex, range-checked for the type), f32
// (decimal only: digits, an optional fraction and exponent; no hex, inf or
// nan), str (quoted; escapes \" \\ \n \r \t and \xHH, no NUL), hex and tag.
// A directive's values follow it on the same line, up to the next directive
// or a closing brace, so "str "hi" i32 7" is two directives. Integers and floats are written little-endian. FORM and
// CHUNK are upper case; FORMs nest at most 64 deep.

#include "databuild/IffDescription.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "databuild/DataBuildError.h"

namespace databuild {

namespace {

// Bounds the recursion of parseBlock, so that a deeply nested description ends in an error instead
// of exhausting the stack.
constexpr int kMaxDepth = 64;

// The tokenizer puts one End token last, which lets the parser look ahead without checking bounds.
// Braces inside quotes become part of a String, not Open or Close.
enum class TokenKind { Word, String, Open, Close, End };

// For a String, text holds the contents with escapes already resolved and without the quotes. The
// line serves error messages and also decides which operands belong to a directive.
struct Token {
  TokenKind kind;
  std::string text;
  int line;
};

// Must name each directive that parseDirective handles: operands() stops at these words, so a name
// left out would be taken as a value of the directive before it on the line.
constexpr const char* kDirectives[] = {"i8", "u8", "i16", "u16", "i32", "u32", "f32", "str", "hex", "tag"};

bool isDirective(const std::string& word) {
  for (const char* directive : kDirectives)
    if (word == directive) return true;
  return false;
}

// Printable ASCII other than space, braces, quote and "#". Those characters end a word even
// without a space, so "TEST{" gives two tokens.
bool isWordChar(unsigned char c) {
  return c > 0x20 && c < 0x7F && c != '{' && c != '}' && c != '"' && c != '#';
}

// The digit's value, or -1 for any other character; callers test for a negative result.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Recursive-descent parser in two passes: the constructor splits the whole text into tokens, then
// parseFile builds the block tree from them. Lexical errors therefore surface before any
// structural one. It keeps a view of the text and a reference to the source name, so both must
// outlive it.
class Parser {
 public:
  Parser(std::string_view text, const std::string& source) : text_(text), source_(source) {
    tokenize();
  }

  // Reads top-level blocks until End. A text that is empty or holds only comments gives no blocks
  // and is an error.
  std::vector<std::unique_ptr<IffBlock>> parseFile() {
    std::vector<std::unique_ptr<IffBlock>> blocks;
    while (peek().kind != TokenKind::End) blocks.push_back(parseBlock(0));
    if (blocks.empty()) fail(peek().line, "no FORM or CHUNK in the description");
    return blocks;
  }

 private:
  [[noreturn]] void fail(int line, const std::string& what) const {
    throw DataBuildError(source_ + ":" + std::to_string(line) + ": " + what);
  }

  // Each branch either moves i forward or throws, so the loop ends. Newlines are counted in one
  // place only, which works because a comment stops before its newline and a string may not
  // contain one.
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
        // readString takes i by reference and moves it past the closing quote.
        tokens_.push_back({TokenKind::String, readString(i, line), line});
      } else if (isWordChar(c)) {
        const size_t start = i;
        while (i < text_.size() && isWordChar(static_cast<unsigned char>(text_[i]))) ++i;
        tokens_.push_back({TokenKind::Word, std::string(text_.substr(start, i - start)), line});
      } else {
        // Reached by control bytes, DEL and bytes from 0x80 up when they stand outside quotes and
        // comments.
        fail(line, "unexpected byte 0x" + hexByte(c));
      }
    }
    tokens_.push_back({TokenKind::End, "end of file", line});
  }

  // Two lower-case digits, high half first: 0x1B gives "1b".
  static std::string hexByte(unsigned char c) {
    const char* digits = "0123456789abcdef";
    return std::string{digits[c >> 4], digits[c & 15]};
  }

  // Reads a quoted string starting at the opening quote; leaves i after the
  // closing quote.
  std::string readString(size_t& i, int line) {
    std::string out;
    ++i;
    for (;;) {
      // Refusing a raw newline keeps the line count right and reports a forgotten quote where the
      // string began.
      if (i >= text_.size() || text_[i] == '\n') fail(line, "string not closed on its line");
      const auto c = static_cast<unsigned char>(text_[i]);
      if (c == '"') {
        ++i;
        return out;
      }
      // A raw tab is allowed, other control bytes are not. Bytes from 0x7F up pass through
      // unchanged, with no check of their encoding.
      if (c < 0x20 && c != '\t') fail(line, "control byte 0x" + hexByte(c) + " in a string");
      if (c != '\\') {
        out += static_cast<char>(c);
        ++i;
        continue;
      }
      if (i + 1 >= text_.size()) fail(line, "string not closed on its line");
      const char e = text_[i + 1];
      // Steps over the backslash and the escape letter, so for \x the two digits are at i and i +
      // 1.
      i += 2;
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'x': {
          // Digits beyond the end of the text count as invalid, so a cut-off escape fails without
          // reading past the view. For \x41 the halves are 4 and 1, giving byte 65.
          const int high = i < text_.size() ? hexDigit(text_[i]) : -1;
          const int low = i + 1 < text_.size() ? hexDigit(text_[i + 1]) : -1;
          if (high < 0 || low < 0) fail(line, "\\x needs two hex digits");
          if (high == 0 && low == 0) fail(line, "\\x00 in a string (strings end at their NUL)");
          out += static_cast<char>(high * 16 + low);
          i += 2;
          break;
        }
        default:
          fail(line, std::string("unknown escape \\") + e);
      }
    }
  }

  const Token& peek() const { return tokens_[next_]; }
  // Never moves past End, so peek() stays within the vector and repeated calls return End again.
  // The returned reference stays valid because tokens_ does not change after construction.
  const Token& take() {
    const Token& token = tokens_[next_];
    if (token.kind != TokenKind::End) ++next_;
    return token;
  }

  std::string describe(const Token& token) const {
    switch (token.kind) {
      case TokenKind::End: return "end of file";
      case TokenKind::String: return "string \"" + token.text + "\"";
      default: return "'" + token.text + "'";
    }
  }

  // Consumes the token even when it is the wrong kind; that does no harm, since fail throws and
  // parsing stops.
  void expect(TokenKind kind, const char* what) {
    const Token& token = take();
    if (token.kind != kind) fail(token.line, std::string("expected ") + what + ", found " + describe(token));
  }

  // Accepts a bare word or a quoted string. The size is counted after escapes are resolved, so
  // "\x41BCD" is a valid tag of four bytes.
  std::string parseTag(const char* what) {
    const Token& token = take();
    if (token.kind != TokenKind::Word && token.kind != TokenKind::String)
      fail(token.line, std::string("expected ") + what + ", found " + describe(token));
    if (token.text.size() != kIffTagSize)
      fail(token.line, std::string(what) + " '" + token.text + "' is not four characters");
    return token.text;
  }

  // Parses one block including its closing brace. depth is the number of FORMs around it: 0 at top
  // level, and a FORM at depth 63 is the deepest accepted. A CHUNK holds no blocks and so is not
  // checked.
  std::unique_ptr<IffBlock> parseBlock(int depth) {
    const Token& keyword = take();
    if (keyword.kind != TokenKind::Word || (keyword.text != "FORM" && keyword.text != "CHUNK"))
      fail(keyword.line, "expected FORM or CHUNK, found " + describe(keyword));
    if (keyword.text == "FORM") {
      if (depth >= kMaxDepth) fail(keyword.line, "FORMs nested deeper than 64");
      auto form = std::make_unique<IffForm>(parseTag("form type"));
      expect(TokenKind::Open, "'{'");
      while (peek().kind != TokenKind::Close) {
        // Tested before the recursive call so that the error names the form left open rather than
        // a missing keyword.
        if (peek().kind == TokenKind::End) fail(peek().line, "FORM " + form->formType() + " not closed");
        form->add(parseBlock(depth + 1));
      }
      take();
      return form;
    }
    // Kept because parseTag returns only text, and the check below needs a line to report.
    const int line = keyword.line;
    const std::string tag = parseTag("chunk tag");
    // The IffChunk constructor refuses this tag too, but its error carries no source or line.
    if (tag == "FORM") fail(line, "a chunk may not be tagged FORM");
    auto chunk = std::make_unique<IffChunk>(tag);
    expect(TokenKind::Open, "'{'");
    while (peek().kind != TokenKind::Close) {
      if (peek().kind == TokenKind::End) fail(peek().line, "CHUNK " + tag + " not closed");
      parseDirective(*chunk);
    }
    take();
    return chunk;
  }

  // The operands of a directive: the words and strings after it on its line
  // up to the next directive (no directive name is a valid operand).
  std::vector<Token> operands(const Token& directive) {
    // Copies of the tokens, at least one. For "i32 5 -7 u8 1" the i32 gets 5 and -7, and u8 stays
    // for the next parseDirective call. A value on the following line is not collected; it is then
    // read as a directive and refused.
    std::vector<Token> out;
    while (peek().line == directive.line &&
           (peek().kind == TokenKind::String || (peek().kind == TokenKind::Word && !isDirective(peek().text))))
      out.push_back(take());
    if (out.empty()) fail(directive.line, directive.text + " without a value");
    return out;
  }

  // Splits off the sign and a 0x prefix, reads the magnitude unsigned, then applies the sign and
  // checks low and high, both inclusive. "-0x10" is read as 16 in base 16 and returns -16; 300 for
  // u8 fails the range check. A leading "+" is refused.
  int64_t parseInteger(const Token& token, int64_t low, int64_t high, const std::string& type) {
    if (token.kind != TokenKind::Word) fail(token.line, type + " value must be a number, found " + describe(token));
    std::string_view s = token.text;
    const bool negative = !s.empty() && s[0] == '-';
    if (negative) s.remove_prefix(1);
    int base = 10;
    // Needs at least one character after the prefix. A bare "0x" stays in base 10, where reading
    // stops at the x and the token is refused.
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
      base = 16;
      s.remove_prefix(2);
    }
    uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), magnitude, base);
    if (s.empty() || error == std::errc::invalid_argument || end != s.data() + s.size())
      fail(token.line, "'" + token.text + "' is not an integer");
    // Any magnitude above 2^32 is out of range for all six types. Stopping it here keeps the
    // conversion to int64_t and the negation below from overflowing.
    const bool tooBig = error == std::errc::result_out_of_range || magnitude > (uint64_t(1) << 32);
    const int64_t value = tooBig ? 0 : (negative ? -int64_t(magnitude) : int64_t(magnitude));
    if (tooBig || value < low || value > high)
      fail(token.line, "'" + token.text + "' out of range for " + type + " (" + std::to_string(low) +
                           " to " + std::to_string(high) + ")");
    return value;
  }

  float parseFloat(const Token& token) {
    if (token.kind != TokenKind::Word) fail(token.line, "f32 value must be a number, found " + describe(token));
    // Decimal only: sign, digits, optional fraction, optional exponent.
    const std::string& s = token.text;
    size_t i = 0;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    // Counts digits on both sides of the point, so "5." and ".5" pass while "." and "-" do not.
    size_t digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
      ++i;
      while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
    }
    bool valid = digits > 0;
    if (valid && i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
      ++i;
      if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
      size_t exponentDigits = 0;
      while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++exponentDigits;
      // An exponent mark needs digits after it: "1e" and "1e+" are refused.
      valid = exponentDigits > 0;
    }
    if (!valid || i != s.size()) fail(token.line, "'" + s + "' is not a decimal number");
    // from_chars takes no leading "+" and ignores the locale.
    const size_t skip = s[0] == '+' ? 1 : 0;
    float value = 0;
    const auto [end, error] = std::from_chars(s.data() + skip, s.data() + s.size(), value);
    // The syntax was checked above, so what fails here is the magnitude, such as 1e39.
    if (error != std::errc() || end != s.data() + s.size() || !std::isfinite(value))
      fail(token.line, "'" + s + "' out of range for f32");
    return value;
  }

  // Reads one directive with its operands and appends the encoded values to the chunk. Operands
  // are checked here even where IffChunk checks again, because only the errors raised here give
  // the source and line.
  void parseDirective(IffChunk& chunk) {
    const Token directive = take();
    if (directive.kind != TokenKind::Word)
      fail(directive.line, "expected a value directive, found " + describe(directive));
    const std::string& d = directive.text;
    struct IntegerType {
      const char* name;
      int64_t low;
      int64_t high;
    };
    static constexpr IntegerType kIntegers[] = {
        {"i8", INT8_MIN, INT8_MAX},    {"u8", 0, UINT8_MAX},   {"i16", INT16_MIN, INT16_MAX},
        {"u16", 0, UINT16_MAX},        {"i32", INT32_MIN, INT32_MAX}, {"u32", 0, UINT32_MAX},
    };
    for (const IntegerType& type : kIntegers) {
      if (d != type.name) continue;
      for (const Token& token : operands(directive)) {
        const int64_t value = parseInteger(token, type.low, type.high, d);
        // Signed and unsigned types share a writer, as the cast keeps the two's complement bits:
        // i8 -1 becomes byte 0xff, and i16 -2 becomes 0xfffe, stored as fe ff.
        if (d == "i8" || d == "u8") chunk.u8(static_cast<uint8_t>(value));
        else if (d == "i16" || d == "u16") chunk.u16(static_cast<uint16_t>(value));
        else chunk.u32(static_cast<uint32_t>(value));
      }
      return;
    }
    if (d == "f32") {
      for (const Token& token : operands(directive)) chunk.f32(parseFloat(token));
    } else if (d == "str") {
      // Each string gets its own NUL, so str "a" "b" writes four bytes.
      for (const Token& token : operands(directive)) {
        if (token.kind != TokenKind::String) fail(token.line, "str needs a quoted string, found " + describe(token));
        chunk.str(token.text);
      }
    } else if (d == "hex") {
      for (const Token& token : operands(directive)) {
        // Pairs may not be split between words: "00ff 10" gives three bytes, "0 0" is refused.
        if (token.kind != TokenKind::Word || token.text.size() % 2 != 0)
          fail(token.line, "hex needs pairs of hex digits, found " + describe(token));
        for (char c : token.text)
          if (hexDigit(c) < 0) fail(token.line, "hex needs pairs of hex digits, found " + describe(token));
        chunk.hex(token.text);
      }
    } else if (d == "tag") {
      for (const Token& token : operands(directive)) {
        if (token.text.size() != kIffTagSize) fail(token.line, "tag '" + token.text + "' is not four characters");
        chunk.tag4(token.text);
      }
    } else {
      // Also where a stray number ends up when it starts a line without a directive.
      fail(directive.line, "unknown directive " + describe(directive));
    }
  }

  std::string_view text_;
  const std::string& source_;
  std::vector<Token> tokens_;
  // Index of the token that peek() returns and take() consumes.
  size_t next_ = 0;
};

}  // namespace

std::vector<std::unique_ptr<IffBlock>> parseIffDescription(std::string_view text,
                                                           const std::string& sourceName) {
  return Parser(text, sourceName).parseFile();
}

// Blocks are joined with no outer header. appendTo pads odd lengths, so each block starts at an
// even offset.
std::vector<uint8_t> buildIffFromDescription(std::string_view text, const std::string& sourceName) {
  std::vector<uint8_t> out;
  for (const auto& block : parseIffDescription(text, sourceName)) block->appendTo(out);
  return out;
}

}  // namespace databuild
