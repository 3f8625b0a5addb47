#!/usr/bin/env bash
# Reads back the reports test_report_pages_w wrote from their pages beside
# the tests: qpdf checks every file, poppler reads each without a warning,
# the texts say what the rows say, and page 1 of the progress report, the
# certificate and the training agreement is kept as <name>_page1.png.
#   ReportPagesPdfCheck.sh <build/tests>
set -euo pipefail
out=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }
for name in progress_page progress_nonames_page segprogress_page trak_page certificate_page summary_page \
  segmentation_page trainplan_page trainplan_blank_page trainagreement_page; do
  pdf=$out/$name.pdf
  [ -s "$pdf" ] || { fail "$pdf is missing"; continue; }
  qpdf --check "$pdf" >"$tmp/qpdf" 2>&1 || { fail "qpdf --check $name"; cat "$tmp/qpdf"; }
  pdftotext -layout "$pdf" "$tmp/$name.txt" 2>"$tmp/poppler" || true
  [ -s "$tmp/poppler" ] && { fail "poppler warns on $name:"; cat "$tmp/poppler"; }
done
for name in progress_page certificate_page trainagreement_page; do
  pdftoppm -png -r 60 -f 1 -l 1 -singlefile "$out/$name.pdf" "$out/${name}_page1" 2>/dev/null || fail "no picture of $name"
done
has() { grep -q -- "$2" "$tmp/$1.txt" && echo "ok: $1 reads \"$2\"" || fail "$1 has no \"$2\""; }
hasnot() { grep -q -- "$2" "$tmp/$1.txt" && fail "$1 reads \"$2\"" || echo "ok: $1 has no \"$2\""; }
# The active students by name (the inactive one nowhere), none without names.
has progress_page "^Ann Lee  *A1  *3$"
has progress_page "^Bo Chan  *B2  *-$"
hasnot progress_page "Cy Diaz"
has progress_nonames_page "Without Names\|No Student Names"
hasnot progress_nonames_page "Ann Lee"
hasnot progress_nonames_page "Bo Chan"
has segprogress_page "Ann Lee"
has trak_page "Wear goggles"
has summary_page "LUMTRAK Curriculum Summary Report"
has segmentation_page "Wear goggles"
# Each certificate's name in reading order, one page each.
[ "$(grep -c "Certificate of Achievement" "$tmp/certificate_page.txt")" = 2 ] && echo "ok: two certificates" \
  || fail "not two certificates"
has certificate_page "^ *Ann Lee$"
has certificate_page "^ *Bo Chan$"
# The plan's preamble before its tasks, the suffix after them.
for name in trainplan_page trainagreement_page; do
  pre=$(grep -n "Before the plan" "$tmp/$name.txt" | head -1 | cut -d: -f1)
  task=$(grep -n "Strike an arc" "$tmp/$name.txt" | head -1 | cut -d: -f1)
  suf=$(grep -n "After the plan" "$tmp/$name.txt" | head -1 | cut -d: -f1)
  if [ -n "$pre" ] && [ -n "$task" ] && [ -n "$suf" ] && [ "$pre" -lt "$task" ] && [ "$task" -lt "$suf" ]; then
    echo "ok: $name frames its tasks"
  else
    fail "$name: preamble ($pre), task ($task), suffix ($suf) out of order"
  fi
done
has trainagreement_page "Ann Lee"
has trainagreement_page "Parent or Guardian"
[ "$status" -eq 0 ] || for f in "$tmp"/*.txt; do echo "--- $f"; cat "$f"; done
exit $status
