#!/usr/bin/env bash
# Reads back the report engine's output of the test report, as written by
# test_data_w beside the tests: the PDF through qpdf and poppler (page 1
# kept as report_engine_page1.png), the RTF and the DOC through LibreOffice.
# Each must give the lines of report_engine.txt (runs of spaces as one).
# The names report (report_names.pdf, .rtf: names in many scripts) must give
# report_names.txt the same way, its Chinese name as two replacement
# characters in the PDF when the machine has no Chinese face.
#   ReportOutputCheck.sh <build/tests> <tests/framework/data>
set -euo pipefail
out=$1
expected=$2/report_engine.txt
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
status=0
lines() { tr '\f\t' '\n ' | sed -e $'s/^\xEF\xBB\xBF//' -e 's/  */ /g' -e 's/^ //' -e 's/ $//' | grep -v '^$' || true; }
same() { # name file [expected]
  if ! diff -u "${3:-$expected}" <(lines <"$2") >"$tmp/diff"; then
    echo "FAIL: $1 does not read as expected:"; cat "$tmp/diff"; status=1
  else
    echo "ok: $1"
  fi
}

pdf=$out/report_engine.pdf
for f in "$pdf" "$out/report_engine.rtf" "$out/report_engine.doc"; do
  [ -s "$f" ] || { echo "FAIL: $f is missing"; exit 1; }
done
if qpdf --check "$pdf" >"$tmp/qpdf" 2>&1; then echo "ok: qpdf --check"; else echo "FAIL: qpdf --check"; cat "$tmp/qpdf"; status=1; fi
pdftotext -layout "$pdf" "$tmp/pdf.txt" 2>"$tmp/poppler"
pdftoppm -png -r 100 -f 1 -l 1 -singlefile "$pdf" "$out/report_engine_page1" 2>>"$tmp/poppler"
if [ -s "$tmp/poppler" ]; then echo "FAIL: poppler warns:"; cat "$tmp/poppler"; status=1; fi
same "pdftotext -layout" "$tmp/pdf.txt"

# LibreOffice, one profile, both files in one call (same base names apart).
cp "$out/report_engine.rtf" "$tmp/as_rtf.rtf"
cp "$out/report_engine.doc" "$tmp/as_doc.doc"
HOME=$tmp timeout 180 soffice --headless --norestore "-env:UserInstallation=file://$tmp/profile" \
  --convert-to "txt:Text (encoded):UTF8" --outdir "$tmp" "$tmp/as_rtf.rtf" "$tmp/as_doc.doc" >"$tmp/soffice" 2>&1 || true
for k in rtf doc; do
  if [ -f "$tmp/as_$k.txt" ]; then same "LibreOffice, $k" "$tmp/as_$k.txt"; else echo "FAIL: LibreOffice read no $k"; cat "$tmp/soffice"; status=1; fi
done

# The names report.
names=$out/report_names.pdf
for f in "$names" "$out/report_names.rtf"; do
  [ -s "$f" ] || { echo "FAIL: $f is missing"; exit 1; }
done
if qpdf --check "$names" >"$tmp/qpdf" 2>&1; then echo "ok: qpdf --check, names"; else echo "FAIL: qpdf --check, names"; cat "$tmp/qpdf"; status=1; fi
: >"$tmp/poppler"
pdftotext -layout "$names" "$tmp/names.txt" 2>"$tmp/poppler"
pdftoppm -png -r 100 -f 1 -l 1 -singlefile "$names" "$out/report_names_page1" 2>>"$tmp/poppler"
if [ -s "$tmp/poppler" ]; then echo "FAIL: poppler warns on the names report:"; cat "$tmp/poppler"; status=1; fi
if fc-list :lang=zh family | grep -q .; then cp "$2/report_names.txt" "$tmp/names_pdf.txt"
else sed $'s/王芳/\xEF\xBF\xBD\xEF\xBF\xBD/' "$2/report_names.txt" >"$tmp/names_pdf.txt"; fi
same "pdftotext -layout, names" "$tmp/names.txt" "$tmp/names_pdf.txt"
cp "$out/report_names.rtf" "$tmp/names_rtf.rtf"
HOME=$tmp timeout 180 soffice --headless --norestore "-env:UserInstallation=file://$tmp/profile" \
  --convert-to "txt:Text (encoded):UTF8" --outdir "$tmp" "$tmp/names_rtf.rtf" >"$tmp/soffice" 2>&1 || true
if [ -f "$tmp/names_rtf.txt" ]; then same "LibreOffice, names rtf" "$tmp/names_rtf.txt" "$2/report_names.txt"
else echo "FAIL: LibreOffice read no names rtf"; cat "$tmp/soffice"; status=1; fi
exit $status
