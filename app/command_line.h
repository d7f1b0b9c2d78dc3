// The command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/options.h"

namespace vl {

// Parses argv[1..]; on a bad option returns nothing and sets `error` to a message.
std::optional<Options> parse_options(const std::vector<std::string>& args, std::string* error);

// The text of --help.
std::string usage_text();

}  // namespace vl
