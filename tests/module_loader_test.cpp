#include "player/module_loader.hpp"

#include <gtest/gtest.h>

#include <numeric>

#include "module_builder.hpp"
#include "player_rig.hpp"

namespace dravel {
namespace {

using testing::ModuleBuilder;
using testing::ModuleCell;
using testing::ModuleSample;
using testing::PlayerRig;

ModuleSample ramp(std::size_t bytes, std::int8_t first = 0) {
  ModuleSample s;
  s.data.resize(bytes);
  std::iota(s.data.begin(), s.data.end(), first);
  return s;
}

// A 31-sample module with three distinct samples (1, 2 and 31), for tests that look
// at where the loader takes its bytes from.
ModuleBuilder three_samples() {
  ModuleBuilder m;
  m.samples[0] = ramp(16, 1);
  m.samples[1] = ramp(32, 50);
  m.samples[30] = ramp(8, -100);
  m.cell(0, 0, 0) = {428, 1, 0, 0};
  return m;
}

void expect_sample_bytes(const PlayerRig& rig, std::size_t number, const ModuleSample& s) {
  for (std::size_t i = 0; i < s.data.size(); ++i)
    ASSERT_EQ(rig.sample_byte(number, std::uint32_t(i)), std::uint8_t(s.data[i] + 0x80))
        << "sample " << number << " byte " << i;
}

TEST(ModuleLoader, SignatureDecidesBetween31And15Samples) {
  for (const char* signature : {"M.K.", "M!K!", "FLT4", "abc4"}) {
    ModuleBuilder m = three_samples();
    m.signature = signature;
    PlayerRig rig;
    ASSERT_EQ(rig.load(m.bytes()), 0) << signature;
    EXPECT_EQ(rig.player->samples.length[30], 8) << signature;
    expect_sample_bytes(rig, 31, m.samples[30]);
  }
  // A 15-sample file whose bytes 1080 to 1083 (inside its first pattern) look like a
  // signature that does not qualify.
  for (const char* lookalike : {"4CHN", "FLT8", "\x01\x02\x03\x05"}) {
    ModuleBuilder m = three_samples();
    m.fifteen_samples = true;
    m.song_length = 2;
    m.restart_position = 1;
    std::vector<std::uint8_t> file = m.bytes();
    std::copy(lookalike, lookalike + 4, file.begin() + 1080);
    PlayerRig rig;
    ASSERT_EQ(rig.load(file), 0) << lookalike;
    const PlayerData& p = *rig.player;
    EXPECT_EQ(p.module_header[header_song_length], 2);
    EXPECT_EQ(p.module_header[header_restart_position], 1);
    EXPECT_EQ(p.pattern_count, 1);
    EXPECT_EQ(p.samples.length[1], 32);
    expect_sample_bytes(rig, 2, m.samples[1]);
    for (std::size_t i = 15; i < 31; ++i) {
      EXPECT_EQ(p.samples.length[i], 0) << "record " << i + 1 << " of a 15-sample file";
      EXPECT_EQ(p.samples.block[i], 0);
    }
  }
}

TEST(ModuleLoader, PatternCountIsTheHighestPlayedPatternPlusOne) {
  ModuleBuilder m = three_samples();
  m.song_length = 1;
  m.orders[0] = 5;
  m.orders[1] = 9;  // not played
  m.patterns.resize(6);
  m.cell(5, 63, 3) = {856, 2, 1, 2};
  PlayerRig rig;
  ASSERT_EQ(rig.load(m.bytes()), 0);
  EXPECT_EQ(rig.player->pattern_count, 6);
  EXPECT_EQ(rig.pattern_byte(5 * 1024 + 1023), 4) << "last cell's sample x 2";
  expect_sample_bytes(rig, 1, m.samples[0]);  // the samples follow six patterns
}

TEST(ModuleLoader, SixtyFourPatternsAreReadWhole) {
  ModuleBuilder m = three_samples();
  m.song_length = 64;
  for (std::uint8_t i = 0; i < 64; ++i) m.orders[i] = i;
  m.cell(63, 63, 3) = {120, 31, 0xF, 6};
  PlayerRig rig;
  ASSERT_EQ(rig.load(m.bytes()), 0);
  EXPECT_EQ(rig.player->pattern_count, 64);
  EXPECT_EQ(rig.pattern_byte(65532), 35);
  EXPECT_EQ(rig.pattern_byte(65535), 62);
  expect_sample_bytes(rig, 31, m.samples[30]);
}

TEST(ModuleLoader, CellsBecomeNoteEffectParamAndDoubledSample) {
  struct Case {
    ModuleCell file;
    std::array<std::uint8_t, 4> converted;
  } cases[] = {
      {{428, 31, 0xC, 0x20}, {13, 0xC0, 0x20, 62}},
      {{856, 1, 0, 0}, {1, 0, 0, 2}},
      {{120, 2, 0xF, 3}, {35, 0xF0, 3, 4}},
      {{113, 3, 0xD, 0}, {0, 0xD0, 0, 6}},  // B-3 has no entry
      {{0, 4, 0xA, 7}, {0, 0xA0, 7, 8}},
      {{850, 5, 0x1, 0x99}, {0, 0x10, 0x99, 10}},  // a finetuned period
      {{428, 32, 0, 0}, {13, 0, 0, 0}},            // no sample 32: none
      {{428, 0xFF, 0, 0}, {13, 0, 0, 0}},
  };
  ModuleBuilder m = three_samples();
  for (std::size_t i = 0; i < std::size(cases); ++i) m.cell(0, i, 0) = cases[i].file;
  PlayerRig rig;
  ASSERT_EQ(rig.load(m.bytes()), 0);
  for (std::size_t i = 0; i < std::size(cases); ++i)
    for (std::size_t b = 0; b < 4; ++b)
      EXPECT_EQ(rig.pattern_byte(std::uint32_t(i * 16 + b)), cases[i].converted[b]) << "case " << i << " byte " << b;
}

TEST(ModuleLoader, SampleBytesBecomeUnsignedAndTheLastIsRepeated) {
  ModuleBuilder m;
  m.samples[0].data = {0x00, 0x7F, -128, -1, -2};
  m.samples[0].length_words = 3;  // six bytes: the file's last is 0xFE
  m.samples[0].data.push_back(-2);
  PlayerRig rig;
  ASSERT_EQ(rig.load(m.bytes()), 0);
  const std::uint8_t expected[] = {0x80, 0xFF, 0x00, 0x7F, 0x7E, 0x7E, 0x7E, 0x7E, 0x7E, 0x7E};
  for (std::size_t i = 0; i < std::size(expected); ++i)
    EXPECT_EQ(rig.sample_byte(1, std::uint32_t(i)), expected[i]) << i;
}

TEST(ModuleLoader, EmptySamplesTakeNoBlockAndNoFileBytes) {
  ModuleBuilder m = three_samples();  // samples 3 to 30 are empty
  PlayerRig rig;
  ASSERT_EQ(rig.load(m.bytes()), 0);
  EXPECT_EQ(rig.player->samples.block[2], 0);
  EXPECT_NE(rig.player->samples.block[30], 0);
  expect_sample_bytes(rig, 31, m.samples[30]);
}

TEST(ModuleLoader, LoopPoints) {
  struct Case {
    std::uint16_t start_words, length_words, sample_words;
    std::uint16_t loop_start, loop_end;
  } cases[] = {
      {0, 1, 50, 100, 100},                            // one word at the start: no loop
      {1, 0, 50, 100, 100},      {0, 0, 50, 0, 0},     // returns to the first byte for ever
      {10, 20, 50, 20, 60},      {0, 50, 50, 0, 100},  // the whole sample
      {40, 20, 50, 80, 100},                           // reaches past the end: ends there
      {60, 5, 50, 100, 100},                           // starts past the end
      {0xFFFF, 2, 50, 100, 100},                       // would wrap at 16 bits
  };
  ModuleBuilder m;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    m.samples[i] = ramp(cases[i].sample_words * 2u);
    m.samples[i].loop_start_words = cases[i].start_words;
    m.samples[i].loop_length_words = cases[i].length_words;
  }
  PlayerRig rig;
  ASSERT_EQ(rig.load(m.bytes()), 0);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(rig.player->samples.loop_start[i], cases[i].loop_start) << "case " << i;
    EXPECT_EQ(rig.player->samples.loop_end[i], cases[i].loop_end) << "case " << i;
  }
}

