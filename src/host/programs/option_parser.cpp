#include "host/programs/option_parser.hpp"

#include <getopt.h>

#include <optional>

namespace dravel {
namespace {

// getopt_long tells options apart by an int: the short letter where there is
// one, else a number past every character.
constexpr int first_long_only_code = 256;

int code_of(const OptionForm& form, std::size_t index) {
  return form.short_name != 0 ? static_cast<unsigned char>(form.short_name) : first_long_only_code + int(index);
}

std::optional<std::size_t> form_with_code(std::span<const OptionForm> forms, int code) {
  for (std::size_t i = 0; i < forms.size(); ++i) {
    if (code_of(forms[i], i) == code) return i;
  }
  return std::nullopt;
}

std::string spelled(const OptionForm& form) {
  return form.name.empty() ? std::string{'-', form.short_name} : "--" + std::string(form.name);
}

// A leading ':' makes a missing value ':' rather than '?'.
std::string short_options(std::span<const OptionForm> forms) {
  std::string text = ":";
  for (const OptionForm& form : forms) {
    if (form.short_name == 0) continue;
    text += form.short_name;
    if (form.takes_value) text += ':';
  }
  return text;
}

// An argument getopt_long found no single option for: "--nam" may be a prefix of
// several.
std::string unmatched(std::span<const OptionForm> forms, std::string_view argument) {
  std::string_view name = argument.substr(0, argument.find('='));
  std::vector<std::string> candidates;
  for (const OptionForm& form : forms) {
    if (name.starts_with("--") && !form.name.empty() && form.name.starts_with(name.substr(2))) {
      candidates.push_back(spelled(form));
    }
  }
  if (candidates.size() < 2) return "unknown option '" + std::string(name) + "'";
  std::string message = "option '" + std::string(name) + "' is ambiguous: " + candidates.front();
  for (std::size_t i = 1; i < candidates.size(); ++i)
    message += (i + 1 < candidates.size() ? ", " : " or ") + candidates[i];
  return message;
}

}  // namespace

ParsedArguments parse_arguments(std::span<const OptionForm> forms, std::span<const std::string_view> arguments) {
  std::vector<std::string> storage{"program"};
  storage.insert(storage.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& argument : storage) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const int argc = int(storage.size());

  std::vector<std::string> long_names;  // getopt wants them 0-terminated
  for (const OptionForm& form : forms) long_names.emplace_back(form.name);
  std::vector<option> long_options;
  for (std::size_t i = 0; i < forms.size(); ++i) {
    if (forms[i].name.empty()) continue;
    long_options.push_back(
        {long_names[i].c_str(), forms[i].takes_value ? required_argument : no_argument, nullptr, code_of(forms[i], i)});
  }
  long_options.push_back({});
  const std::string short_text = short_options(forms);

  // 0 rather than 1 makes glibc's getopt forget any earlier scan; the messages
  // are ours.
  optind = 0;
  opterr = 0;
  ParsedArguments parsed;
  for (;;) {
    const int code = getopt_long(argc, argv.data(), short_text.c_str(), long_options.data(), nullptr);
    if (code == -1) break;
    if (code == ':') {
      parsed.error = "option " + spelled(forms[*form_with_code(forms, optopt)]) + " needs a value";
      return parsed;
    }
    if (code == '?') {
      auto form = optopt != 0 ? form_with_code(forms, optopt) : std::nullopt;
      if (form) {
        parsed.error = "option " + spelled(forms[*form]) + " takes no value";
      } else if (optopt != 0) {
        parsed.error = "unknown option '-" + std::string(1, char(optopt)) + "'";
      } else {
        parsed.error = unmatched(forms, argv[optind - 1]);
      }
      return parsed;
    }
    parsed.options.push_back({*form_with_code(forms, code), optarg ? std::string(optarg) : std::string()});
  }
  parsed.operands.assign(argv.begin() + optind, argv.begin() + argc);
  return parsed;
}

}  // namespace dravel
