// The recording's file: a file that cannot be made or put in place is reported as
// "path: reason", and, like the other writers, with no place to put the reason too.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "machines/window/core/key_recorder.h"
#include "tests/support/scratch_dir.h"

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

}  // namespace
}  // namespace vl
