#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dravel {

// One option a program takes: --name (and -c where it has a short form).
struct OptionSpec {
  std::string_view name;  // without the dashes
  char short_name = 0;    // 0: none
  bool takes_value = false;
};

// What getopt_long made of a command line: the options in the order given (an
// index into the specs and the value, if the option takes one), then the
// operands. `error` is one line without the program's name; empty when all is well.
struct ParsedArguments {
  struct Option {
    std::size_t spec;
    std::string value;
  };
  std::vector<Option> options;
  std::vector<std::string> operands;
  std::string error;
};

// The usual conventions: --name=value or --name value, -c value, a unique prefix
// of a long name, operands among the options, and "--" ending the options.
// Parses from the start every time; getopt's state is the C library's, so not
// from two threads at once.
ParsedArguments parse_arguments(std::span<const OptionSpec> specs, std::span<const std::string_view> arguments);

}  // namespace dravel
