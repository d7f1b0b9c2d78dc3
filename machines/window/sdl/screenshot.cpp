/*
 * Saves the window's picture as a PNG under a name no other file has. pictures_folder() takes the
 * first answer from the environment, the user's XDG configuration and the home directory.
 * save_screenshot() makes the folder, encodes the picture in memory and only then opens an output
 * file, so a failed encoding leaves no file behind. Failure is an empty path with the reason in
 * `error`, which must not be null.
 */
#include "machines/window/sdl/screenshot.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>

#include "platform/output/output_file.h"

namespace vl {
namespace {

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

// XDG_PICTURES_DIR="$HOME/Pictures" from user-dirs.dirs, with $HOME expanded, or empty.
std::string from_user_dirs(const std::string& home) {
  std::string config = environment("XDG_CONFIG_HOME");
  if (config.empty()) config = home + "/.config";
  std::ifstream in(config + "/user-dirs.dirs");
  for (std::string line; std::getline(in, line);) {
    const std::string key = "XDG_PICTURES_DIR=\"";
    // The key ends in a quote itself, so the extra 1 demands a second one. Without it a line
    // holding just the key would pass as closed, and the length taken below would wrap round.
    if (line.rfind(key, 0) != 0 || line.size() < key.size() + 1 || line.back() != '"') continue;
    std::string value = line.substr(key.size(), line.size() - key.size() - 1);
    // Five is the length of "$HOME": with /home/player as home, "$HOME/Bilder" becomes
    // "/home/player/Bilder".
    if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
    // A value that is not an absolute path is passed over and the search goes on.
    if (!value.empty() && value.front() == '/') return value;
  }
  return "";
}

}  // namespace

std::string pictures_folder() {
  if (std::string dir = environment("XDG_PICTURES_DIR"); !dir.empty()) return dir;
  const std::string home = environment("HOME");
  if (std::string dir = from_user_dirs(home); !dir.empty()) return dir;
  return (home.empty() ? std::string(".") : home) + "/Pictures";
}

std::string save_screenshot(const Picture& picture, const std::string& folder, PngEncoder encode,
                            std::string* error) {
  std::error_code made;
  // A folder that is already there sets no error.
  std::filesystem::create_directories(folder, made);
  if (made) {
    *error = folder + ": " + made.message();
    return "";
  }
  auto frame = std::make_unique<Frame>();
  frame->pixels = picture.pixels;
  frame->palette = picture.palette;
  const unsigned char* png = nullptr;
  std::size_t size = 0;
  const char* reason = nullptr;
  if (encode == nullptr || !encode(*frame, &png, &size, &reason)) {
    *error = reason != nullptr ? reason : "no PNG writer";
    return "";
  }

  char stamp[32] = "";
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &local);
  const std::string base = folder + "/valounari-" + stamp;
  // The temporary is this save's own (unnamed, or named uniquely): saves from several windows
  // at once never meet before each has found a free name of its own.
  OutputFile file(base + ".png");
  file.write(png, size);
  // The first try has no suffix, then come -2 to -999. A refused name moves on to the next as long
  // as the file itself is still ok().
  for (int n = 1; n < 1000 && file.ok(); ++n) {
    const std::string path = base + (n == 1 ? "" : "-" + std::to_string(n)) + ".png";
    if (file.commit_as_new(path)) return path;
  }
  *error = file.ok() ? base + ".png: every name is taken" : file.error();
  return "";
}

}  // namespace vl
