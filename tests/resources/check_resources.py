#!/usr/bin/env python3
"""Checks the compiled resources of the dialog program, byte by byte.

    python3 tests/resources/check_resources.py VERSION path/to/Tarnwick.res

Reads a .res file (as written by `windres -O res`) and checks every resource
the program relies on: the two dialog templates and all their controls, the
icon groups and their images, the string table, the version resource, and
U.S. English (0x0409) on every resource. The expected values are written out
here on purpose rather than taken from the headers, so that a wrong id or a
style bit that the resource compiler adds on its own is caught; only the
version (1.3.0.1) comes from outside, from project() in CMakeLists.txt,
which the build passes in.

Prints each mismatch and exits 1 if there is any; exits 0 with a one-line
summary otherwise; exits 2 on a usage error.
"""

import struct
import sys

LANG_EN_US = 0x0409
RT_ICON, RT_DIALOG, RT_STRING, RT_GROUP_ICON, RT_VERSION = 3, 5, 6, 14, 16
TYPE_NAMES = {RT_ICON: 'icon', RT_DIALOG: 'dialog', RT_STRING: 'string table',
              RT_GROUP_ICON: 'icon group', RT_VERSION: 'version'}

# Window and control styles (winuser.h).
WS_POPUP, WS_CHILD, WS_VISIBLE = 0x80000000, 0x40000000, 0x10000000
WS_CAPTION, WS_BORDER, WS_VSCROLL, WS_SYSMENU = 0x00C00000, 0x00800000, 0x00200000, 0x00080000
WS_GROUP, WS_TABSTOP, WS_MINIMIZEBOX = 0x00020000, 0x00010000, 0x00020000
DS_MODALFRAME, DS_SETFONT = 0x80, 0x40
WS_EX_APPWINDOW = 0x00040000
BS_PUSHBUTTON, BS_DEFPUSHBUTTON, BS_AUTOCHECKBOX, BS_GROUPBOX, BS_ICON = 0, 1, 3, 7, 0x40
SS_LEFT, SS_ICON, SS_NOPREFIX = 0, 3, 0x80
ES_LEFT, ES_AUTOHSCROLL = 0, 0x80
LBS_NOTIFY, LBS_NOINTEGRALHEIGHT, LBS_EXTENDEDSEL = 0x1, 0x100, 0x800

# The predefined window classes that a template may name by ordinal.
CLASS_ORDINALS = {0x80: 'BUTTON', 0x81: 'EDIT', 0x82: 'STATIC', 0x83: 'LISTBOX',
                  0x84: 'SCROLLBAR', 0x85: 'COMBOBOX'}

IDC_STATIC, IDOK = -1, 1
TICK = BS_AUTOCHECKBOX | WS_TABSTOP

MAIN_DIALOG = {
    'id': 102, 'extended': True, 'x': 0, 'y': 0, 'cx': 321, 'cy': 231,
    'style': WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME | DS_SETFONT,
    'exstyle': WS_EX_APPWINDOW, 'caption': 'Tarnwick',
    'font': (8, 0, 0, 1, 'MS Sans Serif'),
    # class, id, caption, x, y, cx, cy, styles besides WS_CHILD | WS_VISIBLE
    'controls': [
        ('BUTTON', 1000, '', 292, 19, 20, 20, BS_PUSHBUTTON | BS_ICON | WS_TABSTOP),
        ('STATIC', IDC_STATIC, 'Enter or choose a directory:', 8, 10, 88, 8, SS_LEFT | WS_GROUP),
        ('EDIT', 1001, '', 8, 23, 275, 12, ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP),
        ('BUTTON', 1002, 'Start &Cleaning', 7, 133, 98, 20, BS_PUSHBUTTON | WS_TABSTOP),
        ('BUTTON', 1004, 'Clean Release folders', 14, 63, 85, 10, TICK),
        ('BUTTON', 1005, 'Clean Debug folders', 14, 79, 80, 10, TICK),
        ('BUTTON', 1006, 'Keep empty folders', 14, 95, 76, 10, TICK),
        ('BUTTON', IDC_STATIC, 'Folder options', 8, 44, 98, 65, BS_GROUPBOX),
        ('BUTTON', 1007, 'Output files (.exe .dll .ocx .lib)', 131, 120, 107, 10, TICK),
        ('BUTTON', 1008, 'Debugging files (.pch .pdb)', 131, 79, 101, 10, TICK),
        ('BUTTON', 1009, 'Linking files (.ilk .map)', 131, 95, 85, 10, TICK),
        ('BUTTON', 1010, 'Compiling files (.bsc .idb .sbr)', 131, 63, 106, 10, TICK),
        ('BUTTON', IDC_STATIC, 'File deletion options', 121, 44, 191, 122, BS_GROUPBOX),
        ('BUTTON', 1011, 'Intermediate files (.aps .ncb .o .obj .opt .plg)', 131, 134, 153, 10, TICK),
        ('BUTTON', 1012, 'Other files (.scc)', 131, 148, 67, 10, TICK),
        ('LISTBOX', 1013, '', 7, 168, 307, 56,
         LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | LBS_EXTENDEDSEL | WS_VSCROLL | WS_BORDER | WS_TABSTOP),
        ('STATIC', IDC_STATIC, 'Cleaning log:', 7, 158, 42, 8, SS_LEFT | WS_GROUP),
        ('BUTTON', 1014, '&Log to a file', 14, 114, 53, 10, TICK),
    ],
}

