// The command line as a user runs it: the program is started, keys come from a script file, and
// its outputs, standard output and exit status are read back.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "tests/support/slurp.h"

namespace {

using vl::slurp;

// What one run left behind. A status of -1 means that the shell did not exit normally or could not
// be started, so a check for 0 or 2 cannot pass by accident.
struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

// CTest runs each test as a process of its own, in parallel: the test's name keeps their files
// apart.
std::string temp_path(const std::string& name) {
  // Outside a running test there is no test info, and the name goes without a prefix. Inside
  // WonGameWritesEveryOutput, "win.png" becomes app_test_WonGameWritesEveryOutput_win.png in the
  // temporary directory. Two runs within one test still share names unless their tags differ.
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  return testing::TempDir() + "app_test_" + (test ? std::string(test->name()) + "_" : "") + name;
}

// Runs the program with `args` and, when given, a key script written to a file.
Outcome run(const std::string& args, const std::string& script = "", const std::string& tag = "run",
            const std::string& environment = "") {
  // The shell splits and unquotes this line: `environment` has to be assignments in shell syntax,
  // such as NAME='value', and a path with a blank in `args` would fall apart into two arguments.
  std::string command = environment + " " + std::string(VL_BINARY) + " " + args;
  // An empty script adds no --keys at all, which leaves a caller free to name its own key file in
  // `args`.
  if (!script.empty()) {
    const std::string keys = temp_path(tag + ".keys");
    // The stream is a temporary, destroyed at the end of this statement, so the script is flushed
    // and closed before the program opens it.
    std::ofstream(keys) << script;
    // This lands behind everything in `args`. A caller that passes a script therefore must not end
    // `args` with "--", or the option would be read as a stray argument.
    command += " --keys " + keys;
  }
  const std::string out = temp_path(tag + ".out"), err = temp_path(tag + ".err");
  // The redirections empty both files first, so a loop can reuse one tag without seeing the output
  // of the run before. Standard input is empty, so a run never takes input from the terminal that
  // started the tests.
  command += " >" + out + " 2>" + err + " </dev/null";
  Outcome result;
  const int raw = std::system(command.c_str());
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  result.out = slurp(out);
  result.err = slurp(err);
  return result;
}

// The doubled backslash puts the two characters \r into the script, where they stand for the Enter
// key after the 5. The last line is closed by a newline, so tests append further script lines
// directly.
constexpr const char* TitleAndSize5 = "idle\nkey Space\nidle\ntype 5\\r\n";

// Plays a size 5 game to its win and asks for all four output files in the one run.
TEST(App, WonGameWritesEveryOutput) {
  const std::string png = temp_path("win.png"), text = temp_path("win.txt"),
                    tones = temp_path("win.tones"), wav = temp_path("win.wav");
  const Outcome r =
      run("--headless --screenshot " + png + " --screen-text " + text + " --tone-log " + tones +
              " --wav " + wav,
          std::string(TitleAndSize5) + "idle\ntype 845555688688665456554486\n", "win");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "");  // nothing on the console: all of it went to the screen
  const std::string screen = slurp(text);
  // The newlines on both sides pin whole rows: the prompt with its answer, and the win message on
  // the very next row.
  EXPECT_NE(screen.find("\n Zadej obtiznost (5-17):? 5\n Vyhral jste!\n"), std::string::npos)
      << screen;
  // The blank before and the newline after make the number match as a whole; 119310 would not
  // pass.
  EXPECT_NE(slurp(tones).find(" on 11931\n"), std::string::npos);
  // A PNG file starts with a byte outside ASCII, followed by the letters PNG, hence the start at
  // index 1. An empty file fails too, since substr throws when the start lies past the end.
  EXPECT_EQ(slurp(png).substr(1, 3), "PNG");
  EXPECT_EQ(slurp(wav).substr(0, 4), "RIFF");
}

