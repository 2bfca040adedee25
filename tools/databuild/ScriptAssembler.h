// The script assembler: compiled script functions (FUNC), flag lists
// (FLGS), CRC name lists (CRCS) and property lists (FORM PLST) from a
// readable text. Mission, room, sector, series and briefing scripts of the
// demo data and the tests are written in it.
//
// Text form. One statement a line; ";" starts a comment; names are
// case-sensitive. Sections:
//
//     form MISN                  the FORM type of a whole file (default SCRP)
//
//     function Main [ARGS [RESERVED [WORD...]]]
//         ...instructions...
//     end
//
//     flags                      FLGS records
//         long Kills 0
//         int Stage -1
//     end
//
//     crcs                       CRCS: the names of CRCs (at most 39 chars)
//         Kills
//     end
//
//     properties                 FORM PLST: one FORM PROP per line
//         0x56a0f92f i32 19      key as a number, or a name (its CRC,
//         Orientation i32 0 90 0 "PROP_" left off), then values: i32 and
//         BriefingData i32 1 f32 0.5 0.5 1   f32 numbers, text32 (a NUL-padded
//         0x164a8982 text32 Main             32-byte field), text (the
//         0x674024fe text "my bitmap"        chunk is the text and its NUL)
//     end
//
// A function is written as: name CRC, reserved word (default 0), argument
// count, argument words (default 0), code size in bytes, code. Instructions:
//
//     NAME OPERAND, OPERAND ...   command word crcString(NAME) with the low
//                                 byte 4 x the operand count (any count for
//                                 the owners' commands; a core command of
//                                 the machine must have its own count);
//                                 the event words that are not the CRC of
//                                 their name (SYS_EventEnable,
//                                 SYS_EventDisable, SYS_EventSet) take the
//                                 machine's fixed words
//     0x84857300                  a word given in hex (its low byte must be
//                                 4 x the operand count; any word, so that
//                                 a test can spell one no dispatcher knows)
//     loop:                       _Label with the id crcString("loop")
//     {   }                       _BeginBlock, _EndBlock
//
// Every _Goto needs a label with its id in the same function, and no two
// functions have one name (the machine would only ever find the first).
//
// Operands: result (0), cond (1), s0..s7 scratch words (8..15), a0..a7
// arguments (16..23), l0..l7 locals (24..31); integers (decimal or 0x hex,
// negative allowed; a leading 0 is still decimal, so 010 is ten); floats
// (with a "."; their bits); the compare types
// == != < <= > >= (0 to 5); any other name is its crcString (flags,
// functions, labels), and $name forces the CRC of a reserved name.
//
// Mistakes throw DataBuildError naming the source and line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "databuild/IffWriter.h"

namespace databuild {

struct ScriptProperty {
  uint32_t key = 0;
  std::vector<uint8_t> content;
};

struct ScriptAssembly {
  std::string formType = "SCRP";
  std::vector<uint8_t> func;  // FUNC data; empty when no function
  bool hasFlags = false;
  std::vector<uint8_t> flags;  // FLGS data
  bool hasCrcs = false;
  std::vector<uint8_t> crcs;  // CRCS data
  bool hasProperties = false;
  std::vector<ScriptProperty> properties;
};

ScriptAssembly assembleScript(std::string_view text, const std::string& sourceName);

// Appends CRCS, PLST, FLGS and FUNC (those present) to the form.
void addScriptBlocks(IffForm& form, const ScriptAssembly& assembly);
// FORM PLST of the properties.
void addPropertyList(IffForm& form, const std::vector<ScriptProperty>& properties);
// A whole file: FORM <formType> holding the blocks.
std::vector<uint8_t> scriptFile(const ScriptAssembly& assembly);

// The command word of an instruction name with that many parameter bytes.
uint32_t scriptCommandWord(std::string_view name, uint32_t parameterBytes);

}  // namespace databuild
