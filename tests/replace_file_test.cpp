// The finished output takes the old file's place in one step, whatever stands at its name.
#include "platform/output/replace_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "tests/support/slurp.h"

namespace vl {
namespace {

namespace fs = std::filesystem;

// The stream is a temporary, so the file is flushed and closed by the end of the statement and can
// be renamed or read on the next line.
void put(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A fresh directory per test, removed after it.
class ReplaceFileTest : public testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the path, so different tests do not share a directory.
    dir_ = fs::path(testing::TempDir()) /
           ("vl_replace_" +
            std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    // This clears what an interrupted run left behind, and lets SetUp be called again within a
    // test.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // The names in the directory, sorted.
  std::string names() const {
    // Directory order is unspecified, so the set sorts the names. A space follows each one, which
    // is why the expected strings end in a space.
    std::set<std::string> found;
    for (const auto& entry : fs::directory_iterator(dir_)) found.insert(entry.path().filename());
    std::string all;
    for (const std::string& name : found) all += name + " ";
    return all;
  }
  fs::path dir_;
};

TEST_F(ReplaceFileTest, TheNewFileTakesTheNameAndNothingElseIsLeft) {
  struct Case {
    const char* name;
    // The lambdas below capture nothing, so they convert to this plain function pointer.
    void (*make_old)(const fs::path& dir);
    std::string left;  // the names afterwards
  };
  const Case cases[] = {
      {"no old file", [](const fs::path&) {}, "out "},
      {"an old file", [](const fs::path& dir) { put(dir / "out", "old old old"); }, "out "},
      {"an empty old file", [](const fs::path& dir) { put(dir / "out", ""); }, "out "},
      // The link itself is replaced, as a rename does; what it pointed to stays as it was.
      {"a symbolic link",
       [](const fs::path& dir) {
         put(dir / "elsewhere", "kept");
         fs::create_symlink(dir / "elsewhere", dir / "out");
       },
       "elsewhere out "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The framework has called this once already; calling it again empties the directory, so one
    // case's files do not reach the next.
    SetUp();
    c.make_old(dir_);
    put(dir_ / ".out.part", "new");
    EXPECT_EQ(replace_file(dir_ / ".out.part", dir_ / "out"), 0);
    EXPECT_EQ(slurp(dir_ / "out"), "new");
    // Reading "out" follows a link, so the contents alone would not show that the link was
    // replaced.
    EXPECT_FALSE(fs::is_symlink(dir_ / "out"));
    EXPECT_EQ(names(), c.left);
    if (fs::exists(dir_ / "elsewhere")) {
      EXPECT_EQ(slurp(dir_ / "elsewhere"), "kept");
    }
  }
}

// Both names share one file at first. Writing the new text into that file would change "other"
// too, so only the name may be moved to the new file.
TEST_F(ReplaceFileTest, AnotherNameOfTheOldFileKeepsItsContents) {
  put(dir_ / "out", "old");
  fs::create_hard_link(dir_ / "out", dir_ / "other");
  put(dir_ / ".out.part", "new");
  EXPECT_EQ(replace_file(dir_ / ".out.part", dir_ / "out"), 0);
  EXPECT_EQ(slurp(dir_ / "out"), "new");
  EXPECT_EQ(slurp(dir_ / "other"), "old");
  EXPECT_EQ(names(), "other out ");
}

// The part file must also survive the failure with its contents.
TEST_F(ReplaceFileTest, ADirectoryAtTheNameIsLeftAloneAndTheFailureSaid) {
  fs::create_directories(dir_ / "out");
  put(dir_ / "out" / "inside", "kept");
  put(dir_ / ".out.part", "new");
  EXPECT_EQ(replace_file(dir_ / ".out.part", dir_ / "out"), EISDIR);
  EXPECT_TRUE(fs::is_directory(dir_ / "out"));
  EXPECT_EQ(slurp(dir_ / "out" / "inside"), "kept");
  EXPECT_EQ(slurp(dir_ / ".out.part"), "new");
}

// A failure must leave the old file whole, so it may not be removed before the new one is known to
// exist.
TEST_F(ReplaceFileTest, AMissingFileIsAFailure) {
  put(dir_ / "out", "old");
  EXPECT_EQ(replace_file(dir_ / ".absent", dir_ / "out"), ENOENT);
  EXPECT_EQ(slurp(dir_ / "out"), "old");
}

}  // namespace
}  // namespace vl
