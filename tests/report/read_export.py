#!/usr/bin/env python3
"""Reads an exported report with readers that know nothing of Quelt and prints what it holds as
JSON: {"pages": n, "rows": [[cell, ...], ...]}. Only cells with content are listed, in column
order; a number prints as "#" and six decimals, a date-time as "@" and its ISO form, a text as it
is. `pages` counts the tables (HTML, ODT), the page breaks plus one (spreadsheets), the TIFF
directories, or is null where the format has no pages (CSV)."""

import csv
import datetime
import json
import re
import subprocess
import sys
import zipfile
import xml.etree.ElementTree as ET
from html.parser import HTMLParser


def number(value):
    return "#%.6f" % float(value)


def stamp(value):
    if isinstance(value, datetime.datetime):
        return "@" + value.strftime("%Y-%m-%dT%H:%M:%S")
    return "@" + value


def read_csv(path):
    with open(path, "rb") as f:
        data = f.read()
    bom = data.startswith(b"\xef\xbb\xbf")
    raw = data.decode("utf-8-sig")
    rows = [[c for c in row if c] for row in csv.reader(raw.splitlines(keepends=True), delimiter=";")]
    # Every value quoted: with the quoted values taken out, only separators and line ends remain.
    rest = re.sub(r'"(?:[^"]|"")*"', "", raw)
    assert re.fullmatch(r"[;\r\n]*", rest), rest[:80]
    return {"pages": None, "rows": rows, "bom": bom}


class Tables(HTMLParser):
    def __init__(self):
        super().__init__()
        self.tables = 0
        self.rows = []
        self.cell = None
        self.title = None
        self.in_title = False

    def handle_starttag(self, tag, attrs):
        if tag == "title":
            self.in_title = True
            self.title = ""
        elif tag == "table":
            self.tables += 1
        elif tag == "tr":
            self.rows.append([])
        elif tag == "td":
            self.cell = ""

    def handle_endtag(self, tag):
        if tag == "title":
            self.in_title = False
        if tag == "td":
            if self.cell:
                self.rows[-1].append(self.cell)
            self.cell = None

    def handle_data(self, data):
        if self.in_title:
            self.title += data
        if self.cell is not None:
            self.cell += data


def read_html(path):
    subprocess.run(["xmllint", "--html", "--noout", "--nowarning", path], check=True)
    # Well-formed as XML too, so any strict reader takes it.
    subprocess.run(["xmllint", "--noout", path], check=True)
    parser = Tables()
    with open(path, encoding="utf-8") as f:
        html = f.read()
    parser.feed(html)
    page = re.search(r"@page\s*\{\s*size:\s*([\d.]+)mm\s+([\d.]+)mm", html)
    return {"pages": parser.tables, "rows": parser.rows, "title": parser.title,
            "pageSize": [float(page.group(1)), float(page.group(2))] if page else None}


def read_xlsx(path):
    import openpyxl
    from openpyxl.utils.escape import unescape  # the format's "_xHHHH_" rule, which openpyxl leaves to us
    sheet = openpyxl.load_workbook(path).worksheets[0]
    rows = []
    date_formats = set()
    for row in sheet.iter_rows():
        cells = []
        for cell in row:
            v = cell.value
            if v is None or v == "":
                continue
            if isinstance(v, bool):
                cells.append(str(v))
            elif isinstance(v, (int, float)):
                cells.append(number(v))
            elif isinstance(v, datetime.datetime):
                cells.append(stamp(v))
                date_formats.add(cell.number_format)
            else:
                cells.append(unescape(v))
        rows.append(cells)
    setup = sheet.page_setup
    fonts = {(c.font.name, c.font.sz, c.font.b, c.font.i) for row in sheet.iter_rows() for c in row if c.value is not None}
    return {"pages": len(sheet.row_breaks.brk) + 1, "rows": rows, "dateFormats": sorted(date_formats),
            "merged": len(sheet.merged_cells.ranges),
            "paper": int(setup.paperSize or 0), "orientation": setup.orientation,
            "fitToWidth": int(setup.fitToWidth or 0), "fitToPage": bool(sheet.sheet_properties.pageSetUpPr.fitToPage),
            "fonts": sorted("%s %g%s%s" % (name, size, " bold" if b else "", " italic" if i else "") for name, size, b, i in fonts)}


SS = "{urn:schemas-microsoft-com:office:spreadsheet}"


