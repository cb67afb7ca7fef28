#!/usr/bin/env python3
"""Writes the inspection-lot form sources data/forms/<分项>-<名称>检验批.form of the tables in
tools/lotforms/table_*.py, in the house layout of the hand-written lot forms (GB 50300-2013
表E.0.1 body), and the clause summaries they cite into data/public/clauses.txt (the part after
the line MARK). The sources it writes are committed; run it again after changing a table:

    python3 tools/lotforms/mklotforms.py

A table entry is a form F(...) of items T (checked by description: clause, record, verdict) and
M (measured: a title row with the clause, then one row R a measured quantity with its limit).
A limit is L(lower, upper) (either may be None: one-sided), a text (no definition: the item is
checked against the design), or for an alternative group a list with one limit per column.
"""

import math
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)

MARK = '# ---- clauses of the lot forms written by tools/lotforms/mklotforms.py (do not edit below) ----'


class L:
    """A limit: lower/upper numbers or expressions of V1 … (MIN/MAX for caps), shown text."""

    def __init__(self, lower, upper, shown=None, decimals=None):
        self.lower, self.upper, self.shown, self.decimals = lower, upper, shown, decimals

    def text(self):
        if self.shown is not None:
            return self.shown
        lo, hi = self.lower, self.upper
        if lo is None:
            return '≤' + fmt(hi)
        if hi is None:
            return '≥' + fmt(lo)
        if isnum(lo) and isnum(hi):
            if float(lo) == 0:
                return fmt(hi)
            if float(lo) == -float(hi):
                return '±' + fmt(hi)
            if float(lo) < 0 <= float(hi):
                return '+%s，-%s' % (fmt(hi), fmt(-float(lo))) if float(hi) else '0，-%s' % fmt(-float(lo))
            return '%s～%s' % (fmt(lo), fmt(hi))
        raise ValueError('an expression limit needs its shown text')

    def places(self):
        if self.decimals is not None:
            return self.decimals
        best = 0
        for v in (self.lower, self.upper):
            if v is not None and isnum(v) and '.' in str(v):
                best = max(best, len(str(v).split('.')[1].rstrip('0')))
        return best


def isnum(v):
    return isinstance(v, (int, float)) or re.fullmatch(r'-?\d+(\.\d+)?', str(v)) is not None


def fmt(v):
    if isinstance(v, float) and v.is_integer():
        return str(int(v))
    return str(v)


class R:
    """One measured row: its name and its limit(s); rate/max override the item's."""

    def __init__(self, name, limit, rate=None, max=None):
        self.name, self.limit, self.rate, self.max = name, limit, rate, max


class T:
    """An item checked by description: clause number, item text, clause summary."""

    def __init__(self, clause, text, summary, key=None):
        self.clause, self.text, self.summary, self.key = clause, text, summary, key


class M:
    """A measured item: clause, title, summary and its rows."""

    def __init__(self, clause, title, summary, rows, rate=None, max=None, key=None):
        self.clause, self.title, self.summary, self.rows = clause, title, summary, rows
        self.rate, self.max, self.key = rate, max, key


class F:
    def __init__(self, code, name, std, title, main, general, unit='', rate='0.80', max='0.00',
                 groups=None, group_caption='类型', group_note=None, variables=None, note=None, file_name=None):
        self.code, self.name, self.std, self.title = code, name, std, title
        self.main, self.general = main, general
        self.unit, self.rate, self.max = unit, rate, max
        self.groups, self.group_caption, self.group_note = groups, group_caption, group_note
        self.variables, self.note = variables or [], note
        self.file_name = file_name or name


def col(n):
    s = ''
    while n:
        n, r = divmod(n - 1, 26)
        s = chr(65 + r) + s
    return s


def q(text):
    return '"' + text.replace('\\', '\\\\').replace('"', '\\"').replace('\n', '\\n') + '"'


def text_mm(text, size):
    """Width of a text in mm at a font size (CJK a full em, ASCII half)."""
    em = size * 0.3528
    return sum(em if ord(ch) > 0x2000 else em * 0.55 for ch in text)


