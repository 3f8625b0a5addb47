#!/usr/bin/env bash
# Reads back the gap analysis, the mastery-level grid and the articulated
# transcript that test_reports_w printed beside the tests (gap.pdf,
# grid.pdf, transcript.pdf): qpdf checks each file, poppler reads its lines
# without a warning, and page 1 is kept as <name>_page1.png.
#   GapAcademicPdfCheck.sh <build/tests>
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
  if qpdf --check "$pdf" >"$tmp/qpdf" 2>&1; then echo "ok: $name qpdf --check"; else echo "FAIL: $name qpdf --check"; cat "$tmp/qpdf"; status=1; fi
  pdftotext -layout "$pdf" "$tmp/$name.txt" 2>"$tmp/poppler"
  pdftoppm -png -r 60 -f 1 -l 1 -singlefile "$pdf" "$out/${name}_page1" 2>>"$tmp/poppler"
  if [ -s "$tmp/poppler" ]; then echo "FAIL: $name: poppler warns:"; cat "$tmp/poppler"; status=1; fi
  local want
  for want in "$@"; do
    if grep -Eq -- "$want" "$tmp/$name.txt"; then echo "ok: $name: $want"; else echo "FAIL: $name: no line reads \"$want\""; status=1; fi
  done
}
# The outline numbers of the gap analysis, level by level, with a task's
# standards and delivery levels.
check gap "LUMTRAK Gap Analysis" "^I +Safety$" "^ +1 +Shop safety$" "^ +a +Wear goggles +RL\.1 +ela\.2 +2 +3" \
  "^II +Welding$" "^ +A +Arc basics$" "^ +b +Weld a joint" "Page 1 of 1"
# The grid's levels: own, the first comparison course, the highest.
check grid "LUMTRAK Mastery Level Grid" "Grid item +2 +2 +0 +0 +0 +2$" "1\. +Wear goggles" "1: Welding I - W-101"
# The transcript's pass marks and averages.
check transcript "LUMTRAK Articulated Transcript" "ENG\.1 +Reading +\* +75%" "ENG\.2 +Writing +70%" \
  "OUTCOME AVERAGE: ENG +73%" "MTH\.1 +Measuring +\*" "Bo Chan"
[ "$status" -eq 0 ] || cat "$tmp"/*.txt
exit $status
