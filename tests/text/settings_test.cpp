// The settings record, its key table and its update contract.
#include "text/settings.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "text/files.h"

namespace {

using namespace kurvo;

// Puts the global record back as it was after each test.
class SettingsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // `settingsUnchanged` lies outside the record, so restoring the record does not restore it. It
    // is set last, so that it ends up true whatever the update does to it.
    updateSettings([this](Settings& s) { s = saved_; });
    settingsUnchanged = true;
  }

 private:
  // Taken while the fixture is constructed, before the test body runs; each test gets a fixture of
  // its own.
  Settings saved_ = settingsSnapshot();
};

// This reads the live global record before changing anything, so it relies on earlier tests in the
// same process having put back what they changed.
TEST_F(SettingsTest, TheProgramStartsWithEveryDefault) {
  EXPECT_TRUE(settingsUnchanged);
  EXPECT_EQ(settingsSnapshot(), defaultSettings());

  Settings d = defaultSettings();
  struct Case {
    // A pointer to member lets one loop check fields by name, through `d.*c.field`.
    int16_t Settings::*field;
    int16_t value;
  } numbers[] = {{&Settings::tab_size, 8},          {&Settings::tab_compress, 1},
                 {&Settings::undo_limit, 30000},    {&Settings::right_margin, 75},
                 {&Settings::left_margin, 0},       {&Settings::indent, 8},
                 {&Settings::key_map, 0},           {&Settings::exclusive_map, 0},
                 {&Settings::ordinary_colour, 7},   {&Settings::changed_colour, 3},
                 {&Settings::background_colour, 0}, {&Settings::commandAttribute, 0x74},
                 {&Settings::auto_indent, 1},       {&Settings::auto_wrap, 0},
                 {&Settings::right_justify, 1},     {&Settings::copy_indent, 0},
                 {&Settings::error_beep, 1},        {&Settings::overwrite_warn, 0},
                 {&Settings::inc_update, 0},        {&Settings::dos_print, 0},
                 {&Settings::pan_sense, 0},         {&Settings::always_load, 1},
                 {&Settings::font_size, 10},        {&Settings::edit_x_pos, 0},
                 {&Settings::edit_y_pos, 0},        {&Settings::edit_width, 450},
                 {&Settings::edit_height, 600},     {&Settings::plot_x_pos, 0},
                 {&Settings::plot_y_pos, 0},        {&Settings::plot_width, 450},
                 {&Settings::plot_height, 600}};
  for (auto c : numbers) EXPECT_EQ(d.*c.field, c.value);
  EXPECT_EQ(d.include_path, programDirectory());
  EXPECT_EQ(d.font_name, " ");
  EXPECT_EQ(d.printer_name, "");
  EXPECT_EQ(d.printer_path, "");
  EXPECT_EQ(d.index_names, "");
}

TEST(SettingKeys, EveryFieldHasItsKey) {
  std::set<std::string> keys;
  for (const SettingKey& key : settingKeys()) {
    // `insert` reports false in `second` for a key already in the set, which catches duplicates.
    EXPECT_TRUE(keys.insert(key.key).second) << "twice: " << key.key;
    // The lookup must return the table's own entry, not an equal copy, so the loop has to take
    // `key` by reference.
    EXPECT_EQ(findSettingKey(key.key), &key);
  }
  EXPECT_EQ(findSettingKey("no_such_key"), nullptr);
  EXPECT_EQ(findSettingKey("tab_size")->number, &Settings::tab_size);
  // This key shares its field with `command_colour`; each of the two sets its own half of the
  // byte.
  EXPECT_EQ(findSettingKey("command_back_colour")->number, &Settings::commandAttribute);
  // dos_print and pan_sense are read back as they are written.
  EXPECT_TRUE(findSettingKey("dos_print")->read);
  EXPECT_TRUE(findSettingKey("pan_sense")->read);
  EXPECT_FALSE(findSettingKey("printer_name")->read);
  EXPECT_TRUE(findSettingKey("font_name")->read);

  // Every key applied once reaches every field once.
  Settings all;
  // Keys whose `read` is false are applied too. The two command colour keys each put 1 in their
  // half of `commandAttribute`, which gives 0x11. The expected values follow the declaration order
  // of `Settings`, so a new field needs its value there.
  for (const SettingKey& key : settingKeys()) applySettingValue(all, key, "1");
  Settings expected{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0x11, 1, 1,   1,   1,   1,   1,
                    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,    1, "1", "1", "1", "1", "1"};
  EXPECT_EQ(all, expected);
}

