/*
 * Checks where screenshots go and how they are stored. pictures_folder() is steered through
 * environment variables and a user-dirs.dirs file, save_screenshot() through real PNG files in
 * scratch folders, whose contents are read back. The failing save needs no folder, so it does
 * without the fixture.
 */
#include "machines/window/sdl/screenshot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/output/png_writer.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/slurp.h"

namespace vl {
namespace {

namespace fs = std::filesystem;

// A scratch folder of the test's own, gone when the test ends.
class ScreenshotTest : public testing::Test {
 protected:
  fs::path scratch(const std::string& name) const { return dir_.folder(name); }

 private:
  test::ScratchDir dir_{"vl_screenshot"};
};

TEST_F(ScreenshotTest, PicturesFolderAsXdgSays) {
  const fs::path home = scratch("home");
  const fs::path config = home / "config";
  fs::create_directories(config);
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  unsetenv("XDG_PICTURES_DIR");
  EXPECT_EQ(pictures_folder(), home.string() + "/Pictures");
  // The temporary stream closes at the end of the statement, so the file is complete when
  // pictures_folder() reads it. $HOME is written literally and has to be expanded by the reader.
  std::ofstream(config / "user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                              "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                              "XDG_PICTURES_DIR=\"$HOME/Obr\xC3\xA1zky\"\n";
  EXPECT_EQ(pictures_folder(), home.string() + "/Obr\xC3\xA1zky");
  // user-dirs.dirs still names another folder here, so this shows the variable taking precedence
  // over the file.
  setenv("XDG_PICTURES_DIR", "/srv/pictures", 1);
  EXPECT_EQ(pictures_folder(), "/srv/pictures");
  unsetenv("XDG_PICTURES_DIR");
}

TEST_F(ScreenshotTest, EachSaveIsANewFileAndNoneIsOverwritten) {
  const fs::path folder = scratch("pictures") / "made";  // made by the first save
  Picture picture;
  picture.palette[1] = Rgb6{0, 0, 42};
  picture.pixels[0] = 1;
  std::string error;
  const std::string first = save_screenshot(picture, folder.string(), encode_png, &error);
  ASSERT_FALSE(first.empty()) << error;
  EXPECT_EQ(slurp(first).substr(1, 3), "PNG");
  // Whatever holds the next names stays as it is.
  const std::string stem = first.substr(0, first.size() - 4);
  // If the second save starts from the same stem it has to step past this name; were it to start
  // from another, the checks below would still hold.
  std::ofstream(stem + "-2.png") << "a picture of the player's";
  const std::string second = save_screenshot(picture, folder.string(), encode_png, &error);
  ASSERT_FALSE(second.empty()) << error;
  EXPECT_NE(second, first);
  EXPECT_EQ(slurp(stem + "-2.png"), "a picture of the player's");
  EXPECT_EQ(slurp(second), slurp(first));
  for (const auto& entry : fs::directory_iterator(folder))
    EXPECT_EQ(entry.path().extension(), ".png") << entry.path();  // no temporary left
}

TEST(Screenshot, AFolderThatCannotBeMadeSaysWhy) {
  std::string error;
  EXPECT_EQ(save_screenshot(Picture{}, "/proc/no/such", encode_png, &error), "");
  EXPECT_NE(error.find("/proc/no"), std::string::npos) << error;
}

}  // namespace
}  // namespace vl
