#!/usr/bin/env bash
# Reads back the workbooks that the task-list export tests saved beside the
# tests (xlauto-out/x.xlsx, x-nosegs.xlsx, x-astral.xlsx) with LibreOffice, in
# one profile: the sheet "Overall" as CSV must hold exactly the cells of
# export.csv (export-nosegs.csv, export-astral.csv); as flat ODS the task rows of x.xlsx must carry the
# font and shading of their kind; printed to PDF, the sheet's first page is
# kept as spreadsheet_export_page1.png.
#   SpreadSheetExportCheck.sh <build/tests> <tests/model/xlauto>
set -euo pipefail
# Without LibreOffice (tools/setup installs it) there is nothing to read back with.
command -v soffice >/dev/null || { echo "SKIP: soffice (LibreOffice) is not installed; run tools/setup"; exit 77; }
out=$1
book=$out/xlauto-out/x.xlsx
[ -s "$book" ] || { echo "FAIL: $book is missing"; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
office() { soffice -env:UserInstallation=file://$tmp/profile --headless "$@" >"$tmp/office.log" 2>&1; }
status=0

# Sheet 2 ("Overall") as UTF-8 CSV; trailing empty cells are no cells.  The
# course with its segment, then without segments.
for name in x x-nosegs x-astral; do
  saved=$out/xlauto-out/$name.xlsx
  [ -s "$saved" ] || { echo "FAIL: $saved is missing"; status=1; continue; }
  office --convert-to 'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,2' --outdir "$tmp" "$saved"
  want=$2/export${name#x}.csv
  python3 - "$want" "$tmp/$name-Overall.csv" <<'PY' || status=1
import csv, sys
def rows(path):
    with open(path, newline='', encoding='utf-8') as f:
        r = [list(x) for x in csv.reader(f)]
    for x in r:
        while x and x[-1] == '':
            x.pop()
    return r
want, got = rows(sys.argv[1]), rows(sys.argv[2])
if want != got:
    print(f"FAIL: the sheet Overall does not hold the cells of {sys.argv[1]}")
    for i in range(max(len(want), len(got))):
        w = want[i] if i < len(want) else None
        g = got[i] if i < len(got) else None
        if w != g:
            print(f"  row {i + 1}: expected {w}\n  row {i + 1}: got      {g}")
    sys.exit(1)
print(f"ok: {sys.argv[2].rsplit('/', 1)[-1]}: {len(got)} rows of cells as expected")
PY
done

# Font and shading of each task row's first cell, by kind: TP Arial bold on
# grey 40%, PE and MC Times New Roman without shading; the size stays 11pt.
office --convert-to fods --outdir "$tmp" "$book"
python3 - "$tmp/x.fods" <<'PY' || status=1
import sys, xml.etree.ElementTree as ET
ns = {'office': 'urn:oasis:names:tc:opendocument:xmlns:office:1.0',
      'style': 'urn:oasis:names:tc:opendocument:xmlns:style:1.0',
      'table': 'urn:oasis:names:tc:opendocument:xmlns:table:1.0',
      'fo': 'urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0'}
q = lambda p, n: '{%s}%s' % (ns[p], n)
root = ET.parse(sys.argv[1]).getroot()
styles = {}
for s in root.iter(q('style', 'style')):
    if s.get(q('style', 'family')) != 'table-cell':
        continue
    t = s.find('style:text-properties', ns)
    c = s.find('style:table-cell-properties', ns)
    styles[s.get(q('style', 'name'))] = (
        t.get(q('style', 'font-name')) if t is not None else None,
        (t.get(q('fo', 'font-weight')) if t is not None else None) == 'bold',
        t.get(q('fo', 'font-size')) if t is not None else None,
        (c.get(q('fo', 'background-color')) if c is not None else None) or 'transparent')
sheet = [t for t in root.iter(q('table', 'table')) if t.get(q('table', 'name')) == 'Overall'][0]
kinds = ['TP', 'PE', 'MC', 'MC', 'MC', 'TP', 'PE', 'MC', 'PE', 'MC']
look = {'TP': ('Arial', True, '11pt', '#969696'), 'PE': ('Times New Roman', False, '11pt', 'transparent'),
        'MC': ('Times New Roman', False, '11pt', 'transparent')}
# A cell without a style of its own has its row's, else its column's default.
column = sheet.find('table:table-column', ns)
rows = sheet.findall('table:table-row', ns)
bad = 0
for i, kind in enumerate(kinds):
    cell = rows[i + 1].find('table:table-cell', ns)
    name = (cell.get(q('table', 'style-name')) or rows[i + 1].get(q('table', 'default-cell-style-name'))
            or column.get(q('table', 'default-cell-style-name')))
    got = styles.get(name, None)
    if got != look[kind]:
        print(f"FAIL: row {i + 2} ({kind}) looks {got}, expected {look[kind]}")
        bad = 1
if not bad:
    print(f"ok: {len(kinds)} task rows in the font and shading of their kind")
sys.exit(bad)
PY

# The sheet printed: its first page (after the one page of "Notes").
office --convert-to pdf --outdir "$tmp" "$book"
if qpdf --check "$tmp/x.pdf" >"$tmp/qpdf" 2>&1; then echo "ok: qpdf --check"; else echo "FAIL: qpdf --check"; cat "$tmp/qpdf"; status=1; fi
pages=$(pdfinfo "$tmp/x.pdf" | awk '/^Pages:/ { print $2 }')
page=0
for ((p = 1; p <= pages; p++)); do
  if pdftotext -f "$p" -l "$p" "$tmp/x.pdf" - | grep -q 'Shop safety'; then page=$p; break; fi
done
if [ "$page" -eq 0 ]; then
  echo "FAIL: no printed page shows the sheet Overall"; status=1
else
  pdftoppm -png -r 80 -f "$page" -l "$page" -singlefile "$tmp/x.pdf" "$out/spreadsheet_export_page1"
  echo "ok: page $page printed to spreadsheet_export_page1.png"
fi
exit $status
