/*
 * Picks the exit status of a stopped run and lays out the help texts' status rows.
 */
#include "host/runs/exit_status.hpp"

#include <algorithm>

#include "platform/machine.hpp"

namespace dravel {

int exit_status_of(const RunStopped& stopped) {
  return stopped.cause == RunStopped::Cause::input_ended ? status_input_ended : stopped.status;
}

std::string exit_status_row(std::string_view statuses, std::string_view meaning) {
  constexpr std::size_t meaning_column = 17;
  std::string row = "  " + std::string(statuses);
  // Keeps at least two spaces before the meaning: "  130, 143, 129" is 15 long and just reaches
  // column 17.
  row.resize(std::max(meaning_column, row.size() + 2), ' ');
  for (char c : meaning) {
    row += c;
    if (c == '\n') row.append(meaning_column, ' ');
  }
  return row + '\n';
}

}  // namespace dravel
