// valounari: the command line picks the machine and runs the game on it.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "app/png_loader.h"
#include "app/program.h"
#include "app/version.h"
#include "machines/headless/headless_machine.h"
#include "machines/headless/outputs.h"
#include "platform/end_cleanup.h"
#include "platform/key_script/key_script.h"
#if defined(VL_WINDOW_PROGRAM)
#include "app/window_program.h"
#elif defined(VL_HAVE_WINDOW)
#include "app/window_loader.h"
#endif

namespace {

using vl::UsageStatus;

// A message on standard error: "valounari: ", the parts, a line break. Standard I/O rather than
// iostreams, whose set-up would cost every start a tenth of a millisecond.
template <class... Parts>
void complain(const Parts&... parts) {
  std::string line = "valounari: ";
  ((line += std::string_view(parts)), ...);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
}

int run_headless(const vl::Options& options) {
  vl::KeyScript script;
  if (std::string error;
      !options.keys.empty() && !vl::load_key_script(options.keys, &script, &error)) {
    complain(error);
    return UsageStatus;
  }
  const bool redirected = options.redirected || script.redirected();
  vl::HeadlessMachine machine(std::move(script), redirected);
  machine.set_png_encoder(vl::program_png_encoder);
  machine.set_echo_console(true);
  machine.set_keep_last_picture(!options.screenshot.empty() || !options.screen_text.empty());
  if (const char* no87 = std::getenv("NO87")) machine.set_environment("NO87", no87);

  const int status = vl::run_program(machine);

  const std::vector<std::string> errors = vl::write_outputs(machine, options);
  for (const std::string& e : errors) complain(e);
  return errors.empty() ? status : UsageStatus;
}

int run(int argc, char** argv) {
  // Before any file is written: a signal that ends the program removes what it was writing, and
  // restores a terminal it had switched to raw mode. A pipe whose reader has gone loses the
  // console text, as a full disk does, instead of killing the program.
  vl::end_cleanup().install();
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto options = vl::parse_options(args, &error);
  if (!options) {
    complain(error);
    return UsageStatus;
  }
  if (options->help || options->version) {
    // As GNU tools do: text that did not reach standard output is a failure, said so.
    const std::string text = options->help ? vl::usage_text() : vl::VersionText;
    if (std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
      complain("standard output: ", std::strerror(errno));
      return UsageStatus;
    }
    return 0;
  }
  if (options->headless) return run_headless(*options);
#if defined(VL_WINDOW_PROGRAM)
  return vl::run_window_program(argv);
#elif defined(VL_HAVE_WINDOW)
  vl::WindowHost host;
  host.encode_png = vl::program_png_encoder;
  host.cleanup = &vl::end_cleanup();
  return vl::open_window(*options, host,
                         [](vl::Machine& machine) { return vl::run_program(machine); });
#else
  complain("built without the window; use --headless");
  return UsageStatus;
#endif
}

}  // namespace

int main(int argc, char** argv) {
  // Caught here, an exception still unwinds: every destructor runs before the program ends.
  try {
    return run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "valounari: internal failure: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "valounari: internal failure: unknown exception\n");
  }
  return vl::InternalFailureStatus;
}
