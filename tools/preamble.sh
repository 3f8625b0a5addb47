# Sourced by every script under tools/ before anything else:
#   . "$(dirname "$0")/preamble.sh"        (tools/bench: "$(dirname "$0")/../preamble.sh")
# top      the source tree
# build    the build folder: $QLX_BUILD_DIR, else build/ in the tree
# QLX_WINE, QLX_WINESERVER   Wine's loader and server (Debian's wine64 package)
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${QLX_BUILD_DIR:-$top/build}
QLX_WINE=/usr/lib/wine/wine64
QLX_WINESERVER=/usr/lib/wine/wineserver64