COPYRIGHT = object()  # stands for the maker's copyright line, checked against the version resource
ABOUT_VERSION = object()  # stands for "Tarnwick Version 1.3", made of the version given

ABOUT_DIALOG = {
    'id': 100, 'extended': False, 'x': 0, 'y': 0, 'cx': 235, 'cy': 55,
    'style': WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,  # hidden until shown
    'exstyle': 0, 'caption': 'About Tarnwick',
    'font': (8, None, None, None, 'MS Sans Serif'),
    'controls': [
        ('STATIC', IDC_STATIC, ('ordinal', 128), 11, 17, 20, 20, SS_ICON),
        ('STATIC', IDC_STATIC, ABOUT_VERSION, 40, 10, 119, 8, SS_LEFT | SS_NOPREFIX | WS_GROUP),
        ('STATIC', IDC_STATIC, COPYRIGHT, 40, 25, 136, 8, SS_LEFT | WS_GROUP),
        ('BUTTON', IDOK, 'OK', 178, 7, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP),
    ],
}

assert (MAIN_DIALOG['style'], ABOUT_DIALOG['style']) == (0x90CA00C0, 0x80C800C0)

ICON_GROUPS = {128: [32, 16, 24], 129: [32]}

STRINGS = {101: '&About Tarnwick...'}

FREE = object()  # a text of ours: one non-empty line


def parse_version(text):
    """The four numbers of a version such as 1.3.0.1; None if it is not one."""
    parts = text.split('.')
    if len(parts) != 4 or not all(p.isdigit() and int(p) <= 0xFFFF for p in parts):
        return None
    return [int(p) for p in parts]


def version_fixed(version):
    """The fixed part of the version resource: field name, value."""
    major, minor, patch, build = version
    return [
        ('signature', 0xFEEF04BD), ('structure version', 0x00010000),
        ('file version MS', major << 16 | minor), ('file version LS', patch << 16 | build),
        ('product version MS', major << 16 | minor), ('product version LS', patch << 16 | build),
        ('file flags mask', 0x3F), ('file flags', 0), ('file OS', 0x4), ('file type', 0x1),
        ('file subtype', 0), ('file date MS', 0), ('file date LS', 0),
    ]


def version_strings(version):
    """The version resource's texts in their stored order: key, value."""
    commas = ', '.join(str(n) for n in version)
    return [
        ('Comments', FREE), ('CompanyName', FREE),
        ('FileDescription', 'Tarnwick MFC Application'), ('FileVersion', commas),
        ('InternalName', 'Tarnwick'), ('LegalCopyright', FREE), ('LegalTrademarks', FREE),
        ('OriginalFilename', 'Tarnwick.EXE'), ('PrivateBuild', ''),
        ('ProductName', 'Tarnwick Application'), ('ProductVersion', commas),
        ('SpecialBuild', ''),
    ]


def about_version(version):
    """The About box's version line: major and minor only."""
    return f'Tarnwick Version {version[0]}.{version[1]}'


class Malformed(Exception):
    pass


class Checks:
    """Counts checks and collects the failed ones."""

    def __init__(self):
        self.count = 0
        self.failures = []

    def true(self, condition, message):
        self.count += 1
        if not condition:
            self.failures.append(message)
        return condition

    def equal(self, actual, expected, what, as_hex=False):
        return self.true(actual == expected,
                         f'{what}: got {show(actual, as_hex)}, want {show(expected, as_hex)}')


def show(value, as_hex):
    if as_hex and isinstance(value, int):
        return f'0x{value & 0xFFFFFFFF:08X}'
    return repr(value)


# --- reading -------------------------------------------------------------

