#!/usr/bin/env bash
# Builds Dravel and starts the show. Extra arguments go to dravel (see --help).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh show
exec build/dravel --data build/data "$@"
