#!/usr/bin/env bash
# Builds everything and runs every test (release build).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --workflow --preset default