class Reader:
    def __init__(self, data, pos=0, what='data'):
        self.data, self.pos, self.what = data, pos, what

    def take(self, fmt):
        size = struct.calcsize(fmt)
        if self.pos + size > len(self.data):
            raise Malformed(f'{self.what}: truncated at byte {self.pos}')
        values = struct.unpack_from(fmt, self.data, self.pos)
        self.pos += size
        return values if len(values) > 1 else values[0]

    def wstring(self):
        chars = []
        while True:
            c = self.take('<H')
            if c == 0:
                return ''.join(chars)
            chars.append(chr(c))

    def sz_or_ord(self):
        """A name field of a template: '' for none, ('ordinal', n), or text."""
        first = self.take('<H')
        if first == 0:
            return ''
        if first == 0xFFFF:
            return ('ordinal', self.take('<H'))
        self.pos -= 2
        return self.wstring()

    def align(self, n=4, base=0):
        self.pos += (-(self.pos - base)) % n


def read_res(data):
    """Entries of a .res file: dicts with type, name, lang and data."""
    entries = []
    r = Reader(data, what='.res file')
    while r.pos < len(data):
        start = r.pos
        data_size, header_size = r.take('<II')
        kind, name = r.sz_or_ord(), r.sz_or_ord()
        r.align()
        _data_version, _flags, lang, _version, _characteristics = r.take('<IHHII')
        r.pos = start + header_size
        body = data[r.pos:r.pos + data_size]
        if len(body) != data_size:
            raise Malformed(f'.res file: resource at byte {start} is truncated')
        r.pos += data_size
        r.align()
        entries.append({'type': ordinal(kind), 'name': ordinal(name), 'lang': lang, 'data': body})
    return entries


def ordinal(field):
    return field[1] if isinstance(field, tuple) else field


def read_dialog(data):
    """A dialog template, plain or extended, as a dict."""
    r = Reader(data, what='dialog template')
    extended = data[2:4] == b'\xff\xff' and data[0:2] == b'\x01\x00'
    d = {'extended': extended}
    if extended:
        _ver, _sig, d['helpid'], d['exstyle'], d['style'] = r.take('<HHIII')
    else:
        d['style'], d['exstyle'] = r.take('<II')
        d['helpid'] = 0
    count = r.take('<H')
    d['x'], d['y'], d['cx'], d['cy'] = r.take('<hhhh')
    d['menu'], d['class'], d['caption'] = r.sz_or_ord(), r.sz_or_ord(), r.wstring()
    d['font'] = None
    if d['style'] & DS_SETFONT:
        if extended:
            size, weight, italic, charset = r.take('<HHBB')
            d['font'] = (size, weight, italic, charset, r.wstring())
        else:
            d['font'] = (r.take('<H'), None, None, None, r.wstring())
    d['controls'] = [read_control(r, extended) for _ in range(count)]
    return d


def read_control(r, extended):
    r.align()
    c = {}
    if extended:
        c['helpid'], c['exstyle'], c['style'] = r.take('<III')
        c['x'], c['y'], c['cx'], c['cy'] = r.take('<hhhh')
        c['id'] = r.take('<i')
    else:
        c['style'], c['exstyle'] = r.take('<II')
        c['helpid'] = 0
        c['x'], c['y'], c['cx'], c['cy'] = r.take('<hhhh')
        c['id'] = r.take('<h')
    cls = r.sz_or_ord()
    c['class'] = CLASS_ORDINALS.get(cls[1], cls) if isinstance(cls, tuple) else cls.upper()
    c['caption'] = r.sz_or_ord()
    c['extra'] = r.take('<H')
    r.pos += c['extra']
    return c


def read_version_node(data, pos=0):
    """One node of the version tree: key, type, value and children."""
    r = Reader(data, pos, what='version resource')
    length, value_length, kind = r.take('<HHH')
    end = pos + length
    if length < 6 or end > len(data):
        raise Malformed(f'version resource: bad node length {length} at byte {pos}')
    key = r.wstring()
    r.align(base=0)
    if kind == 1:
        value = Reader(data[r.pos:end], what='version text').wstring() if value_length else ''
        r.pos += value_length * 2
    else:
        value = data[r.pos:r.pos + value_length]
        r.pos += value_length
    r.align(base=0)
    children = []
    while r.pos < end:
        child = read_version_node(data, r.pos)
        children.append(child)
        r.pos += child['length']
        r.align(base=0)
    return {'key': key, 'type': kind, 'value': value, 'children': children, 'length': length}


# --- checking ------------------------------------------------------------

def find(entries, kind, name):
    return [e for e in entries if e['type'] == kind and e['name'] == name]


