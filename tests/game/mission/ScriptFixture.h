// A script machine test: the private heap, the plaque's queue (SYS_Message
// shows there) and a small resolver with a mission and a series flag list
// and code, looked up mission first as the series controller does. Scripts
// are written in the assembler's text form.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "databuild/ScriptAssembler.h"
#include "engine/engine/Crc.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "game/frontend/CPlaqueManager.h"
#include "game/mission/CCrcList.h"
#include "game/mission/CFlagList.h"
#include "game/mission/CMasterCodeBlock.h"
#include "game/mission/MissionClock.h"
#include "game/mission/ScriptResolver.h"

// Flag reads and writes both go through listOf, so they agree on which list holds a flag. A null
// list or code block is skipped, so a test may set up just one side. The pointers are borrowed:
// ScriptFixture deletes what they point to.
class TestResolver : public ScriptResolver {
 public:
  int32_t getFlagValue(uint32_t crc) override {
    CFlagList* list = listOf(crc);
    return list != nullptr ? list->getValueByName(crc) : 0;
  }
  void setFlagValue(uint32_t crc, int32_t value) override {
    CFlagList* list = listOf(crc);
    if (list != nullptr) list->setFlagByName(crc, value);
  }
  uint32_t* findFunctionStart(uint32_t crc, const char*, const char*) override {
    // The order of this list is the lookup rule: a function present in both blocks resolves to the
    // mission's image.
    for (CMasterCodeBlock* code : {missionCode, seriesCode}) {
      if (code == nullptr) continue;
      if (uint32_t* image = code->findFunctionStart(crc)) return image;
    }
    Fatal("CMcp::findFunctionStart - function %x not found\n", crc);
    return nullptr;
  }
  const char* crcToName(uint32_t crc) override { return names.nameOf(crc); }

  CFlagList* missionFlags = nullptr;
  CFlagList* seriesFlags = nullptr;
  CMasterCodeBlock* missionCode = nullptr;
  CMasterCodeBlock* seriesCode = nullptr;
  CCrcList names;

 private:
  CFlagList* listOf(uint32_t crc) {
    for (CFlagList* list : {missionFlags, seriesFlags}) {
      // A negative index means the list lacks the flag, and the search moves on to the series
      // list.
      if (list != nullptr && list->getFlagIndex(crc, false) >= 0) return list;
    }
    Fatal("CMcp::getFlagValue - flag %x not found\n", crc);
    return nullptr;
  }
};

class ScriptFixture : public testing::Test {
 protected:
  // The heap comes first because the fixture's code blocks and flag lists are allocated from it
  // through MM_HERE.
  void SetUp() override {
    MemoryManager::install();
    CPlaqueManager::installForTest(640, 480);
    MissionClock::set(0.0f);
    resolver = std::make_unique<TestResolver>();
    ScriptResolver::install(resolver.get());
  }
  // The resolver is uninstalled before it is destroyed, so the installed pointer does not dangle.
  // Blocks and lists are deleted while the heap they came from still exists.
  void TearDown() override {
    ScriptResolver::install(nullptr);
    resolver.reset();
    for (CMasterCodeBlock* code : codes) delete code;
    for (CFlagList* list : lists) delete list;
    CPlaqueManager::remove();
    MemoryManager::remove();
  }

  static std::vector<uint8_t> funcBytes(const std::string& text) {
    return databuild::assembleScript(text, "test").func;
  }

  // The mission's code (and names of its functions for messages).
  CMasterCodeBlock* missionCode(const std::string& text) {
    // A second call redirects the lookup to the new block. The earlier one stays in codes until
    // TearDown, so function pointers into it remain usable.
    return resolver->missionCode = code(text);
  }
  CMasterCodeBlock* seriesCode(const std::string& text) { return resolver->seriesCode = code(text); }
  CMasterCodeBlock* code(const std::string& text) {
    const std::vector<uint8_t> bytes = funcBytes(text);
    auto* block = new (MM_HERE) CMasterCodeBlock(bytes.data(), int32_t(bytes.size()));
    codes.push_back(block);
    return block;
  }
  // Flags from the text form's flags section.
  CFlagList* flagList(const std::string& text) {
    const databuild::ScriptAssembly assembly = databuild::assembleScript(text, "flags");
    // A flag record takes 12 bytes, so a section of 36 bytes gives n = 3.
    const int32_t n = int32_t(assembly.flags.size() / 12);
    auto* list = new (MM_HERE) CFlagList(n);
    for (int32_t i = 0; i < n; ++i) {
      const uint8_t* record = assembly.flags.data() + 12 * i;
      FlagEntry entry;
      // The copy avoids reading a FlagEntry in place from a byte buffer that may not be aligned
      // for it. FlagEntry has to keep the 12-byte record layout.
      std::memcpy(&entry, record, sizeof(entry));
      list->addFlag(entry.name, entry.type, entry.value);
    }
    // The fixture owns the list, but the test must still assign it to missionFlags or seriesFlags
    // before the resolver can see it.
    lists.push_back(list);
    return list;
  }
  uint32_t* function(const char* name) { return resolver->findFunctionStart(crcString(name), "", ""); }
  int32_t flag(const char* name) { return resolver->getFlagValue(crcString(name)); }
  static uint32_t word(const char* name, uint32_t parameterBytes) {
    return databuild::scriptCommandWord(name, parameterBytes);
  }

  std::unique_ptr<TestResolver> resolver;
  std::vector<CMasterCodeBlock*> codes;
  std::vector<CFlagList*> lists;
};
