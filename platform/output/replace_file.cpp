#include "platform/output/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace vl {

int replace_file(const std::string& from, const std::string& to) {
#ifdef RENAME_EXCHANGE
  // Only over a regular file: a rename fails over a directory, and replaces a symbolic link
  // rather than what it points to.
  struct stat old {};
  if (lstat(to.c_str(), &old) == 0 && S_ISREG(old.st_mode) &&
      renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) == 0) {
    // `from` names the old file now. Should it stay, it is a stray temporary, which is all a
    // rename would have left behind.
    unlink(from.c_str());
    return 0;
  }
  // A file system that cannot exchange names, or no old file: a plain rename.
#endif
  return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

}  // namespace vl
