#pragma once

// The exit statuses a help text lists, to hold against those its program uses.

#include <cctype>
#include <set>
#include <sstream>
#include <string>

namespace dravel::testing {

// Every number in the help's exit status table, e.g. 3 and 6 of "3 to 6" and
// the 4 of "damaged (4),".
inline std::set<int> statuses_listed(const std::string& help) {
  std::set<int> statuses;
  std::istringstream table(help.substr(help.find("Exit status:")));
  for (std::string word; table >> word;) {
    std::string digits;
    for (char c : word) {
      if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
    }
    if (!digits.empty()) statuses.insert(std::stoi(digits));
  }
  return statuses;
}

}  // namespace dravel::testing