// The script breaks in the middle of the game; the final key X answers the prompt that follows the
// break.
TEST(App, BreakShowsRuptureAndTheKeyPrompt) {
  const std::string text = temp_path("break.txt");
  const Outcome r =
      run("--headless --screen-text " + text,
          std::string(TitleAndSize5) + "idle\ntype 66\nidle\nkey Ctrl+Break\nidle\nkey X", "break");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  const std::string screen = slurp(text);
  // The break shows at the cursor, on the row below the accepted prompt, and the prompt below.
  EXPECT_NE(
      screen.find("? 5\n*Rupture*\nAppuyez sur une touche pour retourner au syst\xC3\xA8me\n"),
      std::string::npos)
      << screen;
}

TEST(App, RedirectedBreakWritesToStandardOutputWithoutPrompt) {
  const Outcome r =
      run("--headless --redirected",
          std::string(TitleAndSize5) + "idle\nkey Ctrl+Break\nwait 60000\nkey X", "redirected");
  EXPECT_EQ(r.status, 0);
  // The comparison is exact: neither a newline nor the key prompt may follow the message. The key
  // X at the end of the script would answer a prompt if one came up.
  EXPECT_EQ(r.out, "*Rupture*");
}

// A recording of a run whose standard output went to a file says so, and its replay ends as that
// run did, without the key prompt, with no option given.
TEST(App, ARedirectedLineCountsAsRedirected) {
  // Both runs get this same script; only the way of saying "redirected" differs, by option in one
  // and by a first script line in the other. Their separate tags keep the second run from
  // overwriting the first one's files.
  const std::string script = std::string(TitleAndSize5) + "idle\nkey Ctrl+Break\nwait 60000\nkey X";
  const std::string noted = temp_path("noted.txt"), given = temp_path("given.txt");
  const Outcome by_option = run("--headless --redirected --screen-text " + given, script, "given");
  const Outcome by_script =
      run("--headless --screen-text " + noted, "redirected\n" + script, "noted");
  EXPECT_EQ(by_script.status, 0);
  EXPECT_EQ(by_script.out, "*Rupture*");
  EXPECT_EQ(by_script.out, by_option.out);
  EXPECT_EQ(slurp(noted), slurp(given));
  // The equality above would also hold if both screens showed the prompt, so its absence is
  // checked on its own.
  EXPECT_EQ(slurp(noted).find("Appuyez"), std::string::npos);
}

// The quotes carry the two leading blanks of the value through the shell, and the expected output
// lacks them: the echo drops leading blanks and adds a newline. Without --redirected the break
// itself goes to the screen, so standard output holds the echo alone.
TEST(App, No87IsEchoedToStandardOutputBeforeTheScreen) {
  const std::string text = temp_path("no87.txt");
  const Outcome r = run("--headless --screen-text " + text, "key Ctrl+Break\nidle\nkey X", "no87",
                        "NO87='  sans coprocesseur'");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "sans coprocesseur\n");
  // The break went to the screen, below the title's caption.
  EXPECT_NE(slurp(text).find("2 valounari\n*Rupture*\nAppuyez"), std::string::npos);
}

TEST(App, PrinterCopyGoesToTheFileAsUtf8) {
  const std::string printer = temp_path("printer.txt");
  // The program appends to this file, so a copy left by an earlier test run would satisfy the
  // searches below even if this run printed nothing.
  std::remove(printer.c_str());
  const Outcome r = run("--headless --redirected --printer " + printer,
                        "idle\nkey Ctrl+PrtSc\nidle\ntype abc\\r\nidle\nkey Ctrl+Break", "printer");
  EXPECT_EQ(r.status, 0);
  const std::string copy = slurp(printer);
  // Printed lines end in a carriage return and a newline, as TextService::break_line sends them,
  // while the screen text files have newlines alone.
  EXPECT_NE(copy.find("\r\n Ukolem teto hry je dostat"), std::string::npos) << copy;
  // The literal is split because a hex escape takes every hex digit that follows: the b of "but"
  // would be read as part of \xA9.
  EXPECT_NE(copy.find("Recommencer depuis le d\xC3\xA9"
                      "but"),
            std::string::npos)
      << copy;
}