def check_inventory(checks, entries):
    """Every resource in U.S. English, and nothing the program does not use."""
    real = [e for e in entries if not (e['type'] == 0 and not e['data'])]
    for e in real:
        checks.equal(e['lang'], LANG_EN_US, f'language of {describe(e)}', as_hex=True)
    expected = {(RT_DIALOG, 100), (RT_DIALOG, 102), (RT_STRING, 7), (RT_GROUP_ICON, 128),
                (RT_GROUP_ICON, 129), (RT_VERSION, 1)}
    found = {(e['type'], e['name']) for e in real if e['type'] != RT_ICON}
    for missing in sorted(expected - found):
        checks.true(False, f'missing resource: {TYPE_NAMES[missing[0]]} {missing[1]}')
    for extra in sorted(found - expected, key=str):
        checks.true(False, f'unexpected resource: type {extra[0]} name {extra[1]!r}')
    keys = [(e['type'], e['name'], e['lang']) for e in real]
    checks.true(len(keys) == len(set(keys)), 'a resource appears twice')


def describe(e):
    return f"{TYPE_NAMES.get(e['type'], 'type %r' % (e['type'],))} {e['name']!r}"


def check_dialog(checks, entries, want, copyright_line, about_line):
    found = find(entries, RT_DIALOG, want['id'])
    if not found:
        return
    where = f"dialog {want['id']}"
    d = read_dialog(found[0]['data'])
    checks.equal(d['extended'], want['extended'], f'{where} is an extended template')
    for field in ('x', 'y', 'cx', 'cy', 'caption', 'font'):
        checks.equal(d[field], want[field], f'{where} {field}')
    for field in ('style', 'exstyle'):
        checks.equal(d[field], want[field], f'{where} {field}', as_hex=True)
    checks.equal(d['helpid'], 0, f'{where} help id')
    checks.equal(d['menu'], '', f'{where} menu')
    checks.equal(d['class'], '', f'{where} window class')
    checks.equal(len(d['controls']), len(want['controls']), f'{where} number of controls')
    for number, (got, expected) in enumerate(zip(d['controls'], want['controls']), 1):
        check_control(checks, f'{where} control {number}', got, expected, copyright_line, about_line)


def check_control(checks, where, got, expected, copyright_line, about_line):
    cls, cid, caption, x, y, cx, cy, styles = expected
    if caption is ABOUT_VERSION:
        caption = about_line
    checks.equal(got['class'], cls, f'{where} class')
    checks.equal(got['id'], cid, f'{where} id')
    if caption is COPYRIGHT:
        text = got['caption']
        checks.true(isinstance(text, str) and text and '\n' not in text,
                    f'{where} caption: want one non-empty line, got {text!r}')
        checks.true(text == copyright_line,
                    f"{where} caption {text!r} differs from the version's LegalCopyright {copyright_line!r}")
    else:
        checks.equal(got['caption'], caption, f'{where} caption')
    checks.equal((got['x'], got['y'], got['cx'], got['cy']), (x, y, cx, cy), f'{where} position and size')
    checks.equal(got['style'], WS_CHILD | WS_VISIBLE | styles, f'{where} style', as_hex=True)
    checks.equal(got['exstyle'], 0, f'{where} extended style', as_hex=True)
    checks.equal(got['helpid'], 0, f'{where} help id')
    checks.equal(got['extra'], 0, f'{where} creation data size')


def check_icon_groups(checks, entries):
    for group_id, sizes in ICON_GROUPS.items():
        found = find(entries, RT_GROUP_ICON, group_id)
        if not found:
            continue
        where = f'icon group {group_id}'
        r = Reader(found[0]['data'], what=where)
        reserved, kind, count = r.take('<HHH')
        checks.equal((reserved, kind), (0, 1), f'{where} header')
        checks.equal(count, len(sizes), f'{where} number of images')
        images = [r.take('<BBBBHHIH') for _ in range(count)]
        checks.equal([(w, h) for w, h, *_ in images], [(s, s) for s in sizes], f'{where} image sizes in order')
        for number, image in enumerate(images, 1):
            check_icon_image(checks, entries, f'{where} image {number}', image)


