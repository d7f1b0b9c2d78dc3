// What the program says when it finds no window to open: the installation is incomplete.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace vl {

inline void say_no_window(const std::string& problem, const std::vector<std::string>& tried) {
  std::string paths;
  for (const std::string& path : tried) paths += "\n  " + path;
  std::fprintf(stderr,
               "valounari: cannot open the window: %s; tried:%s\n"
               "valounari: --headless runs without it\n",
               problem.c_str(), paths.c_str());
}

}  // namespace vl