def read_xml(path):
    subprocess.run(["xmllint", "--noout", path], check=True)
    root = ET.parse(path).getroot()
    table = root.find(SS + "Worksheet").find(SS + "Table")
    formats = {style.get(SS + "ID"): style.find(SS + "NumberFormat") for style in root.iter(SS + "Style")}
    date_formats = set()
    rows = []
    for row in table.findall(SS + "Row"):
        cells = []
        for cell in row.findall(SS + "Cell"):
            data = cell.find(SS + "Data")
            if data is None or not data.text:
                continue
            kind = data.get(SS + "Type")
            if kind == "DateTime":
                found = formats.get(cell.get(SS + "StyleID"))
                date_formats.add(found.get(SS + "Format") if found is not None else None)
            cells.append(number(data.text) if kind == "Number" else stamp(data.text[:19]) if kind == "DateTime" else data.text)
        rows.append(cells)
    breaks = root.findall(".//{urn:schemas-microsoft-com:office:excel}RowBreak")
    return {"pages": len(breaks) + 1, "rows": rows, "dateFormats": sorted(date_formats)}


OT = "{urn:oasis:names:tc:opendocument:xmlns:office:1.0}"
TB = "{urn:oasis:names:tc:opendocument:xmlns:table:1.0}"
TX = "{urn:oasis:names:tc:opendocument:xmlns:text:1.0}"
MF = "{urn:oasis:names:tc:opendocument:xmlns:manifest:1.0}"
ST = "{urn:oasis:names:tc:opendocument:xmlns:style:1.0}"
FO = "{urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0}"


def paragraph_text(p):
    out = p.text or ""
    for child in p:
        if child.tag == TX + "line-break":
            out += "\n"
        elif child.tag == TX + "s":
            out += " " * int(child.get(TX + "c", "1"))
        elif child.tag == TX + "tab":
            out += "\t"
        else:
            out += paragraph_text(child)
        out += child.tail or ""
    return out


NB = "{urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0}"


def date_code(style):
    """A date style's elements written as a spreadsheet's format code ("dd mmm yyyy")."""
    codes = {"day": ("d", "dd"), "day-of-week": ("ddd", "dddd"), "month": ("m", "mm"), "year": ("yy", "yyyy"),
             "hours": ("h", "hh"), "minutes": ("m", "mm"), "seconds": ("s", "ss")}
    out = ""
    for part in style:
        name = part.tag[len(NB):]
        if name == "text":
            text = part.text or ""
            out += text if all(c in " -/.,:" for c in text) else '"%s"' % text
            continue
        full = part.get(NB + "style") == "long"
        if name == "month" and part.get(NB + "textual") == "true":
            out += "mmmm" if full else "mmm"
        else:
            out += codes[name][full]
    return out


def read_odf(path, mimetype):
    subprocess.run(["unzip", "-tq", path], check=True, stdout=subprocess.DEVNULL)
    with zipfile.ZipFile(path) as z:
        first = z.infolist()[0]
        assert first.filename == "mimetype" and first.compress_type == zipfile.ZIP_STORED, first
        assert z.read("mimetype").decode() == mimetype
        manifest = ET.fromstring(z.read("META-INF/manifest.xml"))
        listed = {e.get(MF + "full-path"): e.get(MF + "media-type") for e in manifest.findall(MF + "file-entry")}
        assert listed.get("/") == mimetype, listed
        for name in ("content.xml", "styles.xml"):
            assert listed.get(name) == "text/xml", listed
            ET.fromstring(z.read(name))
        content = ET.fromstring(z.read("content.xml"))
        styles = ET.fromstring(z.read("styles.xml"))
    layout = styles.find(".//" + ST + "page-layout-properties")
    setup = {"width": layout.get(FO + "page-width"), "height": layout.get(FO + "page-height"),
             "orientation": layout.get(ST + "print-orientation"), "scaleToX": layout.get(ST + "scale-to-X")}
    tables = content.findall(".//" + TB + "table")
    date_styles = {s.get(ST + "name"): date_code(s) for root in (content, styles) for s in root.iter(NB + "date-style")}
    cell_styles = {s.get(ST + "name"): s.get(ST + "data-style-name") for root in (content, styles) for s in root.iter(ST + "style")}
    date_formats = set()
    rows = []
    for table in tables:
        # A cell without a style of its own has its column's.
        column_styles = []
        for column in table.iter(TB + "table-column"):
            column_styles += [column.get(TB + "default-cell-style-name")] * int(column.get(TB + "number-columns-repeated", "1"))
        for row in table.iter(TB + "table-row"):
            cells = []
            at = 0
            for cell in row:
                repeated = int(cell.get(TB + "number-columns-repeated", "1"))
                at += repeated
                if cell.tag != TB + "table-cell":
                    continue
                style = cell.get(TB + "style-name") or (column_styles[at - repeated] if at - repeated < len(column_styles) else None)
                kind = cell.get(OT + "value-type")
                if kind == "float":
                    cells.append(number(cell.get(OT + "value")))
                elif kind == "date":
                    value = cell.get(OT + "date-value")[:19]
                    cells.append(stamp(value if "T" in value else value + "T00:00:00"))
                    date_formats.add(date_styles.get(cell_styles.get(style)))
                else:
                    text = "\n".join(paragraph_text(p) for p in cell.findall(TX + "p"))
                    if text:
                        cells.append(text)
            rows.append(cells)
    # A word processor closes a text that ends with a table with an empty paragraph of the default
    # size; the size of the text's last line, which a page filled to its foot must still hold.
    closing = None
    body = content.find(OT + "body/" + OT + "text")
    if body is not None and len(body):
        last = body[-1]
        sized = {s.get(ST + "name"): s.find(ST + "text-properties") for root in (content, styles) for s in root.iter(ST + "style")}
        default = styles.find(".//" + ST + "default-style/" + ST + "text-properties")
        props = sized.get(last.get(TX + "style-name")) if last.tag == TX + "p" else None
        closing = (props if props is not None and props.get(FO + "font-size") else default).get(FO + "font-size")
    return {"pages": len(tables), "rows": rows, "setup": setup, "dateFormats": sorted(date_formats),
            "closingLine": closing}


