// The program's exit statuses, as --help, the README and the manual page list them.
#pragma once

namespace vl {

inline constexpr int GameEndStatus =
    0;                                 // any end of the game: won, lost, a break, an error, closed
inline constexpr int UsageStatus = 2;  // a bad option or key script, an output lost
// A fault of the program itself (EX_SOFTWARE), or its window's module missing.
inline constexpr int InternalFailureStatus = 70;

}  // namespace vl
