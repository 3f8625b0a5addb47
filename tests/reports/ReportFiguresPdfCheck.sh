#!/usr/bin/env bash
# Reads back the PDFs that the report tests wrote beside their patterns
# (<name>.expect: one extended regular expression a line, made from the
# course by the test; "!" before one: no line may match it): qpdf checks
# each file, and each pattern must match a line that pdftotext reads from
# it; page 1 is kept as <name>_page1.png.
#   ReportFiguresPdfCheck.sh <build/tests>
set -euo pipefail
out=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
status=0
shopt -s nullglob
found=0
for expect in "$out"/*.expect; do
  found=1
  name=$(basename "$expect" .expect)
  pdf=$out/$name.pdf
  [ -s "$pdf" ] || { echo "FAIL: $pdf is missing"; status=1; continue; }
  if ! qpdf --check "$pdf" >"$tmp/qpdf" 2>&1; then echo "FAIL: $name qpdf --check"; cat "$tmp/qpdf"; status=1; fi
  pdftotext -layout "$pdf" "$tmp/$name.txt"
  pdftoppm -png -r 60 -f 1 -l 1 -singlefile "$pdf" "$out/${name}_page1"
  while IFS= read -r want; do
    [ -n "$want" ] || continue
    if [ "${want:0:1}" = "!" ]; then
      if grep -Eq -- "${want:1}" "$tmp/$name.txt"; then echo "FAIL: $name: a line reads \"${want:1}\""; status=1; else echo "ok: $name: none reads ${want:1}"; fi
      continue
    fi
    if grep -Eq -- "$want" "$tmp/$name.txt"; then echo "ok: $name: $want"; else echo "FAIL: $name: no line reads \"$want\""; status=1; fi
  done <"$expect"
done
[ "$found" -eq 1 ] || { echo "FAIL: no patterns in $out"; status=1; }
[ "$status" -eq 0 ] || cat "$tmp"/*.txt
exit $status
