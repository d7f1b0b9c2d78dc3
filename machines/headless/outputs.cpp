#include "machines/headless/outputs.h"

#include "machines/headless/sound_outputs.h"
#include "platform/cp437.h"
#include "platform/output/output_file.h"
#include "platform/output/png_file.h"
#include "platform/screen_text.h"

namespace vl {

std::vector<std::string> write_outputs(const HeadlessMachine& machine, const Options& paths) {
  std::vector<std::string> errors = machine.output_errors();
  std::string error;
  auto check = [&](bool written) {
    if (!written) errors.push_back(error);
  };
  const Frame& last = machine.picture();
  if (!paths.screenshot.empty())
    check(write_png(paths.screenshot, last, machine.png_encoder(), &error));
  if (!paths.screen_text.empty())
    check(write_output_file(paths.screen_text, screen_text(last), &error));
  if (!paths.tone_log.empty()) check(write_tone_log(paths.tone_log, machine.speaker_log(), &error));
  if (!paths.wav.empty()) check(write_wav(paths.wav, machine.speaker_log(), machine.now(), &error));
  // The copy of this run goes after those of earlier runs, as on a printer; a run that never
  // switched it on adds nothing.
  if (!paths.printer.empty())
    check(
        append_output_file(paths.printer, console_text_to_utf8(machine.printer_output()), &error));
  return errors;
}

}  // namespace vl
