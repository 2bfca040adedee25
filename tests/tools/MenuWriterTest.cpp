// The data builder's menu files: readable descriptions written in the
// order the game reads, and the mistakes it refuses with their line.
#include "databuild/MenuWriter.h"

#include <gtest/gtest.h>

#include <set>

#include "databuild/DataBuildError.h"
#include "databuild/DemoMenus.h"
#include "databuild/IffWriter.h"
#include "databuild/MenuDescription.h"

namespace {

// Passes no pictures, so a description that names one is refused; the unknownPicture case relies
// on this.
std::vector<uint8_t> build(const std::string& text) {
  return databuild::buildMenuFromDescription(text, "menu.txt", {});
}

// Gives the error message, or an empty string when the text builds. A mistake that is wrongly
// accepted therefore fails the comparison with its expected message.
std::string errorOf(const std::string& text) {
  try {
    build(text);
  } catch (const databuild::DataBuildError& error) {
    return error.what();
  }
  return "";
}

TEST(MenuWriterTest, WritesTheBlocksInTheReadersOrder) {
  // The description gives them in any order.
  const std::vector<uint8_t> built = build(
      "ELEM {\n"
      "  children {\n"
      "    TEXT label {\n"
      "      TBOX 1 2 3 4\n"
      "      TEXT \"hi\"\n"
      "      FONT 1 2 3 \"f\"\n"
      "      gate\n"
      "      ptwh 5 6 7 8\n"
      "    }\n"
      "  }\n"
      "  shared { INT v { CNGS 1 2 0 MINS 3 CHNG 4 } }\n"
      "}\n");
  // Shared resources must come before the children although the text gives them last, and the
  // chunks of the INT must come out in the reverse of their order in the text.
  databuild::IffForm expected("ELEM");
  databuild::IffForm& shared = expected.form("SHRD");
  // A kind shorter than four characters is filled up with a space to make a tag.
  databuild::IffForm& value = shared.form("INT ");
  value.chunk("NAME").str("v");
  value.chunk("CHNG").i32(4);
  value.chunk("MINS").i32(3);
  value.chunk("CNGS").i32(1).i32(2).i32(0);
  databuild::IffForm& text = expected.form("SUBS").form("TEXT");
  text.chunk("NAME").str("label");
  // The text has ptwh and gate in lower case, yet they must come out as upper-case tags. GATE is a
  // chunk without data, so its presence alone carries the meaning.
  text.chunk("PTWH").i32(5).i32(6).i32(7).i32(8);
  text.chunk("GATE");
  text.chunk("FONT").i32(1).i32(2).i32(3).str("f");
  text.chunk("TEXT").str("hi");
  text.chunk("TBOX").i32(1).i32(2).i32(3).i32(4);
  EXPECT_EQ(built, expected.bytes());
}

// The error is the complete message, since the test compares it whole; a change of wording breaks
// the case.
struct MistakeCase {
  const char* name;
  const char* text;
  const char* error;
};

class MenuWriterMistakeTest : public testing::TestWithParam<MistakeCase> {};

TEST_P(MenuWriterMistakeTest, IsRefusedWithItsLine) {
  EXPECT_EQ(errorOf(GetParam().text), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Mistakes, MenuWriterMistakeTest,
    testing::Values(
        MistakeCase{"missingRequiredChunk", "ELEM {\n children {\n  KEY k {\n  }\n }\n}\n",
                    "menu.txt:3: KEY 'k': missing chunk INFO"},
        MistakeCase{"missingOneOfAGroup", "ELEM {\n children {\n  SBIT { FRAM 1 }\n }\n}\n",
                    "menu.txt:3: SBIT: missing one of BITM or SBIT or BITN"},
        MistakeCase{"twoOfAGroup", "ELEM { children {\n SBIT { BITN\n SBIT \"x\" }\n} }\n",
                    "menu.txt:2: SBIT: only one of BITM or SBIT or BITN..."},
        MistakeCase{"chunkTheKindDoesNotRead", "ELEM {\n children { BUTT {\n HSBE 3 } }\n}\n",
                    "menu.txt:3: BUTT has no chunk HSBE"},
        MistakeCase{"tooFewValues", "ELEM { children {\n BUTT { BTEV 0 2 }\n} }\n",
                    "menu.txt:2: BTEV needs more values (iii)"},
        MistakeCase{"onceOnly", "ELEM { children {\n RECT {\n FILL\n FILL } } }\n", "menu.txt:4: RECT: FILL given twice"},
        MistakeCase{"frameListWithoutEnd", "ELEM { shared {\n IANS { HZ 4\n SIAE 1 2 } } }\n",
                    "menu.txt:3: IANS: frame list SIAE must end in -1 or -2 after its frames"},
        MistakeCase{"tooFewLists", "ELEM { children {\n ABT3 a { BITN HZ 1 B3IS \"n\" AB3E 1 -1 } } }\n",
                    "menu.txt:2: ABT3 'a': needs at least 2 AB3E"},
        MistakeCase{"textIdWithoutLanguage", "ELEM { children {\n TEXT { FNTS f\n TEXT \"x\"\n TXID 3 } } }\n",
                    "menu.txt:4: TEXT: TXID needs LANG"},
        MistakeCase{"emptyFieldWithoutMaximum", "ELEM { children {\n TXED { FNTS f TEXT \"\" } } }\n",
                    "menu.txt:2: TXED: missing chunk TXMX for an empty text"},
        MistakeCase{"farCoordinate", "ELEM { children {\n ELEM { rect 0 0 40000 1 } } }\n",
                    "menu.txt:2: ELEM: coordinate 40000 outside +-32767"},
        MistakeCase{"rootNotAnElem", "BUTT { }\n", "menu.txt:1: the root of a menu is an ELEM, not BUTT"},
        MistakeCase{"unknownKind", "ELEM { children {\n WIDG { } } }\n", "menu.txt:2: no widget kind WIDG"},
        MistakeCase{"unknownPicture", "ELEM { shared {\n BITM { picture nope } } }\n", "menu.txt:2: no picture 'nope'"},
        MistakeCase{"unclosed", "ELEM { children {\n", "menu.txt:2: expected an element, found 'end of file'"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MenuWriterTest, TheDemoMenuBuildsWithEveryKind) {
  // Parses with the demo's own pictures and keeps the tree, so the kinds can be counted before
  // anything is written.
  const databuild::MenuElementSource root = databuild::parseMenuDescription(
      databuild::demoMenuDescription(), "testmenu", databuild::demoMenuPictures());
  std::set<std::string> kinds;
  std::set<std::string> resources;
  // A stack of pointers replaces recursion. They point into root, which lives to the end of the
  // test and is not changed.
  std::vector<const databuild::MenuElementSource*> walk{&root};
  while (!walk.empty()) {
    // The pointer is copied out before the pop. It leads into the tree and not into walk, so it
    // stays valid while the pushes below make walk grow.
    const databuild::MenuElementSource* element = walk.back();
    walk.pop_back();
    kinds.insert(element->kind);
    for (const auto& resource : element->shared) resources.insert(resource.kind);
    for (const auto& child : element->children) walk.push_back(&child);
  }
  // The sets drop repeats, so these are counts of different kinds, the root's ELEM included. A
  // kind added to the demo menu, or one lost from it, changes the number.
  EXPECT_EQ(kinds.size(), 19u);
  EXPECT_EQ(resources.size(), 6u);
  // The walk above only parsed the description; this call goes on to the finished file, so errors
  // found while writing show up here as an exception.
  EXPECT_FALSE(databuild::demoMenuFile().empty());
}

}  // namespace