// Leading blanks are skipped and whatever follows the digits is ignored, so "  12 // narrower"
// gives 12. A value without digits, even a lone sign, is refused, and one out of range is held at
// the nearest 16-bit limit: 99999 becomes 32767.
TEST(SettingKeys, NumbersAreReadFromTheStartOfTheValue) {
  struct Case {
    const char* value;
    bool parsed;
    int16_t number;
  } cases[] = {{"4", true, 4},         {"  12 // narrower", true, 12},
               {"4abc", true, 4},      {"-5", true, -5},
               {"+7", true, 7},        {"abc", false, 0},
               {"", false, 0},         {"-", false, 0},
               {"99999", true, 32767}, {"-99999", true, -32768}};
  for (auto c : cases) {
    int16_t number = 0;
    EXPECT_EQ(parseSettingNumber(c.value, number), c.parsed) << c.value;
    EXPECT_EQ(number, c.number) << c.value;
  }
}

TEST(SettingKeys, ValuesAreStoredByType) {
  Settings s = defaultSettings();
  // The foreground is the low half of the byte and the background the high half. From the default
  // 0x74, foreground 2 gives 0x72, then background 1 gives 0x12. Foreground 31 is 0x1F, of which
  // only 0xF is stored, so the background stays 1.
  const SettingKey& foreground = *findSettingKey("command_colour");
  const SettingKey& background = *findSettingKey("command_back_colour");
  EXPECT_TRUE(applySettingValue(s, foreground, "2"));
  EXPECT_EQ(s.commandAttribute, 0x72);
  EXPECT_TRUE(applySettingValue(s, background, "1"));
  EXPECT_EQ(s.commandAttribute, 0x12);
  EXPECT_TRUE(applySettingValue(s, foreground, "31"));  // only the low 4 bits count
  EXPECT_EQ(s.commandAttribute, 0x1F);

  EXPECT_FALSE(applySettingValue(s, *findSettingKey("tab_size"), "wide"));
  EXPECT_EQ(s.tab_size, 8);  // kept

  // Unlike a number, a text keeps its leading and trailing blanks.
  EXPECT_TRUE(applySettingValue(s, *findSettingKey("include_path"), " /inc/ "));
  EXPECT_EQ(s.include_path, " /inc/ ");  // a text is taken whole
}

TEST_F(SettingsTest, ListenersHearEveryUpdate) {
  std::vector<int16_t> heard;
  // The listener holds `heard` by reference, so it must be removed before the vector goes out of
  // scope. Registering makes no call of its own, or `heard` would have more than the single 4.
  int id = addSettingsListener([&](const Settings& s) { heard.push_back(s.tab_size); });
  updateSettings([](Settings& s) { s.tab_size = 4; });
  EXPECT_EQ(settingValue(&Settings::tab_size), 4);
  removeSettingsListener(id);
  // The record still changes after the removal, but the value 2 no longer reaches `heard`.
  updateSettings([](Settings& s) { s.tab_size = 2; });
  EXPECT_EQ(heard, std::vector<int16_t>{4});
  EXPECT_EQ(settingValue(&Settings::tab_size), 2);
}

TEST_F(SettingsTest, AListenerMayUpdateTheSettingsItself) {
  int id = addSettingsListener([](const Settings& s) {
    // The nested update calls the listener again with 40, which is not above 40, so the recursion
    // ends there. An update that held a non-recursive lock while calling its listeners would block
    // here.
    if (s.font_size > 40) updateSettings([](Settings& t) { t.font_size = 40; });
  });
  updateSettings([](Settings& s) { s.font_size = 99; });
  EXPECT_EQ(settingValue(&Settings::font_size), 40);
  removeSettingsListener(id);
}

TEST_F(SettingsTest, UpdatesFromManyThreadsAreNotLost) {
  updateSettings([](Settings& s) {
    // Both fields start empty so that the final counts are exact: 4 threads of 500 updates make
    // 2000, well within 16 bits.
    s.undo_limit = 0;
    s.font_name.clear();
  });
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([] {
      for (int i = 0; i < 500; ++i)
        updateSettings([](Settings& s) {
          // The increment and the append both read the old value before writing, so two updates
          // running at once could lose one. Both totals come out right only if each callback runs
          // alone on the current record.
          ++s.undo_limit;
          s.font_name += 'x';
        });
    });
  // Joining first ensures that the snapshot sees every update, and a `std::thread` destroyed while
  // still joinable would end the program.
  for (auto& thread : threads) thread.join();
  Settings s = settingsSnapshot();
  EXPECT_EQ(s.undo_limit, 2000);
  EXPECT_EQ(s.font_name.size(), 2000u);
}

}  // namespace
