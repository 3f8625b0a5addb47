#!/usr/bin/env bash
# Reads back the cross-program reports that test_report_pages_w exported from
# their previews: qpdf checks each file, poppler reads it without a warning,
# and the lines each must show are there; page 1 of each is kept as
# <name>_page1.png.
#   CrossProgramPdfCheck.sh <build/tests>
set -euo pipefail
out=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
status=0
check() {
  local name=$1
  shift
  local pdf=$out/$name.pdf
  [ -s "$pdf" ] || { echo "FAIL: $pdf is missing"; status=1; return; }
  if qpdf --check "$pdf" >"$tmp/qpdf" 2>&1; then echo "ok: $name: qpdf --check"; else echo "FAIL: $name: qpdf --check"; cat "$tmp/qpdf"; status=1; fi
  pdftotext -layout "$pdf" "$tmp/$name.txt" 2>"$tmp/poppler"
  if [ -s "$tmp/poppler" ]; then echo "FAIL: $name: poppler warns:"; cat "$tmp/poppler"; status=1; fi
  local want bad=0
  for want in "$@"; do
    if grep -Eq -- "$want" "$tmp/$name.txt"; then echo "ok: $name: $want"; else echo "FAIL: $name: no line reads \"$want\""; bad=1; fi
  done
  if [ "$bad" -ne 0 ]; then status=1; cat "$tmp/$name.txt"; fi
  pdftoppm -png -r 100 -f 1 -l 1 -singlefile "$pdf" "$out/${name}_page1" 2>>"$tmp/poppler" || status=1
}
check crossprogram_crosswalk "LUMTRAK Curriculum Cross-Walk Across Programs" \
  "SCI\.2\.1 +Explain how a flame heats metal" "5 +Light the torch +40404 +Fixture Course" \
  "Weld logs \( x 2 \) +1\.00" "Page 1 of 1"
check crossprogram_quality "LUMTRAK Cross-Walk Quality" "^ *Mary Jones$" "^ *Tom Smith$" \
  "Fixture Course, FX - 40404 +10 +80% \(4/5\) +9 +83% \(5/6\) +3 +50% \(1/2\)"
check crossprogram_activity "LUMTRAK Recent Activity" "^ *Tom Smith$" "^ *lum " "^ *00001 " "^ *00003 "
exit $status