TEST(App, PrinterCopyIsAppendedAndNeverEmptied) {
  const std::string printer = temp_path("appended.txt");
  std::remove(printer.c_str());
  // The two scripts differ only in Ctrl+PrtSc, which switches the printer copy on.
  const std::string no_copy = "idle\nkey Ctrl+Break";
  const std::string copy = "idle\nkey Ctrl+PrtSc\nidle\nkey Ctrl+Break";
  // A missing file is made, empty, when the copy stays off.
  EXPECT_EQ(run("--headless --redirected --printer " + printer, no_copy, "appended").status, 0);
  EXPECT_EQ(slurp(printer), "");

  // Opening the stream this way empties the file, so from here on it holds exactly these 16 bytes.
  std::ofstream(printer, std::ios::binary) << "an earlier copy\n";
  EXPECT_EQ(run("--headless --redirected --printer " + printer, no_copy, "appended").status, 0);
  EXPECT_EQ(slurp(printer), "an earlier copy\n");
  EXPECT_EQ(run("--headless --redirected --printer " + printer, copy, "appended").status, 0);
  const std::string first = slurp(printer);
  // Searching backwards from position 0 can match only at position 0, which makes this a test of
  // how the file begins.
  EXPECT_EQ(first.rfind("an earlier copy\n\r\n Ukolem teto hry", 0), 0u) << first;
  EXPECT_EQ(run("--headless --redirected --printer " + printer, copy, "appended").status, 0);
  // The 16 bytes of the earlier copy are skipped, leaving what the first copying run added. The
  // second run has to add the very same bytes behind it, so the printed text must not vary between
  // runs.
  EXPECT_EQ(slurp(printer), first + first.substr(16));
}

