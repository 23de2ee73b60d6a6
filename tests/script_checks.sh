# What the scripted tests share, sourced by each: a scratch directory `work` removed
# at the end, failures counted by `fail`, a skip (status 77) where a tool is missing,
# and one closing line with the status.

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL $1"
  failures=$((failures + 1))
}

# skip_without TOOL...: ends the test as skipped when any of them is missing.
skip_without() {
  local tool
  for tool; do
    command -v "$tool" >/dev/null || { echo "$tool missing: skipped"; exit 77; }
  done
}

# finish WHAT: "WHAT: all passed" and status 0, or the count of failures and 1.
finish() {
  if ((failures)); then
    echo "$failures failed"
    exit 1
  fi
  echo "$1: all passed"
}
