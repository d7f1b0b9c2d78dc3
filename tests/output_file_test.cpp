// Output files are written whole or not at all, and a failed write keeps the old file.
#include "platform/output/output_file.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "machines/headless/sound_outputs.h"
#include "platform/end_cleanup.h"
#include "platform/speaker_synth.h"
#include "platform/wav_writer.h"
#include "tests/support/render_speaker.h"
#include "tests/support/slurp.h"

namespace vl {
namespace {

namespace fs = std::filesystem;

// A fresh directory per test, removed after it.
class OutputFileTest : public testing::Test {
 protected:
  // The directory is named after the running test, so tests of this fixture do not see each
  // other's files. What an interrupted earlier run left there is removed first, since the tests
  // compare the full list of names.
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
    // A directory is listed in no promised order, so the names are sorted to compare with a fixed
    // list. A leading dot sorts before letters, which puts a hidden temporary first.
    std::vector<std::string> all;
    for (const auto& entry : fs::directory_iterator(dir_)) all.push_back(entry.path().filename());
    std::sort(all.begin(), all.end());
    return all;
  }

  fs::path dir_;
};

// Runs `body` in a child process (with the end clean-up installed, as the program has it) and
// returns its wait status.
template <class Body>
int in_child(Body body) {
  const pid_t pid = fork();
  if (pid == 0) {
    // Installed after the fork, so the test process keeps its own signal handling.
    end_cleanup().install();
    body();
    // Leaves without running exit handlers or flushing stream buffers copied from the parent. A
    // failed expectation in the child would not reach the parent's results either, so bodies
    // report through the wait status or the files they leave.
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

// The two kinds that should leave nothing visible after a normal end. The visible kind has its own
// test below, because it is meant to outlast a crash.
constexpr OutputFile::Temporary BothKinds[] = {OutputFile::Temporary::unnamed,
                                               OutputFile::Temporary::hidden};

TEST_F(OutputFileTest, OldFileStaysUntilTheNewOneIsComplete) {
  const fs::path path = dir_ / "out.txt";
  std::ofstream(path) << "old run";
  {
    // The inner block destroys the file object before the last checks, so the final list of names
    // also covers what its destructor does.
    OutputFile file(path.string());
    ASSERT_TRUE(file.ok()) << file.error();
    file.write("new ");
    EXPECT_EQ(slurp(path), "old run");  // still the old one while writing
    // Its temporary has no name where the file system allows, else one that says what it is.
    if (file.temporary_name().empty()) {
      EXPECT_EQ(names(), std::vector<std::string>{"out.txt"});
    } else {
      EXPECT_EQ(names(), (std::vector<std::string>{".out.txt.valounari-unfinished", "out.txt"}));
    }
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
    // Only the end of the block ends this write: the destructor has to drop the temporary without
    // touching the old file.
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
    // The first reason is the one kept: the message must still say that compression failed, and
    // commit has to refuse once a failure is recorded.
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
    // The device can be opened but refuses the data, so the error has to come back from the
    // writing itself and not only from the opening.
    EXPECT_FALSE(write_output_file("/dev/full", "x", &error));
    EXPECT_EQ(error, "/dev/full: No space left on device");
  }
}

TEST_F(OutputFileTest, DevicesAreWrittenInPlaceAndLinksReplaceTheirTarget) {
  std::string error;
  // Renaming a finished temporary over a device would put a regular file in its place, so the next
  // line checks that it is still a character device.
  EXPECT_TRUE(write_output_file("/dev/null", "into nothing", &error)) << error;
  EXPECT_TRUE(fs::is_character_file("/dev/null"));

  const fs::path target = dir_ / "target.txt", link = dir_ / "link.txt";
  std::ofstream(target) << "old";
  // The link holds a relative name, which counts from the link's own directory and not from the
  // working directory of the test.
  fs::create_symlink("target.txt", link);
  ASSERT_TRUE(write_output_file(link.string(), "new", &error)) << error;
  // A rename over the link's own path would turn it into a regular file and leave the target old.
  // Both the link and the target's contents are therefore checked.
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(slurp(target), "new");
}

TEST_F(OutputFileTest, ReplacedFileKeepsItsModeAndANewOneGetsTheUsualMode) {
  const fs::path old_file = dir_ / "old.txt", new_file = dir_ / "new.txt";
  std::ofstream(old_file) << "old";
  // Mode 0640 differs from a private 0600 and from the 0644 that a common mask of 022 gives, so a
  // match below means the mode was carried over.
  chmod(old_file.c_str(), 0640);
  std::string error;
  ASSERT_TRUE(write_output_file(old_file.string(), "new", &error)) << error;
  ASSERT_TRUE(write_output_file(new_file.string(), "new", &error)) << error;
  struct stat st {};
  ASSERT_EQ(stat(old_file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // The mask can be read only by setting it, so it is set to 0 and put back at once, before any
  // other file is created.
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
  // Appending nothing to a file that has text must leave that text alone, whereas the first empty
  // append had to create the file.
  ASSERT_TRUE(append_output_file(path.string(), "", &error)) << error;
  ASSERT_TRUE(append_output_file(path.string(), "second\r\n", &error)) << error;
  EXPECT_EQ(slurp(path), "first\r\nsecond\r\n");
}

TEST_F(OutputFileTest, WavIsStreamedWithTheSameBytesAsTheWholeRendering) {
  // Long enough for several blocks, with tones across the block edges and a bell at the end.
  constexpr MachineTime P = TonePeriod;
  std::vector<SpeakerChange> changes;
  // Tone i starts at 1000 * i periods and lasts 33 of them, so tone 2 runs from 2000 P to 2033 P
  // with the value 902. The values differ from tone to token, so samples taken from the wrong tone
  // would show in the bytes.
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

  // The sound runs on past the end time for the length of the bell plus a twentieth of a second.
  // The reference has to use the same tail, or the sizes in the two headers would differ.
  const MachineTime tail = SpeakerSynth::BellLength + MachineTime{TimerClockHz / 20};
  const std::vector<std::int16_t> whole = render_speaker(changes, end + tail);
  ASSERT_GT(whole.size(), 3u * 64 * 1024);
  const auto header = wav_header(static_cast<std::int64_t>(whole.size()), 48'000);
  std::string expected(header.begin(), header.end());
  std::string data(whole.size() * 2, '\0');
  wav_samples(whole, reinterpret_cast<unsigned char*>(data.data()));
  expected += data;
  EXPECT_EQ(bytes.size(), expected.size());
  // Compared as a plain condition so that a failure does not print the whole binary contents. The
  // size check before it gives a readable first hint.
  EXPECT_TRUE(bytes == expected);
}

TEST_F(OutputFileTest, WavOverItsSizeLimitIsRefusedBeforeRendering) {
  const fs::path path = dir_ / "day.wav";
  std::ofstream(path) << "old sound";
  // A tone switched on and left on for a day: 8.3 GB of samples, twice what a WAV holds.
  const std::vector<SpeakerChange> changes = {{MachineTime{0}, SpeakerChange::Kind::on, 11931}};
  std::string error;
  // A day at 48,000 samples a second of two bytes each is 8,294,400,000 bytes. A WAV's 32-bit size
  // field stops at 4,294,967,295, which at 96,000 bytes a second is about 44,739 seconds, hence
  // the 12 h 25 min in the message.
  EXPECT_FALSE(write_wav(path.string(), changes, std::chrono::hours(24), &error));
  EXPECT_EQ(error,
            path.string() + ": 24 h 00 min of sound, more than a WAV file holds (12 h 25 min)");
  EXPECT_EQ(slurp(path), "old sound");
  EXPECT_EQ(names(), std::vector<std::string>{"day.wav"});
}

TEST_F(OutputFileTest, EndingSignalLeavesTheOldFileAndNothingBesideIt) {
  const fs::path path = dir_ / "sound.wav";
  for (int signal_number : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM}) {
    for (OutputFile::Temporary kind : BothKinds) {
      SCOPED_TRACE(std::string(strsignal(signal_number)) +
                   (kind == BothKinds[0] ? " unnamed" : " hidden"));
      std::ofstream(path) << "old sound";
      const int status = in_child([&] {
        OutputFile file(path.string(), kind);
        file.write("half a sound");
        // Flushed so that the signal arrives when the temporary already holds data.
        file.flush();
        raise(signal_number);
      });
      ASSERT_TRUE(WIFSIGNALED(status));
      // The clean-up must still let the process end by the same signal, so that a parent or shell
      // sees why it ended. An ordinary exit would already fail the assertion above.
      EXPECT_EQ(WTERMSIG(status), signal_number);
      EXPECT_EQ(slurp(path), "old sound");
      EXPECT_EQ(names(), std::vector<std::string>{"sound.wav"});
    }
  }
}

TEST_F(OutputFileTest, WhatNoHandlerCatchesIsFoundAndRemovedByTheNextWrite) {
  const fs::path path = dir_ / "sound.wav";
  std::ofstream(path) << "old sound";
  const int status = in_child([&] {
    OutputFile file(path.string(), OutputFile::Temporary::hidden);
    file.write("half a sound");
    file.flush();
    // SIGKILL cannot be caught, so no clean-up runs and the hidden temporary stays behind under
    // its name.
    raise(SIGKILL);
  });
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(names(), (std::vector<std::string>{".sound.wav.valounari-unfinished", "sound.wav"}));
  // The first round, with an unnamed temporary, already has to clear the leftover; the second
  // shows that a hidden one works in the directory afterwards.
  for (OutputFile::Temporary kind : BothKinds) {
    OutputFile file(path.string(), kind);
    file.write("new sound");
    ASSERT_TRUE(file.commit()) << file.error();
    EXPECT_EQ(slurp(path), "new sound");
    EXPECT_EQ(names(), std::vector<std::string>{"sound.wav"});
  }
}

TEST_F(OutputFileTest, TwoWritersOfOneFileEachKeepTheirOwnTemporary) {
  const fs::path path = dir_ / "out.txt";
  for (OutputFile::Temporary kind : BothKinds) {
    // Both writers are open at once. The second must not take the first one's temporary for a
    // leftover like the one in the test above, or the first commit below would fail. The last to
    // commit wins.
    OutputFile first(path.string(), kind), second(path.string(), kind);
    first.write("first");
    second.write("second");
    ASSERT_TRUE(second.commit()) << second.error();
    EXPECT_EQ(slurp(path), "second");
    ASSERT_TRUE(first.commit()) << first.error();
    EXPECT_EQ(slurp(path), "first");
    EXPECT_EQ(names(), std::vector<std::string>{"out.txt"});
  }
}

TEST_F(OutputFileTest, EveryLegalNameIsAccepted) {
  // The hidden form seen above adds 22 characters to the name, so even 248 would become 270, past
  // the usual limit of 255. Such a temporary needs a shorter name than that pattern gives, while
  // the final name must stay whole.
  for (std::size_t length : {248u, 254u, 255u}) {
    for (OutputFile::Temporary kind : BothKinds) {
      SCOPED_TRACE(length);
      const fs::path path = dir_ / std::string(length, 'n');
      OutputFile file(path.string(), kind);
      file.write("long");
      ASSERT_TRUE(file.commit()) << file.error();
      EXPECT_EQ(slurp(path), "long");
      EXPECT_EQ(names(), std::vector<std::string>{path.filename()});
      // Removed so that the next round creates the file anew instead of replacing it.
      fs::remove(path);
    }
  }
  std::string error;
  const fs::path too_long = dir_ / std::string(256, 'n');
  EXPECT_FALSE(write_output_file(too_long.string(), "x", &error));
  EXPECT_EQ(error, too_long.string() + ": File name too long");
}

TEST_F(OutputFileTest, DanglingLinkIsFollowed) {
  const fs::path link = dir_ / "link.txt";
  fs::create_symlink("target.txt", link);
  std::string error;
  // The target does not exist yet, so it has to be created where the link points, with the link
  // left in place.
  ASSERT_TRUE(write_output_file(link.string(), "new", &error)) << error;
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(slurp(dir_ / "target.txt"), "new");
}

TEST_F(OutputFileTest, FileSizeLimitIsAFailedWriteNotASilentEnd) {
  const fs::path path = dir_ / "big.wav";
  std::ofstream(path) << "old sound";
  const int status = in_child([&] {
    // Set in the child because a lowered hard limit cannot be raised again by an ordinary process.
    // Writing past it sends SIGXFSZ, which ends a process by default; only if that signal is
    // ignored or handled does the write return the File too large error.
    const rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    std::string error;
    const bool written = write_output_file(path.string(), std::string(100'000, 'x'), &error);
    // The exit status carries the verdict to the parent: 0 only if the write was refused with
    // exactly this message.
    _exit(!written && error == path.string() + ": File too large" ? 0 : 1);
  });
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(slurp(path), "old sound");
  EXPECT_EQ(names(), std::vector<std::string>{"big.wav"});
}

TEST_F(OutputFileTest, VisibleTemporaryKeepsWhatWasWrittenThroughACrash) {
  const fs::path path = dir_ / "game.keys";
  std::ofstream(path) << "old game";
  const int status = in_child([&] {
    OutputFile file(path.string(), OutputFile::Temporary::visible);
    file.write("key Space\n");
    file.flush();
    raise(SIGKILL);
  });
  ASSERT_TRUE(WIFSIGNALED(status));
  const std::vector<std::string> left = names();
  // An assertion, since the lines below index both names. The finished name sorts first because it
  // is a prefix of the other.
  ASSERT_EQ(left.size(), 2u);
  EXPECT_EQ(left[0], "game.keys");
  // A search backwards from position 0 can match only at the start, so this tests the prefix and
  // leaves the rest of the name open.
  EXPECT_EQ(left[1].rfind("game.keys.unfinished-", 0), 0u) << left[1];
  EXPECT_EQ(slurp(path), "old game");
  EXPECT_EQ(slurp(dir_ / left[1]), "key Space\n");
}

TEST_F(OutputFileTest, NewFileTakesOnlyAFreeName) {
  const fs::path taken = dir_ / "shot.png", free_name = dir_ / "shot-2.png";
  std::ofstream(taken) << "earlier shot";
  OutputFile file(taken.string());
  file.write("new shot");
  // A taken name is refused without marking the file as failed, so the same temporary can be
  // offered again under another name, as happens two lines below.
  EXPECT_FALSE(file.commit_as_new(taken.string()));
  EXPECT_TRUE(file.ok()) << file.error();
  ASSERT_TRUE(file.commit_as_new(free_name.string())) << file.error();
  EXPECT_EQ(slurp(taken), "earlier shot");
  EXPECT_EQ(slurp(free_name), "new shot");
  EXPECT_EQ(names(), (std::vector<std::string>{"shot-2.png", "shot.png"}));
}

}  // namespace
}  // namespace vl
