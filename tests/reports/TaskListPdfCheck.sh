#!/usr/bin/env bash
# Reads back the course task list that test_reports_w printed to
# tasklist.pdf beside the tests (or test_report_pages_w, from the page, to
# tasklist_page.pdf): qpdf checks the file, poppler reads its lines without
# a warning, and page 1 is kept as <name>_page1.png.
#   TaskListPdfCheck.sh <build/tests> [name]
set -euo pipefail
out=$1
name=${2:-tasklist}
pdf=$out/$name.pdf
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
status=0
[ -s "$pdf" ] || { echo "FAIL: $pdf is missing"; exit 1; }
if qpdf --check "$pdf" >"$tmp/qpdf" 2>&1; then echo "ok: qpdf --check"; else echo "FAIL: qpdf --check"; cat "$tmp/qpdf"; status=1; fi
pdftotext -layout "$pdf" "$tmp/pdf.txt" 2>"$tmp/poppler"
pdftoppm -png -r 100 -f 1 -l 1 -singlefile "$pdf" "$out/${name}_page1" 2>>"$tmp/poppler"
if [ -s "$tmp/poppler" ]; then echo "FAIL: poppler warns:"; cat "$tmp/poppler"; status=1; fi
# The fixture course's title block, the category and heading of its marked
# term and that term's task with its number, and the page footer.
for want in "LUMTRAK Task List" "Fixture Course, FX - 40404" "Mary Jones" "^ *Safety$" "^ *Shop safety$" \
  "^ *1\. Wear goggles$" "Page 1 of 1"; do
  if grep -q -- "$want" "$tmp/pdf.txt"; then echo "ok: $want"; else echo "FAIL: no line reads \"$want\""; status=1; fi
done
[ "$status" -eq 0 ] || cat "$tmp/pdf.txt"
exit $status
