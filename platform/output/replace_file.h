// The last step of writing an output file: the finished file takes the place of the old one.
#pragma once

#include <string>

namespace vl {

// Puts the file at `from` in place of `to` in one step, as rename() does: whoever opens `to`
// finds the old file or the new one, whole. Over an old regular file the two names are exchanged
// and the old file then removed: a rename over it would make ext4 start writing all of the new
// file's data out at once (its guard for programs that replace a file without syncing it), which
// for a large file took longer than writing it. Returns 0, or the errno value of the failure.
int replace_file(const std::string& from, const std::string& to);

}  // namespace vl
