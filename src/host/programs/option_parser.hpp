#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dravel {

// How one option of a program is written: --name (and -c where it has a short form).
struct OptionForm {
  std::string_view name;  // without the dashes
  char short_name = 0;    // 0: none
  bool takes_value = false;
};

// What getopt_long made of a command line: the options in the order given (an
// index into the forms and the value, if the option takes one), then the
// operands. `error` is one line without the program's name; empty when all is well.
struct ParsedArguments {
  struct Option {
    std::size_t form;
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
ParsedArguments parse_arguments(std::span<const OptionForm> forms, std::span<const std::string_view> arguments);

// One option of a program and what it does to that program's command line.
template <class CommandLine>
struct OptionRule {
  OptionForm form;
  void (*apply)(CommandLine&, std::string_view value);
};

// parse_arguments over a program's rules; each parsed option's `form` indexes them.
template <class CommandLine, std::size_t count>
ParsedArguments parse_arguments(const OptionRule<CommandLine> (&rules)[count],
                                std::span<const std::string_view> arguments) {
  std::vector<OptionForm> forms;
  for (const OptionRule<CommandLine>& rule : rules) forms.push_back(rule.form);
  return parse_arguments(forms, arguments);
}

}  // namespace dravel
