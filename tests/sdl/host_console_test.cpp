// The window's printer copy: added after what the file holds, never emptied.
#include "machines/window/core/host_console.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/slurp.h"

namespace vl {
namespace {

TEST(HostConsole, PrinterCopyIsAppendedAndAnUnusedCopyTouchesNothing) {
  // The check that no file exists needs a clean start, so a copy left by an earlier run is removed
  // first.
  const std::string path = testing::TempDir() + "host_console_printer.txt";
  std::remove(path.c_str());
  { HostConsole console(path); }
  std::ifstream missing(path);
  EXPECT_FALSE(missing.is_open());  // never switched on: no file made

  std::ofstream(path, std::ios::binary) << "an earlier copy\n";
  { HostConsole console(path); }
  EXPECT_EQ(slurp(path), "an earlier copy\n");

  {
    // The block destroys the console before the file is read back. Byte 0x82 is e acute in code
    // page 437 and must reach the file as UTF-8, C3 A9, while \r\n stays as printed.
    HostConsole console(path);
    // The literal is split because b is a hex digit: "\x82but" would take it into the escape.
    console.print(
        "d\x82"
        "but\r\n");
    console.print("fin\r\n");
  }
  EXPECT_EQ(slurp(path),
            "an earlier copy\nd\xC3\xA9"
            "but\r\nfin\r\n");
  std::remove(path.c_str());
}

TEST(HostConsole, PrinterCopyThatCannotBeWrittenIsReportedNotLost) {
  struct Case {
    std::string path, reason;
  };
  const Case cases[] = {
      {"/dev/full", "No space left on device"},
      {testing::TempDir(), "Is a directory"},
      {"/nonexistent-dir/printer.txt", "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Not every system has /dev/full, so its case is skipped where it can't be written.
    if (c.path == "/dev/full" && access("/dev/full", W_OK) != 0) continue;
    HostConsole console(c.path);
    // Building the console on a bad path reports nothing yet; the error comes with the first
    // print.
    EXPECT_EQ(console.printer_error(), "");
    testing::internal::CaptureStderr();
    console.print("ligne\r\n");
    console.print("encore\r\n");  // dropped, and not said twice
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(console.printer_error(), c.path + ": " + c.reason);
    EXPECT_EQ(said, "valounari: " + c.path + ": " + c.reason + "\n");
  }
}

}  // namespace
}  // namespace vl
