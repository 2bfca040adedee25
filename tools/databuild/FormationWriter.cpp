/*
 * Turns formation records into IFF bytes, and builds the records for the demo table and for a set
 * of seed files. Each record starts as a vee from veeFormation, and callers then flatten it or
 * alter its counts. formationFile serialises the result without checking counts or indices; the
 * demo bytes go into an archive, the seeds to disk.
 */
#include "databuild/FormationWriter.h"

#include <algorithm>
#include <utility>

#include "databuild/FileBytes.h"
#include "databuild/IffWriter.h"

namespace databuild {

namespace {

constexpr int32_t kDemoFormations = 15;
constexpr int32_t kMaxSlots = 10;
constexpr float kSpacing = 30.0f;
constexpr float kAimAhead = 100.0f;

}  // namespace

std::vector<uint8_t> formationFile(const FormationsSource& source) {
  IffForm root(source.formType);
  for (const FormationSource& formation : source.formations) {
    IffForm& form = root.form(formation.formType);
    form.chunk("TYPE")
        .i32(formation.index)
        .i32(formation.kept)
        .i32(formation.slotCount.value_or(int32_t(formation.slots.size())));
    for (const FormationSlotSource& slot : formation.slots) {
      // The slot is encoded in a scratch chunk first, because the bytes must be cut before they
      // enter the form.
      IffChunk chunk(formation.slotTag);
      for (float v : slot.aim) chunk.f32(v);
      for (float v : slot.position) chunk.f32(v);
      std::vector<uint8_t> bytes = chunk.data();
      // Clamped at both ends: a negative dropBytes cuts nothing, and one above the 24 encoded
      // bytes leaves an empty chunk. With 4, the slot's last float is lost and 20 bytes remain.
      bytes.resize(bytes.size() - std::min(bytes.size(), size_t(std::max(formation.dropBytes, 0))));
      form.chunk(formation.slotTag).raw(bytes);
    }
  }
  return root.bytes();
}

FormationSource veeFormation(int32_t index, int32_t slots) {
  FormationSource formation;
  formation.index = index;
  for (int32_t i = 0; i < slots; ++i) {
    // Integer division pairs the slots: 1 and 2 get rank 1, 3 and 4 rank 2. Slot 3 thus sits at
    // (60, 0, -60) and aims at z 40.
    const float rank = float((i + 1) / 2);
    const float side = i % 2 == 1 ? 1.0f : -1.0f;
    FormationSlotSource slot;
    slot.position = {side * kSpacing * rank, 0.0f, -kSpacing * rank};
    slot.aim = {slot.position[0], slot.position[1], slot.position[2] + kAimAhead};
    formation.slots.push_back(slot);
  }
  return formation;
}

FormationsSource demoFormations() {
  FormationsSource source;
  for (int32_t index = 0; index < kDemoFormations; ++index) {
    if (index < 8) {
      // Indices 0 to 7 get 4, 5, 6, 7, 8, 9, 10 and 10 slots.
      source.formations.push_back(veeFormation(index, std::min(4 + index, kMaxSlots)));
      continue;
    }
    // A line abreast, members alternating right and left of the leader.
    FormationSource line = veeFormation(index, std::min(index - 4, kMaxSlots));
    for (FormationSlotSource& slot : line.slots) {
      slot.position[2] = 0.0f;
      slot.aim[2] = kAimAhead;
    }
    source.formations.push_back(line);
  }
  return source;
}

void addDemoFormations(TreWriter& archive) { archive.add("pilots\\frmation.iff", formationFile(demoFormations())); }

void writeFormationSeeds(const std::filesystem::path& corpus) {
  const std::filesystem::path directory = corpus / "formations";
  std::filesystem::create_directories(directory);
  FormationsSource odd;
  odd.formType = "OTHR";
  odd.formations.push_back(veeFormation(16, 3));
  odd.formations.push_back(veeFormation(2, 12));
  FormationSource miscounted = veeFormation(3, 2);
  // Announces five slots while two are written.
  miscounted.slotCount = 5;
  odd.formations.push_back(miscounted);
  FormationsSource shortSlots;
  shortSlots.formations.push_back(veeFormation(1, 3));
  shortSlots.formations.back().dropBytes = 4;
  const std::pair<const char*, std::vector<uint8_t>> seeds[] = {
      {"demo_formations.iff", formationFile(demoFormations())},
      {"odd_formations.iff", formationFile(odd)},
      {"short_slots.iff", formationFile(shortSlots)},
      {"empty_formations.iff", formationFile({})},
  };
  for (const auto& [name, bytes] : seeds) writeFileBytes((directory / name).string(), bytes);
}

}  // namespace databuild
