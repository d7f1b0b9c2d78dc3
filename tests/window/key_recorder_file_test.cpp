// The recording's file: a file that cannot be made or put in place is reported as
// "path: reason", and, like the other writers, with no place to put the reason too.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "machines/window/core/key_recorder.h"
#include "platform/key_script/key_script_writer.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/slurp.h"

namespace vl {
namespace {

namespace fs = std::filesystem;

class KeyRecorderFile : public testing::Test {
 protected:
  test::ScratchDir scratch_{"vl_recorder"};
  const fs::path& dir_ = scratch_.path();
};

TEST_F(KeyRecorderFile, WrittenWholeWithOrWithoutAPlaceForTheReason) {
  const std::string path = (dir_ / "game.keys").string();
  KeyRecorder recorder(path);
  ASSERT_TRUE(recorder.open(nullptr));
  recorder.closed(MachineTime{TimerClockHz});
  ASSERT_TRUE(recorder.finish(nullptr));
  std::ifstream in(path);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_EQ(text.rfind("# Recorded by valounari --record", 0), 0u) << text;
  EXPECT_NE(text.find("\nwait 1000.000000\n"), std::string::npos) << text;
  for (const auto& entry : fs::directory_iterator(dir_))
    EXPECT_EQ(entry.path().filename(), "game.keys");  // no temporary left
}

TEST_F(KeyRecorderFile, AFileThatCannotBeMadeSaysWhy) {
  const std::string path = (dir_ / "missing" / "game.keys").string();
  std::string error;
  EXPECT_FALSE(KeyRecorder(path).open(&error));
  EXPECT_EQ(error, path + ": No such file or directory");
  EXPECT_FALSE(KeyRecorder(path).open(nullptr));
}

TEST_F(KeyRecorderFile, AFileThatCannotBePutInPlaceSaysWhy) {
  // The folder goes, with the temporary in it, between the start and the end of the game.
  for (const bool with_reason : {true, false}) {
    const fs::path folder = dir_ / (with_reason ? "a" : "b");
    fs::create_directories(folder);
    const std::string path = (folder / "game.keys").string();
    KeyRecorder recorder(path);
    ASSERT_TRUE(recorder.open(nullptr));
    fs::remove_all(folder);
    std::string error;
    EXPECT_FALSE(recorder.finish(with_reason ? &error : nullptr));
    if (with_reason) {
      EXPECT_EQ(error, path + ": No such file or directory");
    }
  }
}

KeyEvent ctrl_key(std::uint8_t scan) {
  KeyEvent event{};
  event.scan = scan;
  event.down = true;
  event.mods.ctrl = true;
  return event;
}

TEST_F(KeyRecorderFile, KeysReachTheDiskAsTheyArePlayedAndTheOldFileOnlyAtTheEnd) {
  const fs::path path = dir_ / "game.keys", link = dir_ / "link.keys";
  std::ofstream(path) << "the old game";
  // Through a symbolic link, like every other output.
  fs::create_symlink("game.keys", link);
  KeyRecorder recorder(link.string());
  std::string error;
  ASSERT_TRUE(recorder.open(&error)) << error;
  const MachineTime second{TimerClockHz};
  recorder.key_down(second, ctrl_key(0x46), true, std::nullopt);  // Ctrl+Break
  // Already on the disk, under a name of its own beside the file: a crash now keeps it.
  fs::path partial;
  for (const auto& entry : fs::directory_iterator(dir_))
    if (entry.path() != path && entry.path() != link) partial = entry.path();
  EXPECT_EQ(partial.filename().string().rfind("game.keys.unfinished-", 0), 0u) << partial;
  const std::string so_far = slurp(partial);
  EXPECT_NE(so_far.find("\nwait 1000.000000\nkey Ctrl+Break\n"), std::string::npos) << so_far;
  EXPECT_EQ(slurp(path), "the old game");

  recorder.closed(2 * second);
  ASSERT_TRUE(recorder.finish(&error)) << error;
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(slurp(path), so_far + "wait 1000.000000\n");
  EXPECT_FALSE(fs::exists(partial));
}

TEST_F(KeyRecorderFile, LinesThatCameOutOfOrderAreSortedAtTheEnd) {
  const fs::path path = dir_ / "game.keys";
  KeyRecorder recorder(path.string());
  std::string error;
  ASSERT_TRUE(recorder.open(&error)) << error;
  const MachineTime ms{TimerClockHz / 1000};
  recorder.key_down(20 * ms, ctrl_key(0x46), true, std::nullopt);  // Ctrl+Break
  recorder.key_down(10 * ms, ctrl_key(0x45), true, std::nullopt);  // Ctrl+NumLock
  recorder.closed(30 * ms);
  ASSERT_TRUE(recorder.finish(&error)) << error;
  const std::string text = slurp(path);
  const std::string wait = wait_line(10 * ms) + "\n";
  EXPECT_NE(text.find(wait + "key Ctrl+NumLock\n" + wait + "key Ctrl+Break\n" + wait),
            std::string::npos)
      << text;
}

TEST_F(KeyRecorderFile, PathThatCannotBeAFileIsRefusedBeforeThePlay) {
  KeyRecorder recorder(dir_.string());
  std::string error;
  EXPECT_FALSE(recorder.open(&error));
  EXPECT_EQ(error, dir_.string() + ": Is a directory");
}

}  // namespace
}  // namespace vl
