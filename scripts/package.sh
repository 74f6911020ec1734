#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package from a release build in build-package/ with the
# compile and link flags of dpkg-buildflags (CPack, cpack -G DEB) and prints
# its path, for `sudo apt install ./<that path>`.
#   scripts/package.sh
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh build-package -DCMAKE_BUILD_TYPE=Release -DDPKG_BUILDFLAGS=ON >&2
rm -f build-package/*.deb
(cd build-package && cpack -G DEB >cpack.log 2>&1) || { cat build-package/cpack.log >&2; exit 1; }
ls "$PWD"/build-package/*.deb