def check_icon_image(checks, entries, where, entry):
    width, height, colours, reserved, planes, bits, size, icon_id = entry
    checks.equal((colours, reserved, planes, bits), (16, 0, 1, 4),
                 f'{where} colours, reserved, planes, bits per pixel')
    found = find(entries, RT_ICON, icon_id)
    if not checks.true(len(found) == 1, f'{where}: icon {icon_id} missing'):
        return
    data = found[0]['data']
    checks.equal(len(data), size, f'{where} size in the group')
    head = Reader(data, what=where).take('<IiiHHI')
    checks.equal(head, (40, width, 2 * height, 1, 4, 0),
                 f'{where} bitmap header (size, width, 2 x height, planes, bits, compression)')
    colour_stride = (width * 4 + 31) // 32 * 4
    mask_stride = (width + 31) // 32 * 4
    colour_start = 40 + 16 * 4
    mask_start = colour_start + colour_stride * height
    checks.equal(len(data), mask_start + mask_stride * height, f'{where} data length')
    opaque = any(not (data[mask_start + row * mask_stride + col // 8] >> (7 - col % 8)) & 1
                 for row in range(height) for col in range(width)
                 if mask_start + row * mask_stride + col // 8 < len(data))
    checks.true(opaque, f'{where} is fully transparent')


def check_strings(checks, entries):
    blocks = [e for e in entries if e['type'] == RT_STRING]
    table = {}
    for block in blocks:
        r = Reader(block['data'], what=f"string block {block['name']}")
        for index in range(16):
            length = r.take('<H')  # 0: no string of this number
            if length:
                chars = r.take(f'<{length}H')
                chars = chars if isinstance(chars, tuple) else (chars,)
                table[(block['name'] - 1) * 16 + index] = ''.join(map(chr, chars))
    checks.equal(table, STRINGS, 'string table')


def check_version(checks, entries, version):
    """Returns the LegalCopyright text, for the About box."""
    found = find(entries, RT_VERSION, 1)
    if not found:
        return None
    root = read_version_node(found[0]['data'])
    checks.equal(root['key'], 'VS_VERSION_INFO', 'version root key')
    value = root['value']
    if checks.equal(len(value), 52, 'version fixed part size'):
        for (field, want), got in zip(version_fixed(version), struct.unpack('<13I', value)):
            checks.equal(got, want, f'version {field}', as_hex=True)
    checks.equal([c['key'] for c in root['children']], ['StringFileInfo', 'VarFileInfo'], 'version blocks')
    strings = {}
    for block in root['children']:
        if block['key'] == 'StringFileInfo':
            strings = check_string_file_info(checks, block, version)
        elif block['key'] == 'VarFileInfo':
            check_var_file_info(checks, block)
    return strings.get('LegalCopyright')


def check_string_file_info(checks, block, version):
    checks.equal([t['key'] for t in block['children']], ['040904b0'], 'version string tables')
    if not block['children']:
        return {}
    values = block['children'][0]['children']
    expected = version_strings(version)
    checks.equal([v['key'] for v in values], [k for k, _ in expected], 'version keys in order')
    strings = {v['key']: v['value'] for v in values}
    for v in values:
        checks.equal(v['type'], 1, f"version {v['key']} is text")
    for key, want in expected:
        got = strings.get(key)
        if want is FREE:
            checks.true(isinstance(got, str) and got.strip() and '\n' not in got,
                        f'version {key}: want one non-empty line, got {got!r}')
        else:
            checks.equal(got, want, f'version {key}')
    checks.equal(strings.get('LegalTrademarks'), strings.get('CompanyName'),
                 "version LegalTrademarks (the maker's name, as CompanyName)")
    return strings


def check_var_file_info(checks, block):
    checks.equal([v['key'] for v in block['children']], ['Translation'], 'version VarFileInfo keys')
    for v in block['children']:
        checks.equal(v['type'], 0, 'version Translation is binary')
        checks.equal(v['value'], struct.pack('<HH', 0x0409, 0x04B0), 'version Translation')


def run(version, path):
    with open(path, 'rb') as f:
        entries = read_res(f.read())
    checks = Checks()
    check_inventory(checks, entries)
    copyright_line = check_version(checks, entries, version)
    about_line = about_version(version)
    check_dialog(checks, entries, MAIN_DIALOG, copyright_line, about_line)
    check_dialog(checks, entries, ABOUT_DIALOG, copyright_line, about_line)
    check_icon_groups(checks, entries)
    check_strings(checks, entries)
    return checks


def main(argv):
    version = parse_version(argv[1]) if len(argv) == 3 else None
    if version is None:
        print('usage: check_resources.py VERSION FILE.res (VERSION as 1.3.0.1)', file=sys.stderr)
        return 2
    try:
        checks = run(version, argv[2])
    except (OSError, Malformed) as error:
        print(f'resources: {error}', file=sys.stderr)
        return 1
    for message in checks.failures:
        print(f'FAIL {message}', file=sys.stderr)
    if checks.failures:
        print(f'resources: {len(checks.failures)} of {checks.count} checks failed', file=sys.stderr)
        return 1
    print(f'resources: {checks.count} checks passed')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
