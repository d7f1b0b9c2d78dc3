#include "app/window_loader.h"

#include <signal.h>

#include "app/module_open.h"
#include "app/window_missing.h"
#include "app/window_port_machine.h"
#include "machines/window/window_module.h"
#include "platform/program_signals.h"

namespace vl {

int open_window(const Options& options, const WindowHost& host,
                const std::function<int(Machine&)>& program) {
  // The window takes the close signals as the closing of the window, on a thread of its own
  // (machines/window/core/end_signals.h). Blocked from here on, before SDL loads and starts
  // threads, one that comes early waits for that thread instead of killing the program.
  const sigset_t close_signals = close_signal_set();
  pthread_sigmask(SIG_BLOCK, &close_signals, nullptr);
  const OpenedModule opened = open_module(WindowModuleFile, "VALOUNARI_WINDOW_MODULE",
                                          WindowVersionName, WindowEntryName, "the window");
  if (opened.entry != nullptr) {
    auto* context = const_cast<std::function<int(Machine&)>*>(&program);
    return reinterpret_cast<WindowEntry>(opened.entry)(options, host, run_on_window_port, context);
  }
  say_no_window(opened.problem, opened.tried);
  return InternalFailureStatus;
}

}  // namespace vl