TEST(App, BadOptionsAndScriptsGiveStatus2WithAMessage) {
  struct Case {
    std::string args;
    std::string script;
    std::string message;
  };
  const Case cases[] = {
      {"--bogus", "", "unknown option '--bogus'"},
      {"--headless --scale 2", "", "are for the window, not --headless"},
      {"--headless --record r.keys", "", "are for the window, not --headless"},
      {"--headless --replay r.keys", "", "are for the window, not --headless"},
      {"--replay-speed 2", "", "--replay-speed needs --replay"},
      {"--replay r.keys --replay-speed 0.2", "", "--replay-speed needs a number from 0.25 to 16"},
      {"--replay r.keys --replay-speed=17", "", "--replay-speed needs a number from 0.25 to 16"},
      {"--replay r.keys --replay-speed=fast", "", "--replay-speed needs a number from 0.25 to 16"},
      {"--replay r.keys --record s.keys", "", "--record and --replay cannot be combined"},
      {"--volume 101", "", "--volume needs a whole number from 0 to 100"},
      {"--volume=-1", "", "--volume needs a whole number from 0 to 100"},
      {"--keep-picture=yes", "", "option --keep-picture takes no value"},
      {"--screenshot x.png", "", "need --headless"},
      {"--headless --keys", "", "option --keys needs a value"},
      {"--headless", "idle\nkey Space\nkey Hyper+Q\n", "line 3: unknown key 'Hyper+Q'"},
      {"--headless --keys /nonexistent/keys", "",
       "valounari: /nonexistent/keys: No such file or directory\n"},
      {"--headless --keys /", "", "valounari: /: Is a directory\n"},
      {"--headless --keys /dev/zero", "", "valounari: /dev/zero: longer than a key script may be"},
      {"--headless --wav /dev/null", "key Space\nwait 86400000\nwait 86400000\nkey Space\n",
       "valounari: /dev/null: 48 h 00 min of sound, more than a WAV file holds (12 h 25 min)\n"},
      {"--headless --screenshot /nonexistent/x.png", "type 1",
       "valounari: /nonexistent/x.png: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const Outcome r = run(c.args, c.script, "bad");
    EXPECT_EQ(r.status, 2);
    // Only a part has to match, since the program may print more around the message.
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

TEST(App, OneFileForTwoOutputsIsRefusedBeforeAnythingIsWritten) {
  // The variable `link` hides the POSIX function of that name in this scope, hence `::link` below.
  // A variable called `symlink` would do the same to the unqualified call.
  const std::string script = temp_path("game.keys"), linked = temp_path("hard.keys"),
                    symlink_to = temp_path("printer.txt"), link = temp_path("link.txt");
  std::ofstream(script) << TitleAndSize5;
  // Making a hard or symbolic link fails when the name is already taken, so leftovers of an
  // earlier run have to go first.
  std::remove(linked.c_str());
  ASSERT_EQ(::link(script.c_str(), linked.c_str()), 0);
  std::ofstream(symlink_to) << "the printer's history\n";
  std::remove(link.c_str());
  ASSERT_EQ(symlink(symlink_to.c_str(), link.c_str()), 0);
  const std::string fresh = temp_path("fresh.png");
  // Puts "./" between the directory and the name: /tmp/a.png becomes /tmp/./a.png. Neither
  // spelling exists as a file yet, so the program cannot recognise the pair by comparing existing
  // files.
  const std::string fresh_again =
      testing::TempDir() + "./" + fresh.substr(testing::TempDir().size());
  // The loop checks that this file was not created, which means something only if it is absent at
  // the start.
  std::remove(fresh.c_str());
  struct Case {
    std::string args, message;
  };
  const Case cases[] = {
      // By name, by another spelling of a file yet to be made, by hard link, by symbolic link.
      {"--headless --keys " + script + " --screen-text " + script,
       "--keys and --screen-text name the same file"},
      {"--headless --keys " + script + " --screenshot " + fresh + " --wav " + fresh_again,
       "--screenshot and --wav name the same file"},
      {"--headless --keys " + script + " --tone-log " + linked,
       "--keys and --tone-log name the same file"},
      {"--printer " + symlink_to + " --record " + link,
       "--printer and --record name the same file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const Outcome r = run(c.args, "", "same");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // A refusal has to come before any output is opened: the key script and the printer file keep
    // their contents, and the new picture never appears.
    EXPECT_EQ(slurp(script), TitleAndSize5);
    EXPECT_EQ(slurp(symlink_to), "the printer's history\n");
    EXPECT_FALSE(std::ifstream(fresh).is_open());
  }
  // A device is no file to lose: two outputs may both go to /dev/null.
  const Outcome r = run("--headless --keys " + script + " --tone-log /dev/null --wav /dev/null");
  // The script ends just after the size is entered, and running out of keys in the middle of a
  // game still gives status 0.
  EXPECT_EQ(r.status, 0) << r.err;
}

TEST(App, OptionsFollowGnuConventions) {
  // A value in the next argument or after '=' is the same.
  const std::string script = std::string(TitleAndSize5) + "idle\ntype 45668844\n";
  const std::string keys = temp_path("gnu.keys");
  std::ofstream(keys) << script;
  const std::string spaced = temp_path("spaced.txt"), joined = temp_path("joined.txt");
  EXPECT_EQ(run("--headless --keys " + keys + " --screen-text " + spaced).status, 0);
  // A closing "--" with nothing behind it is accepted.
  EXPECT_EQ(run("--headless --keys=" + keys + " --screen-text=" + joined + " --").status, 0);
  // Shows that the game was really played to its loss; otherwise two empty texts would pass as
  // equal.
  EXPECT_NE(slurp(spaced).find(" Prohral jste."), std::string::npos);
  EXPECT_EQ(slurp(spaced), slurp(joined));

  struct Case {
    std::string args;
    std::string message;
  };
  const Case refused[] = {
      {"--headless -- --redirected", "unexpected argument '--redirected'"},  // '--' ends them
      {"--headless stray", "unexpected argument 'stray'"},
      {"--headless -", "unexpected argument '-'"},
      {"--headless --redirected=yes", "option --redirected takes no value"},
      {"--headless --bogus=1", "unknown option '--bogus=1'"},
      {"--headless --wav=", "option --wav needs a value"},
      {"--scale=0", "--scale needs a whole number from 1 to 16"},
      {"--scale=2 --headless",
       "--scale, --fullscreen, --mute, --volume, --keep-picture, --record, --replay, "
       "--replay-speed and --arrows-type-digits are for the window"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.args);
    const Outcome r = run(c.args, "", "gnu");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

TEST(App, HelpFitsEightyColumns) {
  const Outcome help = run("--help");
  std::istringstream lines(help.out);
  int count = 0;
  // Sizes are in bytes, so a character that takes two bytes in UTF-8 counts twice. The limit here
  // is 79, while the version text below may fill all 80.
  for (std::string line; std::getline(lines, line); ++count) EXPECT_LT(line.size(), 80u) << line;
  // Without this, an empty help text would pass, as the loop would have no line to check.
  EXPECT_GT(count, 20);
}

TEST(App, HelpAndVersion) {
  const Outcome help = run("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--headless"), std::string::npos);
  const Outcome version = run("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("valounari " VL_VERSION "\n", 0), 0u) << version.out;
  // The licences of the code and of the font glyphs built into the program.
  for (const char* term : {"MIT", "Uni2-VGA16", "Bolkhovityanov", "Unifont", "GPL version 2",
                           "/doc/valounari/copyright"})
    EXPECT_NE(version.out.find(term), std::string::npos) << term;
  std::istringstream lines(version.out);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
}

// The statuses that a text lists: the numbers that start the lines of its status section.
std::set<int> statuses_listed(const std::string& text, const std::string& heading,
                              const std::string& end, const std::regex& line) {
  const auto from = text.find(heading);
  // A missing heading gives the empty set, which differs from the expected one and fails the test.
  if (from == std::string::npos) return {};
  // The search for the end starts behind the heading, so the heading's own text cannot close the
  // section. If no end is found, the length comes out huge and substr stops at the end of the
  // text.
  const std::string section = text.substr(from, text.find(end, from + heading.size()) - from);
  std::set<int> statuses;
  // Matches do not overlap. The man page pattern takes the newline on both sides of a number, so a
  // second .B line directly below the first would be missed; some text has to stand between them.
  for (std::sregex_iterator it(section.begin(), section.end(), line), stop; it != stop; ++it)
    statuses.insert(std::stoi((*it)[1]));
  return statuses;
}

TEST(App, ReadmeHelpAndManPageListTheSameStatuses) {
  const std::set<int> expected{0, 2, 70};
  const std::string source = VL_SOURCE_DIR;
  // The three texts mark their entries differently, so each has its own pattern. Each starts with
  // a newline, which ties the number to the start of a line and ignores numbers within the
  // descriptions.
  EXPECT_EQ(statuses_listed(run("--help").out, "Exit status:", "\n\n", std::regex("\n  ([0-9]+) ")),
            expected);
  EXPECT_EQ(statuses_listed(slurp(source + "/README.md"), "Exit status:", "\n\n#",
                            std::regex("\n- ([0-9]+):")),
            expected);
  EXPECT_EQ(statuses_listed(slurp(source + "/docs/valounari.6.in"), ".SH EXIT STATUS", "\n.SH",
                            std::regex("\n\\.B ([0-9]+)\n")),
            expected);
}

TEST(App, KeysFromStandardInput) {
  const std::string text = temp_path("stdin.txt");
  const std::string script = temp_path("stdin.keys");
  std::ofstream(script) << TitleAndSize5 << "idle\ntype 45668844\n";
  // run() always attaches /dev/null to standard input, so this command is put together by hand. As
  // the value of --keys a lone "-" means standard input, whereas on its own it is refused as a
  // stray argument.
  const std::string command = std::string(VL_BINARY) + " --headless --keys - --screen-text " +
                              text + " <" + script + " >/dev/null";
  const int raw = std::system(command.c_str());
  // The exit status has a meaning only after a normal exit, so the test stops here otherwise.
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 0);
  EXPECT_NE(slurp(text).find(" Prohral jste."), std::string::npos);
}

}  // namespace