def limit_layout(text, width):
    """A limit text in a cell `width` mm wide: (text, size, lines). A signed pair that does not
    fit on one line ("+200，-50") goes on two, the upper limit first."""
    for size in (8, 7):
        if text_mm(text, size) <= width - 1.5:
            return text, size, 1
    parts = text.split('，')
    if len(parts) == 2:
        for size in (7, 6):
            if max(text_mm(p, size) for p in parts) <= width - 1.5:
                return '\n'.join(parts), size, 2
    for size in (6, 5):
        if text_mm(text, size) <= width - 1.5:
            return text, size, 1
    return text, 6, 2


def divisions():
    names = {}
    for line in open(os.path.join(ROOT, 'data', 'divisions.txt'), encoding='utf-8'):
        m = re.match(r'\s*(\d{2,6})(\S+)', line)
        if m and not line.lstrip().startswith('#'):
            names[m.group(1)] = m.group(2)
    return names


def build(form, names):
    nalt = len(form.groups) if form.groups else 1
    nd = max(2, nalt)
    item_w = {2: 11.5, 3: 10.0, 4: 8.5, 5: 6.5}[nd]
    design_w = {2: 12.0, 3: 10.0, 4: 9.0, 5: 8.8}[nd]
    widths = [8, 6] + [item_w] * 4 + [design_w] * nd + [6] * 2 + [6.6] * 10 + [9] * 2
    total = sum(widths)
    assert abs(total - 180) < 0.6, (form.name, total)
    ncols = len(widths)
    cI1, cI2 = 3, 6
    cD1, cD2 = 7, 6 + nd
    cS1, cS2 = cD2 + 1, cD2 + 2
    cM1, cM2 = cS2 + 1, cS2 + 10
    cR1, cR2 = cM2 + 1, cM2 + 2
    last = col(ncols)
    item_width = item_w * 4
    design_width = design_w * nd

    out = []
    rows = []  # heights, index 0 → row 1

    def cell(c1, r1, c2=None, r2=None, text=None, **opts):
        rng = '%s%d' % (col(c1), r1)
        if (c2 is not None and c2 != c1) or (r2 is not None and r2 != r1):
            rng += ':%s%d' % (col(c2 if c2 is not None else c1), r2 if r2 is not None else r1)
        parts = ['cell', rng]
        if text is not None:
            parts.append(q(text))
        for k, v in opts.items():
            if v is True:
                parts.append(k)
            elif v is not None and v is not False:
                parts.append('%s=%s' % (k, q(v) if (' ' in str(v) or '|' in str(v) or '"' in str(v) or not str(v)) or k in ('note', 'tip', 'list', 'clause') else v))
        out.append(' '.join(parts))

    def fit(text, width, height):
        """Font size and wrap for a text in a cell of width × height mm: the largest size whose
        lines fit the row."""
        for size in (9, 8, 7, 6):
            if text_mm(text, size) <= width - 2.5 and size * 0.3528 * 1.3 + 0.8 <= height:
                return size, False
        for size in (8, 7, 6):
            if text_height(text, width, size) <= height:
                return size, True
        return 6, True

    def item_text(c1, r, c2, text, height, **extra):
        size, wrap = fit(text, sum(widths[c1 - 1:c2]), height)
        cell(c1, r, c2, r, text, size=str(size) if size != 9 else None, wrap=wrap, **extra)

    # The body rows first (to know how many), then the header, then heights.
    body = []  # (kind, payload)
    for block, items in (('主控项目', form.main), ('一般项目', form.general)):
        for it in items:
            body.append((block, it))

    # Row heights of the body: a text row takes the lines its text needs.
    head_h = [12, 8, 8, 8, 8, 10]
    sig_h = [14, 8, 14, 8]
    extra_rows = (1 if form.variables else 0) + (1 if form.note else 0)
    # The fit check measures against the default margins a new table gets (top 13, bottom 15 mm).
    avail = 297 - 13 - 15 - sum(head_h) - sum(sig_h) - 0.5

    def lines_needed(text, width, size=7):
        # Greedy by characters, as the renderer breaks a wrapped text without spaces.
        room = width - 2.5
        lines, used = 1, 0.0
        for ch in text:
            w = text_mm(ch, size)
            if ch == '\n' or used + w > room:
                lines, used = lines + 1, (0.0 if ch == '\n' else w)
            else:
                used += w
        return lines

    def make_plan(basis, need_for):
        plan = []  # one entry a body row: (kind, block, data, min height)
        group_done = False
        for block, it in body:
            if not hasattr(it, 'rows'):
                plan.append(('T', block, it, need_for(it.text, item_width, basis)))
                continue
            plan.append(('MH', block, it, need_for(it.title, item_width, basis)))
            for r in it.rows:
                if isinstance(r.limit, list) and not group_done:
                    # Captions break by characters: leave a line's room to spare.
                    cap = max(lines_needed(g, design_w, 6) for g in form.groups)
                    plan.append(('GC', block, it, max(5.5, 2.9 * cap + 1.6)))
                    plan.append(('GH', block, it, 5.5))
                    group_done = True
                need = need_for(r.name, item_width, basis)
                if isinstance(r.limit, list):
                    for lim in r.limit:
                        if not isinstance(lim, str):
                            _, size, n = limit_layout(lim.text(), design_w)
                            need = max(need, n * size * 0.3528 * 1.5 + 1.5)
                plan.append(('MR', block, (it, r), need))
        if form.variables:
            plan.append(('VAR', None, None, 5.5))
        if form.note:
            plan.append(('NOTE', None, None, need_for(form.note, sum(widths), min(basis, 7))))
        return plan

    def text_height(text, width, size):
        # The renderer's line is about 1.3 times the font size; a little room above and below.
        return lines_needed(text, width, size) * size * 0.3528 * 1.3 + 0.8

    def need_for(text, width, basis):
        if text_mm(text, basis) <= width - 2.5:
            return max(4.2, basis * 0.3528 * 1.3 + 0.8)
        return max(4.2, text_height(text, width, basis))

    for basis in (7, 6):
        plan = make_plan(basis, need_for)
        if sum(p[3] for p in plan) <= avail:
            break
    base = sum(p[3] for p in plan)
    if base > avail:
        raise SystemExit('%s: the body needs %.1f mm, the page has %.1f' % (form.name, base, avail))

    # Spread what is left, up to 8 mm a row.
    heights = [p[3] for p in plan]
    spare = avail - base
    while spare > 0.5:
        small = [i for i, h in enumerate(heights) if h < 8]
        if not small:
            break
        step = min(spare / len(small), 0.5)
        for i in small:
            heights[i] = min(8, heights[i] + step)
        spare = avail - sum(heights)
    heights = [math.floor(h * 10) / 10 for h in heights]

    r0 = 7
    nbody = len(plan)
    sig0 = r0 + nbody
    nrows = sig0 + 3
    all_h = head_h + heights + sig_h

    # Title and header.
    head = []
    f_name = form.name + '检验批质量验收记录'
    sub = names[form.code[:4]]
    div = names[form.code[:2]]
    item = names[form.code]
    title_w = sum(widths[:cM2 - 3])
    title_size = next((z for z in (14, 13, 12, 11, 10) if text_mm(f_name, z) <= title_w - 2), 9)
    out.append('cell A1:%s1 %s font=黑体 size=%d bold align=center' % (col(cM2 - 3), q(f_name), title_size))
    cell(cM2 - 2, 1, cM2 - 1, 1, '编号:', align='right')
    cell(cM2, 1, cR2, 1, note='顺序码')
    out.append('')
    cL2a, cL2b = cD1, cS2
    cV2a, cV2b = cM1, cM1 + 3
    cL3a, cL3b = cM1 + 4, cM1 + 6
    cV3a, cV3b = cM1 + 7, cR2
    w = lambda a, b: sum(widths[a - 1:b])
    cell(1, 2, 3, 2, '单位(子单位)工程名称', wrap=True, size='8', align='center')
    cell(4, 2, cD1 - 1, 2, note='工程信息工程名称', wrap=True)
    cell(cL2a, 2, cL2b, 2, '分部(子分部)工程名称', wrap=True, size='8', align='center')
    s, wr = fit(div + '/' + sub, w(cV2a, cV2b), 8)
    cell(cV2a, 2, cV2b, 2, div + '/' + sub, size=str(s), wrap=wr, align='center')
    cell(cL3a, 2, cL3b, 2, '分项工程名称', size='8', align='center')
    s, wr = fit(item, w(cV3a, cV3b), 8)
    cell(cV3a, 2, cV3b, 2, item, size=str(s), wrap=wr, align='center')
    cell(1, 3, 3, 3, '施工单位', align='center')
    cell(4, 3, cD1 - 1, 3, note='施工单位名称', wrap=True)
    cell(cL2a, 3, cL2b, 3, '项目负责人', align='center')
    cell(cV2a, 3, cV2b, 3, note='施工单位项目经理', align='center')
    cell(cL3a, 3, cL3b, 3, '检验批容量', size='8', align='center')
    cell(cV3a, 3, cV3b, 3, tip='检验批容量: ' + form.unit if form.unit else '检验批容量')
    cell(1, 4, 3, 4, '分包单位', align='center')
    cell(4, 4, cD1 - 1, 4)
    cell(cL2a, 4, cL2b, 4, '分包单位项目负责人', wrap=True, size='8', align='center')
    cell(cV2a, 4, cV2b, 4)
    cell(cL3a, 4, cL3b, 4, '检验批部位', size='8', align='center')
    cell(cV3a, 4, cV3b, 4, note='检验批部位')
    cell(1, 5, 3, 5, '施工依据', align='center')
    cell(4, 5, cS1 - 1, 5, tip='施工工艺标准或施工方案的名称')
    cell(cS1, 5, cM1 + 1, 5, '验收依据', align='center')
    s, wr = fit(form.title, w(cM1 + 2, cR2), 8)
    cell(cM1 + 2, 5, cR2, 5, form.title, size=str(s), align='center')
    out.append('')
    cell(1, 6, cI2, 6, '验收项目', align='center')
    cell(cD1, 6, cD2, 6, '设计要求及规范规定', wrap=True, size='8', align='center')
    cell(cS1, 6, cS2, 6, '最小/实际抽样数量', wrap=True, size='6', align='center')
    cell(cM1, 6, cM2, 6, '检查记录', align='center')
    cell(cR1, 6, cR2, 6, '检查结果', align='center')

    # Body.
    keys = []
    r = r0
    blocks = {}
    numbers = {}
    n_in_block = {'主控项目': 0, '一般项目': 0}
    item_rows = {}
    for i, (kind, block, data, _) in enumerate(plan):
        if block:
            blocks.setdefault(block, [r, r])[1] = r
        it = data[0] if kind == 'MR' else data
        if kind in ('T', 'MH'):
            n_in_block[block] += 1
            numbers[id(it)] = (n_in_block[block], r)
        if it is not None and kind in ('T', 'MH', 'GC', 'GH', 'MR'):
            item_rows.setdefault(id(it), [r, r])[1] = r
        r += 1

    def clause_cell(c1, rr, c2, it):
        if it.key:
            cell(c1, rr, c2, rr, '第%s条' % it.clause, align='center', clause=it.key + '第%s条' % it.clause)
            keys.append((it.key + '第%s条' % it.clause, it.summary))
        else:
            cell(c1, rr, c2, rr, '第%s条' % it.clause, align='center')
            keys.append((form.std + '第%s条' % it.clause, it.summary))

    r = r0
    first_block = True
    for block in ('主控项目', '一般项目'):
        if block not in blocks:
            continue
        b1, b2 = blocks[block]
        out.append('')
        out.append('# ' + block)
        cell(1, b1, 1, b2, block, vertical=True, size='8', align='center')
    r = r0
    deviations = []
    for i, (kind, block, data, _) in enumerate(plan):
        h = heights[i]
        if kind == 'T':
            it = data
            n, rr = numbers[id(it)]
            cell(2, r, 2, r, str(n), align='center')
            item_text(cI1, r, cI2, it.text, h)
            clause_cell(cD1, r, cD2, it)
            cell(cS1, r, cS2, r)
            cell(cM1, r, cM2, r)
            cell(cR1, r, cR2, r, list='合格|不合格', align='center')
        elif kind == 'MH':
            it = data
            n, rr = numbers[id(it)]
            a, b = item_rows[id(it)]
            cell(2, a, 2, b, str(n), align='center')
            item_text(cI1, r, cI2, it.title, h)
            clause_cell(cD1, r, cD2, it)
            cell(cS1, r, cS2, r)
            cell(cM1, r, cM2, r)
            cell(cR1, r, cR2, r)
        elif kind == 'GC':
            cell(cI1, r, cI2, r, form.group_caption, size='8')
            for k, g in enumerate(form.groups):
                one_line = text_mm(g, 7) <= design_w - 1.5
                cell(cD1 + k, r, cD1 + k, r, g, size='7' if one_line else '6', wrap=not one_line, align='center')
            for k in range(len(form.groups), nd):
                cell(cD1 + k, r, cD1 + k, r + 1)
            cell(cS1, r, cS2, r + 1)
            note = form.group_note or ('按所选%s评定：在其下方选“√”。' % form.group_caption)
            cell(cM1, r, cM2, r + 1, note, size='7', wrap=True, align='left')
            cell(cR1, r, cR2, r + 1)
        elif kind == 'GH':
            cell(cI1, r, cI2, r, '选用(√)', size='8')
            for k in range(len(form.groups)):
                cell(cD1 + k, r, cD1 + k, r, note='Multigroup', list='√|×', align='center')
        elif kind == 'MR':
            it, row = data
            item_text(cI1, r, cI2, row.name, h)
            rate = row.rate or it.rate or (form.rate)
            mx = row.max or it.max or form.max
            limits = row.limit if isinstance(row.limit, list) else [row.limit]
            cols_of = [(cD1 + k, cD1 + k) for k in range(len(limits))] if isinstance(row.limit, list) else [(cD1, cD2)]
            for (c1, c2), lim in zip(cols_of, limits):
                if not isinstance(lim, str):
                    txt, s, n = limit_layout(lim.text(), sum(widths[c1 - 1:c2]))
                    cell(c1, r, c2, r, txt, size=str(s), wrap=n > 1, align='center')
                    d = 'deviation %s%d' % (col(c1), r)
                    if c2 != c1:
                        d += ':%s%d' % (col(c2), r)
                    if lim.lower is not None:
                        d += ' lower=%s' % fmt(lim.lower)
                    if lim.upper is not None:
                        d += ' upper=%s' % fmt(lim.upper)
                    d += ' rate=%s max=%s' % (rate, mx)
                    if lim.places():
                        d += ' decimals=%d' % lim.places()
                    d += ' cells=%s%d:%s%d result=%s%d:%s%d' % (col(cM1), r, col(cM2), r, col(cR1), r, col(cR2), r)
                    out.append(d)
                    deviations.append((f_name, row.name + ('/' + form.groups[cols_of.index((c1, c2))].replace('\n', '') if isinstance(row.limit, list) else ''), lim, rate, mx))
                else:
                    s, wr = fit(lim, sum(widths[c1 - 1:c2]), h)
                    cell(c1, r, c2, r, lim, size=str(min(s, 8)), wrap=wr, align='center')
            cell(cS1, r, cS2, r)
            cell(cR1, r, cR2, r, list='合格|不合格', align='center')
        elif kind == 'VAR':
            cell(1, r, cI2, r, '允许偏差变量', size='8', align='center')
            cell(cD1, r, cR2, r, note='变量打印', size='8')
        elif kind == 'NOTE':
            s, wr = fit(form.note, w(1, cR2), h)
            cell(1, r, cR2, r, form.note, size=str(min(s, 7)), wrap=True)
        r += 1
    if form.variables or form.note:
        # The rows of the variables and the note span the whole width after the blocks.
        pass

    s1 = sig0
    cE = 4
    mid = cS1
    date1 = cM1 + 6
    out.append('')
    cell(1, s1, 3, s1 + 1, '施工单位\n检查结果', wrap=True, align='center')
    cell(cE, s1, cR2, s1, note='检验批质量验收记录施工单位检查评定结果', wrap=True, valign='top')
    cell(cE, s1 + 1, mid - 1, s1 + 1, '专业工长:')
    cell(mid, s1 + 1, date1 - 1, s1 + 1, '项目专业质量检查员:')
    cell(date1, s1 + 1, cR2, s1 + 1, '    年    月    日', note='日期', align='right')
    cell(1, s1 + 2, 3, s1 + 3, '监理单位\n验收结论', wrap=True, align='center')
    cell(cE, s1 + 2, cR2, s1 + 2, note='检验批质量验收记录监理（建设）单位验收结论', wrap=True, valign='top')
    cell(cE, s1 + 3, date1 - 1, s1 + 3, '专业监理工程师:')
    cell(date1, s1 + 3, cR2, s1 + 3, '    年    月    日', note='日期', align='right')
    out.append('')
    L_ = col(cR2)
    out.append('lines A2:%s%d thin' % (L_, nrows))
    out.append('lines D%d:%s%d none' % (s1, L_, s1 + 1))
    out.append('lines D%d:%s%d none' % (s1 + 2, L_, s1 + 3))
    out.append('box D%d:%s%d thin' % (s1, L_, s1 + 1))
    out.append('box D%d:%s%d thin' % (s1 + 2, L_, s1 + 3))
    out.append('box A2:%s%d medium' % (L_, nrows))

    head = ['# %s — GB 50300-2013 表E.0.1 body with the items of %s.' % (f_name, form.title),
            '# Written by tools/lotforms/mklotforms.py from its tables; change the table, not this file.']
    if form.groups:
        head.append('# %s: one alternative group; each measured row has one definition a column.' % form.group_caption)
    head += ['form %s' % q(f_name), 'type 31', 'folder %s' % form.code, 'clauses %s' % q(form.std),
             'page A4 portrait', 'margins 20 10 10 10', 'grid %d %d' % (ncols, nrows),
             'cols   ' + ' '.join(fmt(x) for x in widths),
             'rows   ' + ' '.join(fmt(x) for x in all_h),
             'font 宋体 9']
    if form.variables:
        head.append('# The variables the limits name (V1 …), kept in the note of B2.')
        head.append('variables ' + ' '.join(q(v + '=') for v in form.variables))
    return '\n'.join(head) + '\n\n' + '\n'.join(out) + '\n', keys, deviations


