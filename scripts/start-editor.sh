#!/usr/bin/env bash
# Installs what is missing, builds, and starts the PL/SQL editor; arguments go to the program.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"

BUILD_DIR="$build" bash "$root/scripts/build.sh" --target Mivo_sql
exec "$build/sqleditor/Mivo_sql" "$@"