def rtf_text(path):
    """A small RTF reader: the text of each \\cell, rows ended by \\row; groups that hold
    destinations (\\*, fonttbl, colortbl, stylesheet, info) are skipped."""
    with open(path, "rb") as f:
        data = f.read().decode("latin-1")
    assert data.startswith("{\\rtf1"), data[:20]
    rows, row, cell = [], [], ""
    stack, skip, uc, pending_skip = [], False, 1, 0
    i = 0
    token = re.compile(r"\\([a-z]+)(-?\d+)? ?|\\'([0-9a-f]{2})|\\(.)|([{}])|([^\\{}\r\n]+)|[\r\n]+", re.I | re.S)
    pages = 1
    heights = []  # \\trrh of every row: negative is exact, positive at least
    # Paragraphs outside the table, by the height of their line in points: the font's, or the
    # spacing's when it is exact.
    # A paragraph the table or the document's end closes counts too.
    loose, in_table, font, spacing, started = [], False, 24, 0, False

    def line():
        return -spacing / 20 if spacing < 0 else max(font / 2, spacing / 20)
    while i < len(data):
        m = token.match(data, i)
        i = m.end()
        word, arg, hexa, symbol, brace, text = m.groups()
        if brace == "{":
            stack.append(skip)
            continue
        if brace == "}":
            skip = stack.pop()
            continue
        if skip:
            continue
        if pending_skip and (text or hexa):
            if text:
                drop = min(pending_skip, len(text))
                text = text[drop:]
                pending_skip -= drop
            else:
                pending_skip -= 1
                continue
        if word:
            if word in ("fonttbl", "colortbl", "stylesheet", "info"):
                skip = True
            elif word == "u":
                cell += chr(int(arg) % 65536)
                pending_skip = uc
            elif word == "uc":
                uc = int(arg)
            elif word == "pard":
                in_table, spacing, started = False, 0, True
            elif word == "plain":
                font = 24
            elif word == "intbl":
                in_table, started = True, False
            elif word == "trowd" and started:
                loose.append(line())
                started = False
            elif word == "fs":
                font = int(arg)
            elif word == "sl":
                spacing = int(arg)
            elif word == "par" and not in_table:
                loose.append(line())
                started = False
            elif word == "line" or (word == "par" and cell):
                cell += "\n"
            elif word == "tab":
                cell += "\t"
            elif word == "cell":
                if cell.strip("\n"):
                    row.append(cell.strip("\n"))
                cell = ""
            elif word == "row":
                rows.append(row)
                row = []
            elif word in ("page", "pagebb"):
                pages += 1
            elif word == "trrh":
                heights.append(int(arg))
        elif symbol:
            if symbol == "*":
                skip = True
            elif symbol in "\\{}":
                cell += symbol
        elif hexa:
            cell += bytes([int(hexa, 16)]).decode("cp1252")
        elif text:
            cell += text
    if started:
        loose.append(line())
    return {"pages": pages, "rows": rows, "heights": heights, "loose": loose}


def read_tiff(path):
    info = subprocess.run(["tiffinfo", path], check=True, capture_output=True, text=True).stdout
    sizes = re.findall(r"Image Width: (\d+) Image Length: (\d+)", info)
    return {"pages": len(sizes), "rows": [], "sizes": [[int(w), int(h)] for w, h in sizes]}


def main():
    kind, path = sys.argv[1], sys.argv[2]
    readers = {
        "csv": read_csv,
        "html": read_html,
        "xlsx": read_xlsx,
        "xml": read_xml,
        "ods": lambda p: read_odf(p, "application/vnd.oasis.opendocument.spreadsheet"),
        "odt": lambda p: read_odf(p, "application/vnd.oasis.opendocument.text"),
        "rtf": rtf_text,
        "tiff": read_tiff,
    }
    print(json.dumps(readers[kind](path)))


if __name__ == "__main__":
    main()
