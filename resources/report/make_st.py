#!/usr/bin/env python3
"""Writes st.rmf, the default receipt template (收款收据), beside this script.

The output has the layout the report designer writes (one item per line,
keys in a fixed order), so saving the template unchanged in the designer
gives the same file.  Lengths are millimetres from the margin box's corner.
"""
import json
import os

FONT = "AR PL UMing CN"

# Columns of the print table wy_djb_bb, in the order of its insert.
FIELDS = (
    ["xh", "sddh", "jkdw", "drq", "kxnr1", "kxnr2", "kxnr3", "kxnr4",
     "je1", "je2", "je3", "je4", "hjje"]
    + ["xx%d" % p for p in range(1, 9)]
    + ["dx%d_5" % p for p in range(1, 9)]
    + ["bz", "jffs", "kj", "jz", "cn", "jsr", "pyzjh", "nf", "yf", "rq",
       "xjfs", "zpfs", "xykfs", "qtfs"]
    + ["xx%d_%d" % (p, r) for r in (2, 3, 4, 5) for p in range(1, 9)]
    + ["gsbt", "bh1", "bh2", "bh3", "bh4", "sl1", "sl2", "sl3", "sl4",
       "dj1", "dj2", "dj3", "dj4", "dw1", "dw2", "dw3", "dw4",
       "bh5", "dw5", "sl5", "dj5", "je5"]
    + ["xx%d_6" % p for p in range(1, 9)]
)
assert len(FIELDS) == 105


def num(v):
    s = "%.2f" % v
    s = s.rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def text(s):
    return json.dumps(s, ensure_ascii=False)


def font_json(f):
    return '{"family": %s, "size": %s, "bold": %s}' % (
        text(f[0]), num(f[1]), "true" if f[2] else "false")


items = []


def T(name, x, y, w, h, txt, size=11, bold=False, align="center", valign="middle",
      wrap=False, shrink=False, padding=0, color=None):
    parts = ['"type": "text"']
    if name:
        parts.append('"name": %s' % text(name))
    parts.append('"x": %s, "y": %s, "width": %s, "height": %s' % (num(x), num(y), num(w), num(h)))
    parts.append('"text": %s' % text(txt))
    parts.append('"font": %s' % font_json((FONT, size, bold)))
    parts.append('"align": "%s"' % align)
    parts.append('"valign": "%s"' % valign)
    if wrap:
        parts.append('"wrap": true')
    if shrink:
        parts.append('"shrink": true')
    if padding:
        parts.append('"padding": %s' % num(padding))
    if color:
        parts.append('"color": "%s"' % color)
    items.append("{" + ", ".join(parts) + "}")


def L(x1, y1, x2, y2, width=0.25):
    items.append('{"type": "line", "x": %s, "y": %s, "width": %s, "height": %s, "lineWidth": %s}'
                 % (num(x1), num(y1), num(x2 - x1), num(y2 - y1), num(width)))


def F(name, x, y, w, h, width=0.25):
    n = '"name": %s, ' % text(name) if name else ""
    items.append('{"type": "frame", %s"x": %s, "y": %s, "width": %s, "height": %s, "lineWidth": %s}'
                 % (n, num(x), num(y), num(w), num(h), num(width)))


# --- Geometry (content box 180 x 267 mm on A4 portrait with 15 mm margins).
W = 180
TOP = 42                  # top of the table
HEAD1, HEAD2 = 50, 58     # header: "金额" line, then the unit row
ROW_H = 11
ROWS_Y = [HEAD2 + i * ROW_H for i in range(5)]     # 58, 69, 80, 91, 102
TOTAL_Y = HEAD2 + 5 * ROW_H                        # 113
CAPS_Y = TOTAL_Y + ROW_H                           # 124
PAY_Y = CAPS_Y + 13                                # 137
NOTE_Y = PAY_Y + 11                                # 148
BOTTOM = NOTE_Y + 14                               # 162
SIGN_Y = BOTTOM + 3                                # 165

X_QTY, X_UNIT, X_PRICE, X_CELLS = 62, 84, 100, 124
CELL = 7
CELL_X = {p: X_CELLS + (8 - p) * CELL for p in range(1, 9)}   # place 8 (拾万) leftmost
PLACE_NAMES = {8: "拾万", 7: "万", 6: "仟", 5: "佰", 4: "拾", 3: "元", 2: "角", 1: "分"}
X_LABEL = 40              # label column of the capitals, payment and remark rows

# --- Title, number, date, payer.
T("gsbt", 0, 4, W, 12, "[gsbt]", size=24, shrink=True)
L(45, 17.5, 135, 17.5, 0.5)
L(45, 18.6, 135, 18.6, 0.25)
T("date", 50, 21, 80, 7, "[nf] 年 [yf] 月 [rq] 日", size=11)
T("xh", 130, 21, 50, 7, "NO. [xh]", size=12, align="right", shrink=True, color="#b00000")
T("lbl_jkdw", 0, 31, 22, 8, "交款单位：", align="left")
T("jkdw", 22, 31, 96, 8, "[jkdw]", size=12, align="left", shrink=True, padding=1)
L(22, 39, 118, 39)
T("lbl_sddh", 122, 31, 22, 8, "手工单号：", align="left")
T("sddh", 144, 31, 36, 8, "[sddh]", align="left", shrink=True, padding=1)
L(144, 39, 180, 39)

# --- Table rules.
F("table", 0, TOP, W, BOTTOM - TOP, 0.6)
L(X_CELLS, HEAD1, W, HEAD1)
for y in [HEAD2] + ROWS_Y[1:] + [TOTAL_Y, CAPS_Y, PAY_Y, NOTE_Y]:
    L(0, y, W, y)