TEST(ModuleLoader, VolumesAboveTheTablesCountAs64) {
  ModuleBuilder m = three_samples();
  m.samples[0].volume = 64;
  m.samples[1].volume = 200;
  m.samples[30].volume = 13;
  PlayerRig rig;
  ASSERT_EQ(rig.load(m.bytes()), 0);
  EXPECT_EQ(rig.player->samples.default_volume[0], 64);
  EXPECT_EQ(rig.player->samples.default_volume[1], 64);
  EXPECT_EQ(rig.player->samples.default_volume[30], 13);
}

TEST(ModuleLoader, StepTableFollowsTheRate) {
  PlayerRig rig;
  const std::vector<std::uint8_t> file = three_samples().bytes();
  ASSERT_EQ(rig.load(file, 8), 0);
  EXPECT_EQ(rig.player->step_table, note_frequency_table);
  ASSERT_EQ(rig.load(file, 10), 0);
  EXPECT_EQ(rig.player->step_table[1], 104);
  EXPECT_EQ(rig.player->step_table[22], 352);
  EXPECT_EQ(rig.player->step_table[35], 738);
  ASSERT_EQ(rig.load(file, 25), 0);
  EXPECT_EQ(rig.player->step_table[35], 295);
}

TEST(ModuleLoader, SampleDataCutShortIsPaddedWithTheZeroLevel) {
  ModuleBuilder m = three_samples();
  std::vector<std::uint8_t> file = m.bytes();
  file.erase(file.end() - 8 - 20, file.end());  // sample 31 gone, sample 2 loses 20 bytes
  PlayerRig rig;
  ASSERT_EQ(rig.load(file), 0);
  EXPECT_EQ(rig.sample_byte(2, 11), std::uint8_t(m.samples[1].data[11] + 0x80));
  for (std::uint32_t i = 12; i < 32 + 4; ++i) EXPECT_EQ(rig.sample_byte(2, i), 0x80) << i;
  for (std::uint32_t i = 0; i < 8; ++i) EXPECT_EQ(rig.sample_byte(31, i), 0x80) << i;
}

