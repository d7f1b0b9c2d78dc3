// The picture as a 640 x 480 PNG, each palette index shown in its 8-bit colour.
#pragma once

#include <string>

#include "platform/machine.h"

namespace vl {

bool write_png(const std::string& path, const Frame& frame, std::string* error);

}  // namespace vl
