#!/usr/bin/env bash
# Reads back the end-of-year archive test_report_pages_w wrote beside the
# tests: every PDF the index links exists, passes qpdf, reads without a
# poppler warning and names its course; the course list's PDF names the
# year's courses.  Page 1 of the progress report of Welding I and of the
# course list are kept as eoy_progress_page1.png and eoy_courselist_page1.png.
#   EndOfYearPdfCheck.sh <build/tests>
set -euo pipefail
out=$1
archive=$out/eoy_archive
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }
[ -s "$archive/lumtrak.htm" ] || { echo "FAIL: no index in $archive"; exit 1; }
iconv -f UTF-16LE -t UTF-8 "$archive/lumtrak.htm" >"$tmp/index.htm"
declare -A course=([20202]="Auto Body" [10101]="Welding I" [30303]="Carpentry" [40404]="A & B <x>")
n=0
while IFS= read -r link; do
  n=$((n + 1))
  pdf=$archive/${link//\\//}
  [ -s "$pdf" ] || { fail "$link is missing"; continue; }
  qpdf --check "$pdf" >"$tmp/qpdf" 2>&1 || { fail "qpdf --check $link"; cat "$tmp/qpdf"; }
  pdftotext -layout "$pdf" "$tmp/page.txt" 2>"$tmp/poppler" || true
  [ -s "$tmp/poppler" ] && { fail "poppler warns on $link:"; cat "$tmp/poppler"; }
  base=$(basename "$pdf")
  name=${course[${base:0:5}]}
  # a course without students has one blank certificate
  if [[ "$base" == *ct.pdf ]] && ! grep -q '[^[:space:]]' "$tmp/page.txt"; then
    continue
  fi
  grep -qF -- "$name" "$tmp/page.txt" || fail "$link does not name \"$name\""
done < <(grep -o 'href="[^"]*"' "$tmp/index.htm" | sed 's/^href="//; s/"$//')
[ "$n" -eq 42 ] && echo "ok: 42 linked reports read back" || fail "$n links, not 42"
pdftoppm -png -r 60 -f 1 -l 1 -singlefile "$archive/jones/10101pg.pdf" "$out/eoy_progress_page1" 2>/dev/null \
  || fail "no picture of the progress report"
list=$out/eoy_courselist.pdf
qpdf --check "$list" >/dev/null 2>&1 || fail "qpdf --check course list"
pdftotext -layout "$list" "$tmp/list.txt"
for name in "Auto Body" "Welding I" "Carpentry" "A & B <x>"; do
  grep -qF -- "$name" "$tmp/list.txt" || fail "the course list has no \"$name\""
done
pdftoppm -png -r 60 -f 1 -l 1 -singlefile "$list" "$out/eoy_courselist_page1" 2>/dev/null || fail "no picture of the course list"
exit $status