TEST(ModuleLoader, ALongSampleKeepsItsFirst65534BytesAndTheRestIsSkipped) {
  ModuleBuilder m;
  m.samples[0] = ramp(40000 * 2);
  m.samples[0].loop_start_words = 0;
  m.samples[0].loop_length_words = 40000;
  m.samples[1] = ramp(10, 7);
  PlayerRig rig;
  ASSERT_EQ(rig.load(m.bytes()), 0);
  EXPECT_EQ(rig.player->samples.length[0], 65534);
  EXPECT_EQ(rig.player->samples.loop_end[0], 65534);
  EXPECT_EQ(rig.sample_byte(1, 65533), std::uint8_t(m.samples[0].data[65533] + 0x80));
  expect_sample_bytes(rig, 2, m.samples[1]);
}

TEST(ModuleLoader, DamagedModulesAreRefusedAndTakeNothing) {
  const ModuleBuilder good = three_samples();
  struct Case {
    const char* what;
    std::vector<std::uint8_t> file;
  };
  std::vector<Case> cases;
  const std::vector<std::uint8_t> whole = good.bytes();
  cases.push_back({"shorter than its header", {whole.begin(), whole.begin() + 1000}});
  cases.push_back({"patterns cut short", {whole.begin(), whole.begin() + 1084 + 1000}});
  ModuleBuilder m = good;
  m.song_length = 0;
  cases.push_back({"song length 0", m.bytes()});
  m.song_length = 129;
  cases.push_back({"song length 129", m.bytes()});
  m = good;
  m.song_length = 2;
  m.orders[1] = 64;
  m.patterns.resize(65);
  cases.push_back({"pattern 64", m.bytes()});

  for (const Case& c : cases) {
    PlayerRig rig;
    allocate_pattern_block(*rig.pc, *rig.player);
    const std::size_t blocks = rig.pc->dos.arena().blocks_in_use();
    EXPECT_EQ(rig.load(c.file), module_damaged) << c.what;
    EXPECT_EQ(rig.pc->dos.arena().blocks_in_use(), blocks) << c.what;
    EXPECT_EQ(rig.pc->dos.open_files(), 0u) << c.what;
    EXPECT_EQ(rig.player->module_loaded, 0) << c.what;
  }
}

TEST(ModuleLoader, AnAllocationThatFailsFreesTheBlocksTakenBefore) {
  ModuleBuilder m;
  for (std::size_t i = 0; i < 3; ++i) m.samples[i] = ramp(65534);
  PlayerRig rig(MachineConfig{.memory_kib = 256});
  allocate_pattern_block(*rig.pc, *rig.player);
  const std::size_t blocks = rig.pc->dos.arena().blocks_in_use();
  EXPECT_EQ(rig.load(m.bytes()), module_damaged);
  EXPECT_EQ(rig.pc->dos.arena().blocks_in_use(), blocks);
  EXPECT_EQ(rig.player->samples.block, (std::array<std::uint16_t, 31>{}));
}

TEST(ModuleLoader, BlocksAreFreedOnReloadAndAtTheEnd) {
  PlayerRig rig;
  const std::size_t before = rig.pc->dos.arena().blocks_in_use();
  const std::vector<std::uint8_t> file = three_samples().bytes();
  ASSERT_EQ(rig.load(file), 0);
  const std::size_t loaded = rig.pc->dos.arena().blocks_in_use();
  EXPECT_EQ(loaded, before + 4) << "pattern block and three samples";
  ASSERT_EQ(rig.load(file), 0);
  EXPECT_EQ(rig.pc->dos.arena().blocks_in_use(), loaded);

  // A file that cannot be opened: the old samples are gone, and nothing is freed twice.
  EXPECT_EQ(rig.load_named("MISSING.MOD"), module_not_found);
  EXPECT_EQ(rig.player->module_loaded, 1);
  EXPECT_EQ(rig.pc->dos.arena().blocks_in_use(), before + 1);
  free_samples(*rig.pc, *rig.player);
  free_pattern_block(*rig.pc, *rig.player);
  EXPECT_EQ(rig.pc->dos.arena().blocks_in_use(), before);
}

TEST(ModuleLoader, FreeSamplesFreesEveryBlockOnceLoaded) {
  PlayerRig rig;
  free_samples(*rig.pc, *rig.player);  // nothing loaded: nothing to do
  const std::size_t before = rig.pc->dos.arena().blocks_in_use();
  ASSERT_EQ(rig.load(three_samples().bytes()), 0);
  free_samples(*rig.pc, *rig.player);
  EXPECT_EQ(rig.pc->dos.arena().blocks_in_use(), before + 1) << "the pattern block stays";
  EXPECT_EQ(rig.player->module_loaded, 1);
}

}  // namespace
}  // namespace dravel
