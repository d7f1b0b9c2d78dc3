// The window of the program linked whole. The C library's dlopen wants the shared C library, so
// this program cannot load the window's module; the window runs in valounari-dynamic, the same
// program linked against the shared libraries, installed among the modules, which this process
// becomes with the same command line.
#pragma once

namespace vl {

inline constexpr const char* WindowProgramFile = "valounari-dynamic";

// Executes valounari-dynamic with `argv`: the first of module_candidates that can be run and whose
// version note (app/version_note.h) names this program's version. Returns only when none would
// do, having said so on standard error, with InternalFailureStatus (the program is installed
// incompletely, or mixed with another version's).
int run_window_program(char** argv);

}  // namespace vl
