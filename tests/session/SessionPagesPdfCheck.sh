#!/usr/bin/env bash
# Reads back the reports the session test wrote from each report page of the
# sample's Welding course (build/tests/session/pages): all 11 pages wrote
# their file, qpdf checks each, poppler reads each without a warning, and
# each text names the course.
#   SessionPagesPdfCheck.sh <build/tests>
set -euo pipefail
out=$1/session/pages
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }
count=$(find "$out" -maxdepth 1 -name '*.pdf' | wc -l)
[ "$count" -eq 11 ] && echo "ok: 11 reports" || fail "$count reports in $out, not 11"
for pdf in "$out"/*.pdf; do
  name=$(basename "$pdf" .pdf)
  [ -s "$pdf" ] || { fail "$pdf is empty"; continue; }
  qpdf --check "$pdf" >"$tmp/qpdf" 2>&1 && echo "ok: qpdf --check $name" || { fail "qpdf --check $name"; cat "$tmp/qpdf"; }
  pdftotext -layout "$pdf" "$tmp/$name.txt" 2>"$tmp/poppler" || true
  [ -s "$tmp/poppler" ] && { fail "poppler warns on $name:"; cat "$tmp/poppler"; }
  grep -q "Welding" "$tmp/$name.txt" && echo "ok: $name names the course" || { fail "$name does not name the course"; head -20 "$tmp/$name.txt"; }
done
exit $status
