/*
 * Plays a planned key script through the whole program on a headless machine and compares what is
 * left behind with the plan. The outcome is read back from the final screen and console text; then
 * come the exit status, the messages, the display, the clock and the speaker log. Each mismatch
 * adds a line to the problems and the checks go on, so one game can report several. A script that
 * does not parse returns early, as there is then no game to judge.
 */
#include "tests/soak/soak_check.h"

#include <string_view>

#include "app/program.h"
#include "machines/headless/headless_machine.h"
#include "platform/key_script/key_script.h"
#include "platform/screen_text.h"

namespace vl::soak {
namespace {

// The newlines at both ends make the text count only as a line by itself, after one space.
constexpr std::string_view WinLine = "\n Vyhral jste!\n";
constexpr std::string_view LossLine = "\n Prohral jste.\n";
constexpr std::string_view Rupture = "*Rupture*";
constexpr std::string_view KeyPrompt = "Appuyez sur une touche pour retourner au syst\xC3\xA8me";
constexpr std::string_view ErrorReport = "module 7KQZ";
// The PC timer's 1,193,180 Hz divided by 11931 gives about 100 Hz, by 8522 about 140 Hz.
constexpr std::uint16_t Divisor100Hz = 11931;  // the win tune's first tone
constexpr std::uint16_t Divisor140Hz = 8522;   // the loss tune's first tone

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

}  // namespace

GameResult run_and_check(const GamePlan& plan) {
  GameResult result;
  auto problem = [&](std::string text) { result.problems.push_back(std::move(text)); };

  KeyScript script;
  try {
    script = parse_key_script(plan.script);
  } catch (const KeyScriptError& e) {
    problem(std::string("the soak wrote a bad key script: ") + e.what());
    return result;
  }
  HeadlessMachine machine(std::move(script), plan.redirected);
  const int status = run_program(machine);

  // A run that leaves no last frame is read as this default one, so the text checks need no null
  // case.
  const Frame blank;
  const std::string screen = screen_text(machine.last_frame() ? *machine.last_frame() : blank);
  const std::string& console = machine.console_output();
  const bool won = contains(screen, WinLine), lost = contains(screen, LossLine);
  const bool broken = contains(plan.redirected ? console : screen, Rupture);
  // The bools add as 0 or 1, so 2 or 3 means contradictory texts; the outcome below then takes the
  // first that holds in the order win, loss, break.
  if (won + lost + broken > 1) problem("more than one ending on the screen");
  result.outcome = won      ? Outcome::win
                   : lost   ? Outcome::loss
                   : broken ? Outcome::rupture
                            : Outcome::ran_out;

  if (status != 0) problem("exit status " + std::to_string(status));
  if (result.outcome != plan.expected)
    problem(std::string("ended with ") + outcome_name(result.outcome) + ", the walk leads to " +
            outcome_name(plan.expected));
  if (contains(screen, ErrorReport) || contains(console, ErrorReport))
    problem("a run-time error was reported");
  // Console text goes to the screen unless the output is redirected; then only the break's.
  const std::string_view console_expected =
      plan.redirected && result.outcome == Outcome::rupture ? Rupture : "";
  if (console != console_expected) problem("standard output held \"" + console + "\"");
  if (!plan.redirected && result.outcome == Outcome::rupture && !contains(screen, KeyPrompt))
    problem("no key prompt after the break");
  if (plan.redirected && contains(screen, KeyPrompt)) problem("key prompt with redirected output");

  // Every end leaves the machine as it found it: display back, sound off, clock stopped.
  if (machine.display_on()) problem("the display was not given back");
  if (machine.tone_clock_running()) problem("the tone clock still runs");
  // last_tone keeps its divisor after the speaker goes off, so it can still be compared once the
  // sound has ended. Without a tone it stays 0, which matches neither divisor and fails a win or a
  // loss.
  std::uint16_t last_tone = 0;
  bool speaker_on = false;
  for (const SpeakerChange& change : machine.speaker_log()) {
    if (change.kind == SpeakerChange::Kind::on) {
      speaker_on = true;
      last_tone = change.divisor;
    } else if (change.kind == SpeakerChange::Kind::off) {
      speaker_on = false;
    }
  }
  if (speaker_on) problem("the speaker was left on");
  if (result.outcome == Outcome::win && last_tone != Divisor100Hz)
    problem("the win's last tone had divisor " + std::to_string(last_tone));
  if (result.outcome == Outcome::loss && last_tone != Divisor140Hz)
    problem("the loss's last tone had divisor " + std::to_string(last_tone));
  return result;
}

}  // namespace vl::soak
