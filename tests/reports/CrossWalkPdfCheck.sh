#!/usr/bin/env bash
# Reads back the cross-walk reports printed beside the tests: qpdf checks
# each file, poppler reads it without a warning, and the lines each must
# show are there (element ids, aligned tasks, summary counts).
#   CrossWalkPdfCheck.sh <build/tests> builders   test_reports_w's crosswalk*.pdf; page 1 of the
#                                                 cross-walk and of the assignment cross-walk is
#                                                 kept as <name>_page1.png
#   CrossWalkPdfCheck.sh <build/tests> pages      test_report_pages_w's page_crosswalk*.pdf
#   CrossWalkPdfCheck.sh <build/tests> headless   the headless mode's headless_*.pdf
set -euo pipefail
out=$1
set=${2:-builders}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
status=0
# name, then the patterns its text must hold (element ids, aligned tasks, summary counts).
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
}
keep() {
  pdftoppm -png -r 100 -f 1 -l 1 -singlefile "$out/$1.pdf" "$out/$1_page1" 2>>"$tmp/poppler" || status=1
}
p=""
[ "$set" = pages ] && p=page_
if [ "$set" = headless ]; then
  check headless_crosswalk "SCI\.2\.1 +Explain how a flame heats metal" "^ +5 Light the torch$" "MTH\.1\.2 +Convert units" \
    "^Mathematics +4 +2 +4 +4 +1 ?/ ?2 +1 ?/ ?2$"
  # Condensed: the aligned elements without their tasks; the summary alone: no element.
  check headless_condensed "MTH\.1\.1 +Read a ruler" "^Mathematics +4 +2 +4 +4 +1 ?/ ?2 +1 ?/ ?2$"
  check headless_summary_only "^Science +3 +1 +1 +2 +0 ?/ ?2 +1 ?/ ?1$"
  check headless_summary "LUMTRAK Curriculum Cross-Walk Summary" "^ *40404$" "^ *Second$" \
    "^Mathematics +4 +2 +4 +4 +1 ?/ ?2 +1 ?/ ?2$"
  for bad in "Light the torch:headless_condensed" "Read a ruler:headless_summary_only" "Convert units:headless_condensed"; do
    if grep -q -- "${bad%%:*}" "$tmp/${bad#*:}.txt" 2>/dev/null; then echo "FAIL: ${bad#*:} shows ${bad%%:*}"; status=1; fi
  done
  exit $status
fi
check ${p}crosswalk "LUMTRAK Curriculum Cross-Walk" "Fixture Course, FX - 40404" "SCI\.2\.1 +Explain how a flame heats metal" \
  "^ +5 Light the torch$" "MTH\.1\.1 +Read a ruler" "^ +4 Strike an arc$" "MTH\.1\.2 +Convert units" \
  "^Mathematics +4 +2 +4 +4 +1 ?/ ?2 +1 ?/ ?2$" "^Science +3 +1 +1 +2 +0 ?/ ?2 +1 ?/ ?1$" "Page 1 of 1"
check ${p}crosswalk_task "LUMTRAK Curriculum Cross-Walk by Task" "^ *1 Wear goggles$" "Mathematics +MTH\.1 +Measure" \
  "Science +SCI\.2\.1 +Explain how a flame heats metal"
check ${p}crosswalk_segment "^ *Segment 1 - First term$" "^ *Segment 2 - Second term$" "^ *4 Strike an arc$"
[ "$set" = pages ] || check crosswalk_summary "LUMTRAK Curriculum Cross-Walk Summary" "^ *40404$" "^Mathematics +4 +2 +4 +4 +1 ?/ ?2 +1 ?/ ?2$"
check ${p}crosswalk_quality "LUMTRAK Cross-Walk Quality" "Fixture Course, FX - 40404 +10 +80% \(4/5\) +9 +83% \(5/6\) +3 +50% \(1/2\)"
check ${p}crosswalk_asgn "LUMTRAK Assignment to Task Cross-Walk" "QZ\.1\.1 +Goggles quiz" "^ +1 Wear goggles +1\.00$" \
  "Rule Rule Match: Id Begins With:QZ\.1 +----$" "HW\.3 +Torch sheet" "^Homework +5 +2 +2 +4 +0 ?/ ?1 +2 ?/ ?4$"
check ${p}crosswalk_asgn_task "LUMTRAK Assignment to Task List Cross-Walk by Task" "Summary +Weld logs \( x 2 \) +100$" \
  "Homework +HW\.3 +Torch sheet +25$"
check ${p}crosswalk_gap "LUMTRAK Gap Analysis Cross-Walk" "SCI\.2\.1 +Explain how a flame heats metal +4 +4 +2 +0$" \
  "^ +4 Strike an arc +2 +3 +1$" "MTH\.1\.2 +Convert units +0 +0 +0 +0$"
[ "$set" = pages ] || check crosswalk_gap_task "LUMTRAK Gap Analysis Cross-Walk by Task" "^ *Safety +CR-1$" "^ *2 Clear the bench$"
if [ "$set" = builders ]; then
  keep crosswalk
  keep crosswalk_asgn
fi
exit $status
