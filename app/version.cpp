#include "app/version.h"

#include "valounari_version.h"

namespace vl {

// The font is built into the program, so its glyphs' terms travel with every copy of it.
const char* const VersionText =
    "valounari " VL_VERSION
    "\n"
    "Copyright (c) 2026 The valounari developers. The program's code is under the MIT\n"
    "licence.\n"
    "Its built-in 8x16 font holds glyphs of the console font Uni2-VGA16 from\n"
    "console-setup (public domain; its VGA source font u_vga16.bdf is copyright\n"
    "2000, 2001 Dmitry Bolkhovityanov, under an X11-style licence) and of GNU Unifont\n"
    "(GNU GPL version 2 or later). With those glyphs in it, the program as built is\n"
    "distributed under the GNU GPL version 2 or later.\n"
    "There is NO WARRANTY, to the extent permitted by law. The full terms are "
    "in\n" VL_COPYRIGHT_FILE "\n";

}  // namespace vl
