#!/usr/bin/env bash
# Builds everything and runs the suite's main job.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
scripts/build.sh build