L(X_QTY, TOP, X_QTY, CAPS_Y)
L(X_UNIT, TOP, X_UNIT, TOTAL_Y)
L(X_PRICE, TOP, X_PRICE, TOTAL_Y)
L(X_CELLS, TOP, X_CELLS, CAPS_Y)
for p in range(1, 8):
    # The rule between 元 and 角 stands for the decimal point.
    L(CELL_X[p], HEAD1, CELL_X[p], CAPS_Y, 0.5 if p == 2 else 0.25)
L(X_LABEL, CAPS_Y, X_LABEL, BOTTOM)

# --- Header.
T("lbl_bh", 0, TOP, X_QTY, HEAD2 - TOP, "项    目")
T("lbl_sl", X_QTY, TOP, X_UNIT - X_QTY, HEAD2 - TOP, "数 量")
T("lbl_dw", X_UNIT, TOP, X_PRICE - X_UNIT, HEAD2 - TOP, "单 位")
T("lbl_dj", X_PRICE, TOP, X_CELLS - X_PRICE, HEAD2 - TOP, "单 价")
T("lbl_je", X_CELLS, TOP, W - X_CELLS, HEAD1 - TOP, "金      额")
for p in range(8, 0, -1):
    T("lbl_place%d" % p, CELL_X[p], HEAD1, CELL, HEAD2 - HEAD1, PLACE_NAMES[p], size=8.5)

# --- Five item rows: item, quantity, unit, unit price, amount in digit cells.
for i, y in enumerate(ROWS_Y, start=1):
    cells = "" if i == 1 else "_%d" % (6 if i == 5 else i)
    T("bh%d" % i, 0, y, X_QTY, ROW_H, "[bh%d]" % i, align="left", shrink=True, padding=1.5)
    T("sl%d" % i, X_QTY, y, X_UNIT - X_QTY, ROW_H, "[sl%d]" % i, shrink=True, padding=1)
    T("dw%d" % i, X_UNIT, y, X_PRICE - X_UNIT, ROW_H, "[dw%d]" % i, shrink=True, padding=0.5)
    T("dj%d" % i, X_PRICE, y, X_CELLS - X_PRICE, ROW_H, "[dj%d]" % i, align="right",
      shrink=True, padding=1.5)
    for p in range(8, 0, -1):
        col = "xx%d%s" % (p, cells)
        T(col, CELL_X[p], y, CELL, ROW_H, "[%s]" % col, size=12)

# --- Total in digit cells.
T("lbl_hj", 0, TOTAL_Y, X_QTY, ROW_H, "合    计", size=12)
for p in range(8, 0, -1):
    col = "xx%d_5" % p
    T(col, CELL_X[p], TOTAL_Y, CELL, ROW_H, "[%s]" % col, size=12)

# --- Total in capitals: each capital cell followed by its unit.
T("lbl_dx", 0, CAPS_Y, X_LABEL, PAY_Y - CAPS_Y, "合计人民币（大写）")
UNITS = ["拾", "万", "仟", "佰", "拾", "元", "角", "分"]
for k in range(8):
    p = 8 - k
    x = X_LABEL + 2 + 17 * k
    T("dx%d_5" % p, x, CAPS_Y, 9.5, PAY_Y - CAPS_Y, "[dx%d_5]" % p, size=14, align="right")
    T("lbl_unit%d" % p, x + 9.5, CAPS_Y, 7.5, PAY_Y - CAPS_Y, UNITS[k], align="left", padding=0.8)

# --- Payment method marks.
T("lbl_jffs", 0, PAY_Y, X_LABEL, NOTE_Y - PAY_Y, "付款方式")
for g, (label, col) in enumerate([("现金", "xjfs"), ("支票", "zpfs"),
                                  ("信用卡", "xykfs"), ("其它", "qtfs")]):
    x = X_LABEL + 35 * g
    T("lbl_" + col, x + 3, PAY_Y, 18, NOTE_Y - PAY_Y, label, align="right", padding=1)
    box_y = PAY_Y + (NOTE_Y - PAY_Y - 5.5) / 2
    F("box_" + col, x + 22, box_y, 5.5, 5.5, 0.3)
    T(col, x + 22, box_y, 5.5, 5.5, "[%s]" % col, size=9)

# --- Remark.
T("lbl_bz", 0, NOTE_Y, X_LABEL, BOTTOM - NOTE_Y, "备    注")
T("bz", X_LABEL, NOTE_Y, W - X_LABEL, BOTTOM - NOTE_Y, "[bz]", align="left", wrap=True, padding=2)

# --- The four names.
for g, (label, col, lw) in enumerate([("会计：", "kj", 13), ("记帐：", "jz", 13),
                                      ("出纳：", "cn", 13), ("收款人：", "jsr", 17)]):
    x = 45 * g
    T("lbl_" + col, x, SIGN_Y, lw, 8, label, align="left")
    T(col, x + lw, SIGN_Y, 43 - lw, 8, "[%s]" % col, align="left", shrink=True)

out = []
out.append("{")
out.append('  "format": "tessaly-report",')
out.append('  "version": 1,')
out.append('  "title": %s,' % text("收款收据"))
out.append('  "page": {"width": 210, "height": 297, "margins": '
           '{"left": 15, "top": 15, "right": 15, "bottom": 15}},')
out.append('  "dataset": {"name": "qkdst_s", "fields": [%s]},'
           % ", ".join(text(f) for f in FIELDS))
out.append('  "font": %s,' % font_json((FONT, 11, False)))
out.append('  "items": [')
out.append(",\n".join("    " + it for it in items))
out.append("  ]")
out.append("}")
path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "st.rmf")
with open(path, "w", encoding="utf-8", newline="\n") as f:
    f.write("\n".join(out) + "\n")
print("%s: %d items" % (path, len(items)))
