// Ctrl+Alt+S: the 640 x 480 picture as a PNG in the player's pictures folder. Main thread.
#pragma once

#include <string>

#include "machines/window/sdl/window_view.h"
#include "platform/output/png_file.h"

namespace vl {

// The XDG pictures folder: $XDG_PICTURES_DIR, else the one named in user-dirs.dirs (as
// xdg-user-dir PICTURES finds it), else ~/Pictures.
std::string pictures_folder();

// Writes `picture` to a new file in `folder` (made if missing) named after the local date and
// time, valounari-YYYY-MM-DD-HHMMSS.png, with -2, -3... when that name is taken: no file is ever
// overwritten. `encode` makes the PNG. Returns the file's path, or empty with "path: reason"
// (or the encoder's reason) in `error`.
std::string save_screenshot(const Picture& picture, const std::string& folder, PngEncoder encode,
                            std::string* error);

}  // namespace vl
