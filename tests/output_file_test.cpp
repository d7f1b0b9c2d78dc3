// Output files are written whole or not at all, and a failed write keeps the old file.
#include "platform/output/output_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "machines/headless/sound_outputs.h"
#include "platform/speaker_synth.h"
#include "platform/wav_writer.h"
#include "tests/support/render_speaker.h"

namespace vl {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A fresh directory per test, removed after it.
class OutputFileTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ =
        fs::path(testing::TempDir()) /
        ("vl_output_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Every name in the directory, temporaries included.
  std::vector<std::string> names() const {
    std::vector<std::string> all;
    for (const auto& entry : fs::directory_iterator(dir_)) all.push_back(entry.path().filename());
    std::sort(all.begin(), all.end());
    return all;
  }

  fs::path dir_;
};

TEST_F(OutputFileTest, OldFileStaysUntilTheNewOneIsComplete) {
  const fs::path path = dir_ / "out.txt";
  std::ofstream(path) << "old run";
  {
    OutputFile file(path.string());
    ASSERT_TRUE(file.ok()) << file.error();
    file.write("new ");
    EXPECT_EQ(slurp(path), "old run");  // still the old one while writing
    EXPECT_EQ(names().size(), 2u);      // and its temporary beside it
    file.write("run");
    ASSERT_TRUE(file.commit()) << file.error();
  }
  EXPECT_EQ(slurp(path), "new run");
  EXPECT_EQ(names(), std::vector<std::string>{"out.txt"});
}

TEST_F(OutputFileTest, AbandonedOrFailedWriteKeepsTheOldFileAndLeavesNoTemporary) {
  const fs::path path = dir_ / "out.png";
  std::ofstream(path) << "good picture";
  {
    OutputFile file(path.string());
    file.write("half a pic");
    // Never committed: the program gave up on it.
  }
  EXPECT_EQ(slurp(path), "good picture");
  EXPECT_EQ(names(), std::vector<std::string>{"out.png"});
  {
    OutputFile file(path.string());
    file.write("half a pic");
    file.fail("compression failed");
    file.fail("a later failure");
    EXPECT_FALSE(file.commit());
    EXPECT_EQ(file.error(), path.string() + ": compression failed");
  }
  EXPECT_EQ(slurp(path), "good picture");
  EXPECT_EQ(names(), std::vector<std::string>{"out.png"});
}

TEST_F(OutputFileTest, ErrorsNameThePathAndTheReason) {
  std::string error;
  const std::string missing = (dir_ / "no-such-dir" / "out.txt").string();
  EXPECT_FALSE(write_output_file(missing, "x", &error));
  EXPECT_EQ(error, missing + ": No such file or directory");
  EXPECT_FALSE(write_output_file(dir_.string(), "x", &error));
  EXPECT_EQ(error, dir_.string() + ": Is a directory");
  EXPECT_FALSE(append_output_file(dir_.string(), "x", &error));
  EXPECT_EQ(error, dir_.string() + ": Is a directory");
  // Also when the disk is full (a device that is always full).
  if (access("/dev/full", W_OK) == 0) {
    EXPECT_FALSE(write_output_file("/dev/full", "x", &error));
    EXPECT_EQ(error, "/dev/full: No space left on device");
  }
}

TEST_F(OutputFileTest, DevicesAreWrittenInPlaceAndLinksReplaceTheirTarget) {
  std::string error;
  EXPECT_TRUE(write_output_file("/dev/null", "into nothing", &error)) << error;
  EXPECT_TRUE(fs::is_character_file("/dev/null"));

  const fs::path target = dir_ / "target.txt", link = dir_ / "link.txt";
  std::ofstream(target) << "old";
  fs::create_symlink("target.txt", link);
  ASSERT_TRUE(write_output_file(link.string(), "new", &error)) << error;
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(slurp(target), "new");
}

TEST_F(OutputFileTest, ReplacedFileKeepsItsModeAndANewOneGetsTheUsualMode) {
  const fs::path old_file = dir_ / "old.txt", new_file = dir_ / "new.txt";
  std::ofstream(old_file) << "old";
  chmod(old_file.c_str(), 0640);
  std::string error;
  ASSERT_TRUE(write_output_file(old_file.string(), "new", &error)) << error;
  ASSERT_TRUE(write_output_file(new_file.string(), "new", &error)) << error;
  struct stat st {};
  ASSERT_EQ(stat(old_file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  const mode_t mask = umask(0);
  umask(mask);
  ASSERT_EQ(stat(new_file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask);  // not the temporary's private 0600
}

TEST_F(OutputFileTest, AppendingAddsAtTheEndAndCreatesAMissingFile) {
  const fs::path path = dir_ / "printer.txt";
  std::string error;
  ASSERT_TRUE(append_output_file(path.string(), "", &error)) << error;
  EXPECT_TRUE(fs::exists(path));
  EXPECT_EQ(slurp(path), "");
  ASSERT_TRUE(append_output_file(path.string(), "first\r\n", &error)) << error;
  ASSERT_TRUE(append_output_file(path.string(), "", &error)) << error;
  ASSERT_TRUE(append_output_file(path.string(), "second\r\n", &error)) << error;
  EXPECT_EQ(slurp(path), "first\r\nsecond\r\n");
}

TEST_F(OutputFileTest, WavIsStreamedWithTheSameBytesAsTheWholeRendering) {
  // Long enough for several blocks, with tones across the block edges and a bell at the end.
  constexpr MachineTime P = TonePeriod;
  std::vector<SpeakerChange> changes;
  for (int i = 0; i < 40; ++i) {
    changes.push_back({i * 1000 * P, SpeakerChange::Kind::on, static_cast<std::uint16_t>(900 + i)});
    changes.push_back({i * 1000 * P + 33 * P, SpeakerChange::Kind::off, 0});
  }
  const MachineTime end = 40'000 * P;
  changes.push_back({end, SpeakerChange::Kind::bell, 0});
  const fs::path path = dir_ / "long.wav";
  std::string error;
  ASSERT_TRUE(write_wav(path.string(), changes, end, &error)) << error;
  const std::string bytes = slurp(path);

  const MachineTime tail = SpeakerSynth::BellLength + MachineTime{TimerClockHz / 20};
  const std::vector<std::int16_t> whole = render_speaker(changes, end + tail);
  ASSERT_GT(whole.size(), 3u * 64 * 1024);
  const auto header = wav_header(static_cast<std::int64_t>(whole.size()), 48'000);
  std::string expected(header.begin(), header.end());
  std::string data(whole.size() * 2, '\0');
  wav_samples(whole, reinterpret_cast<unsigned char*>(data.data()));
  expected += data;
  EXPECT_EQ(bytes.size(), expected.size());
  EXPECT_TRUE(bytes == expected);
}

TEST_F(OutputFileTest, WavOverItsSizeLimitIsRefusedBeforeRendering) {
  const fs::path path = dir_ / "day.wav";
  std::ofstream(path) << "old sound";
  // A tone switched on and left on for a day: 8.3 GB of samples, twice what a WAV holds.
  const std::vector<SpeakerChange> changes = {{MachineTime{0}, SpeakerChange::Kind::on, 11931}};
  std::string error;
  EXPECT_FALSE(write_wav(path.string(), changes, std::chrono::hours(24), &error));
  EXPECT_EQ(error,
            path.string() + ": 24 h 00 min of sound, more than a WAV file holds (12 h 25 min)");
  EXPECT_EQ(slurp(path), "old sound");
  EXPECT_EQ(names(), std::vector<std::string>{"day.wav"});
}

}  // namespace
}  // namespace vl
