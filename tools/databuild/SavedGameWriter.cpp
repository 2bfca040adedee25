/*
 * Builds a saved game and an options file as IFF forms in memory and returns their bytes. Names
 * are stored only as CRCs, and both programs go through the same helper, which writes an otherwise
 * empty machine state around the function and its instruction index.
 */
#include "databuild/SavedGameWriter.h"

#include "databuild/IffWriter.h"
#include "engine/engine/Crc.h"

namespace databuild {

namespace {

void flags(IffChunk& chunk, const std::vector<SavedFlag>& list) {
  chunk.u32(uint32_t(list.size()));
  for (const SavedFlag& flag : list)
    chunk.u32(crcString(flag.name.c_str())).u32(crcString(flag.isLong ? "long" : "int")).i32(flag.value);
}

void program(IffForm& parent, const SavedProgram& saved) {
  IffForm& form = parent.form("PROG");
  form.chunk("CBLK").u32(crcString(saved.function.c_str())).u32(saved.pc).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0).u32(
      0);
  form.chunk("BP  ").i32(0);
  form.chunk("CMPS").u32(0);
  form.chunk("ARGS").u32(0);
  form.chunk("RETR").i32(0);
  form.chunk("CMPR").i32(0);
}

}  // namespace

std::vector<uint8_t> savedGameFile(const SavedGameSource& source) {
  IffForm save("SAVE");
  save.chunk("VERS")
      .u32(crcString(source.title.c_str()))
      .u32(crcString(source.version.c_str()))
      .u32(crcString(source.series.c_str()));
  save.chunk("CMIS").i32(source.mission);
  IffForm& state = save.form("MCP ");
  flags(state.chunk("GFLG"), source.seriesFlags);
  flags(state.chunk("MFLG"), source.missionFlags);
  // Both programs are a FORM PROG, so their place around ROOM matters: series before, mission
  // after.
  program(state, source.seriesProgram);
  state.chunk("ROOM").i32(source.room);
  program(state, source.missionProgram);
  return save.bytes();
}

std::vector<uint8_t> defaultOptionsFile() {
  IffForm options("OPTS");
  // The 76 bytes are 12 of form header, 28 of AV, 20 of SPFX and 16 of GAME, whose 7 bytes IFF
  // pads to 8.
  options.chunk("AV  ").f32(90.0f).f32(80.0f).f32(90.0f).i32(100).u8(0).u8(0).u8(1).u8(1);
  IffChunk& effects = options.chunk("SPFX");
  effects.u8(0);
  for (int i = 0; i < 11; ++i) effects.u8(1);
  options.chunk("GAME").u8(2).u8(0).u8(0).u8(0).u8(0).u8(0).u8(0);
  return options.bytes();
}

}  // namespace databuild
