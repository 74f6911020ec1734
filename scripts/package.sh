#!/usr/bin/env bash
# Builds the Debian package from a release build in build-package/ (CPack,
# cpack -G DEB) and prints its path, for `sudo apt install ./<that path>`.
#   scripts/package.sh
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh build-package -DCMAKE_BUILD_TYPE=Release
rm -f build-package/*.deb
(cd build-package && cpack -G DEB >/dev/null)
ls "$PWD"/build-package/*.deb
