/*
 * Validates a saved game held in memory by walking its nested blocks in file order. check returns
 * null when the structure is whole, otherwise a short text for the first problem found. It fills
 * the header as it goes, so after an error only the part read so far is set. The flag pointers in
 * the header refer to the caller's buffer, which must outlive them. Both programs go through
 * checkProgram, which tests sizes and counts, not the meaning of the values.
 */
#include "game/mission/SavedGame.h"

#include "game/mission/CCodeBlock.h"
#include "game/mission/IffScan.h"

namespace SavedGame {

namespace {

constexpr int32_t kFrameRecordSize = 36;
constexpr int32_t kScratchBankSize = 32;

// A chunk that holds a count and that many records after it; an empty chunk
// holds none.
bool countedRecords(const IffScan::Block& chunk, uint32_t recordSize, uint32_t& count) {
  if (chunk.length == 0) {
    count = 0;
    return true;
  }
  if (chunk.length < 4) return false;
  count = readLe32(chunk.data);
  // Dividing the room instead of multiplying the count keeps a huge count from overflowing. A
  // chunk of 40 bytes with 4-byte records allows (40 - 4) / 4 = 9; leftover bytes are accepted.
  return count <= (chunk.length - 4) / recordSize;
}

}  // namespace

const char* checkProgram(const uint8_t* data, uint32_t length) {
  IffScan program(data, length);
  IffScan::Block chunk;
  uint32_t count = 0;
  if (!program.seek(iffTag("CBLK"), false, chunk) || chunk.length < uint32_t(CCodeBlock::kSavedSize))
    return "a program has no main block";
  if (!program.seek(iffTag("BP  "), false, chunk) || chunk.length < 4) return "a program has no base pointer";
  // countedRecords accepts an empty chunk, so the last test is what demands that the count itself
  // is present.
  if (!program.seek(iffTag("CMPS"), false, chunk) || !countedRecords(chunk, 4, count) || chunk.length < 4)
    return "a program's comparison stack is broken";
  if (!program.seek(iffTag("ARGS"), false, chunk) || !countedRecords(chunk, 4, count) || chunk.length < 4)
    return "a program's argument stack is broken";
  if (!program.seek(iffTag("RETR"), false, chunk) || chunk.length < 4) return "a program has no result register";
  if (!program.seek(iffTag("CMPR"), false, chunk) || chunk.length < 4) return "a program has no condition register";
  // The chunks of later writers: optional, but whole when present. Each is
  // looked for from the same place, in the order the reader takes them.
  IffScan rest = program;
  if (rest.seek(iffTag("EVNT"), false, chunk)) {
    if (chunk.length < 8) return "a program's events are broken";
    const uint32_t events = readLe32(chunk.data + 4);
    // With 2 events the second count sits at byte 4 * (2 + 4) = 24, so the chunk needs 28 bytes.
    // The limit of 8 is tested first, which keeps these products small.
    if (events > 8 || chunk.length < 4 * (events + 5)) return "a program's events are broken";
    const uint32_t returns = readLe32(chunk.data + 4 * (events + 4));
    // Continuing with 2 events, a chunk of 36 bytes has room for (36 - 28) / 4 = 2 return words.
    if (returns > (chunk.length - 4 * (events + 5)) / 4) return "a program's events are broken";
  }
  // A failed seek can mean an absent chunk or a damaged one; broken tells them apart, and only
  // damage is an error here.
  if (rest.broken()) return rest.broken();
  rest = program;
  // A frames chunk that is present must hold at least one frame, so an empty one is refused as
  // well.
  if (rest.seek(iffTag("FRMS"), false, chunk) && (!countedRecords(chunk, kFrameRecordSize, count) || count == 0))
    return "a program's frames are broken";
  rest = program;
  if (rest.seek(iffTag("SCRT"), false, chunk) && !countedRecords(chunk, kScratchBankSize, count))
    return "a program's scratch words are broken";
  rest = program;
  if (rest.seek(iffTag("TIMR"), false, chunk) && chunk.length < 8) return "a program's timer is broken";
  if (rest.broken()) return rest.broken();
  return program.broken();
}

const char* check(const uint8_t* data, size_t size, Header& header) {
  // Clears what an earlier call left, so the fields of an unread part keep their defaults.
  header = Header{};
  IffScan file(data, size);
  IffScan::Block save;
  // The scan's own message is preferred, as it tells damage from a form that is simply absent.
  if (!file.seek(kFormSave, true, save)) return file.broken() ? file.broken() : "no FORM SAVE";

  IffScan top = IffScan::inside(save);
  IffScan::Block block;
  if (!top.seek(kChunkVersion, false, block) || block.length < 12) return "no version chunk";
  // These three words are copied out without being compared with anything; judging them is left to
  // the caller.
  header.title = readLe32(block.data);
  header.version = readLe32(block.data + 4);
  header.series = readLe32(block.data + 8);
  if (!top.seek(kChunkMission, false, block) || block.length < 4) return "no mission index";
  header.missionIndex = int32_t(readLe32(block.data));
  IffScan::Block state;
  if (!top.seek(kFormState, true, state)) return top.broken() ? top.broken() : "no FORM \"MCP \"";

  IffScan mcp = IffScan::inside(state);
  if (!mcp.seek(kChunkSeriesFlags, false, block)) return "no series flags";
  if (!countedRecords(block, kFlagRecordSize, header.seriesFlagCount)) return "the series flags do not fit";
  // An empty chunk gives null, while a chunk holding just a zero count gives a pointer with no
  // records behind it. Readers must go by the count.
  header.seriesFlags = block.length >= 4 ? block.data + 4 : nullptr;
  // Older writers left MFLG out when the mission had no flags.
  IffScan afterSeriesFlags = mcp;
  if (mcp.seek(kChunkMissionFlags, false, block)) {
    header.hasMissionFlags = true;
    if (!countedRecords(block, kFlagRecordSize, header.missionFlagCount)) return "the mission flags do not fit";
    header.missionFlags = block.length >= 4 ? block.data + 4 : nullptr;
  } else {
    if (mcp.broken()) return mcp.broken();
    // The failed seek may have moved the scan, so it returns to just after the series flags, where
    // the program is sought next.
    mcp = afterSeriesFlags;
  }
  // Both programs use the same form tag, so order alone tells them apart: the series program comes
  // before the room, the mission program after it.
  if (!mcp.seek(kFormProgram, true, block)) return mcp.broken() ? mcp.broken() : "no series program";
  if (const char* broken = checkProgram(block.data, block.length)) return broken;
  if (!mcp.seek(kChunkRoom, false, block) || block.length < 4) return mcp.broken() ? mcp.broken() : "no room";
  header.room = int32_t(readLe32(block.data));
  if (!mcp.seek(kFormProgram, true, block)) return mcp.broken() ? mcp.broken() : "no mission program";
  if (const char* broken = checkProgram(block.data, block.length)) return broken;
  return nullptr;
}

}  // namespace SavedGame