def main():
    import importlib
    names = divisions()
    tables = sorted(f[:-3] for f in os.listdir(HERE) if f.startswith('table_') and f.endswith('.py'))
    forms = []
    for t in tables:
        forms += importlib.import_module(t).FORMS
    clauses_path = os.path.join(ROOT, 'data', 'public', 'clauses.txt')
    text = open(clauses_path, encoding='utf-8').read()
    hand = text.split(MARK)[0].rstrip('\n') + '\n'
    known = set(re.findall(r'^(\S+?) =', hand, re.M))
    generated = {}
    checks = []
    for form in forms:
        source, keys, devs = build(form, names)
        path = os.path.join(ROOT, 'data', 'forms', '%s-%s检验批.form' % (form.code, form.file_name))
        with open(path + '.new', 'w', encoding='utf-8') as f:
            f.write(source)
        os.replace(path + '.new', path)
        for k, s in keys:
            if k not in known and k not in generated:
                generated[k] = s
        checks += devs
    with open(clauses_path + '.new', 'w', encoding='utf-8') as f:
        f.write(hand + '\n' + MARK + '\n')
        for k in sorted(generated, key=lambda k: (k.split('第')[0], [int(x) for x in re.findall(r'\d+', k.split('第')[1])])):
            f.write('%s = %s\n' % (k, generated[k]))
    os.replace(clauses_path + '.new', clauses_path)
    # The figures of every definition for the read-back test of the built library.
    table = os.path.join(ROOT, 'tests', 'store', 'InstalledLotFormsTable.inc')
    by_form = {}
    for name, item, lim, rate, mx in checks:
        by_form.setdefault(name, []).append((item, lim, rate, mx))
    with open(table + '.new', 'w', encoding='utf-8') as f:
        f.write('// The limits of the lot forms tools/lotforms/mklotforms.py writes, one row a definition\n'
                '// (form, item, lower, upper, rate, largest-deviation factor); written with the forms.\n')
        for name, rows in by_form.items():
            f.write('{"%s",\n {\n' % name)
            for item, lim, rate, mx in rows:
                lo = '' if lim.lower is None else fmt(lim.lower)
                hi = '' if lim.upper is None else fmt(lim.upper)
                f.write('     {"%s", "%s", "%s", "%s", "%s"},\n' % (item, lo, hi, rate, mx))
            f.write(' }},\n')
    os.replace(table + '.new', table)
    print('%d forms, %d clauses, %d definitions' % (len(forms), len(generated), len(checks)))


if __name__ == '__main__':
    main()
