#!/usr/bin/env python3
"""Writes raw seed inputs for the fuzz harnesses into OUT/<harness>/, from a sample content tree made
by lumivista-content-generate (the answers and captions the sample server gives), from the JSON cases
of the test suites, and from small hand-made files of each kind. The committed corpora are these,
minimised with libFuzzer's merge, which keeps only the inputs that add coverage:

    build/tools/content-server/lumivista-content-generate --no-large-albums --albums 4 /tmp/content
    tests/fuzz/make-seeds.py /tmp/content /tmp/seeds
    build-fuzz/tests/fuzz/fuzz_<harness> -merge=1 tests/fuzz/corpus/<harness> /tmp/seeds/<harness>

usage: make-seeds.py CONTENT_TREE OUT
"""
import glob
import hashlib
import json
import os
import plistlib
import re
import struct
import subprocess
import sys

content, out = sys.argv[1], sys.argv[2]
root = os.path.dirname(os.path.abspath(__file__))
tests = os.path.normpath(os.path.join(root, '..'))


def put(harness, data):
    if isinstance(data, str):
        data = data.encode('utf-8')
    folder = os.path.join(out, harness)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, hashlib.sha1(data).hexdigest()), 'wb') as f:
        f.write(data)


def read(path):
    with open(path, 'rb') as f:
        return f.read()


json_harnesses = ['albumanswer', 'jsontext', 'albumlistanswer', 'endpageadanswer', 'onlineconfiguration',
                  'apprecommendanswer']

# The sample content's answers, each to the reader of that answer and to the JSON helpers.
answers = {
    'albumlistanswer': sorted(glob.glob(f'{content}/jiekou/main*/p*.html'))[:4],
    'albumanswer': sorted(glob.glob(f'{content}/jiekou/album*/a*.html'), key=os.path.getsize)[:6],
    'endpageadanswer': glob.glob(f'{content}/jiekou/endpage/*.html') + glob.glob(f'{content}/jiekou/ad/*.html'),
    'onlineconfiguration': glob.glob(f'{content}/jiekou/online.html'),
    'apprecommendanswer': glob.glob(f'{content}/jiekou/recommend/*.html'),
}
captions = []
for harness, paths in answers.items():
    for path in paths:
        data = read(path)
        put(harness, data)
        put('jsontext', data)
        if harness == 'albumanswer':
            for picture in json.loads(data.decode('utf-8'), strict=False).get('picture', []):
                captions.append(picture)

# The caption fields of the sample pictures: content, author, link, copyright, title, credit, source.
for picture in captions[:40]:
    fields = [picture.get(k) for k in ('content', 'author', 'lenspostlink', 'copyright', 'title')]
    while fields and fields[-1] is None:
        fields.pop()
    put('captionhtml', '\0'.join(f or '' for f in fields) + '\0摄影\0<a href="http://h/s">来源</a>')
    if picture.get('content'):
        put('richtextlimits', picture['content'])

# JSON bodies written in the test suites, to every JSON reader.
for path in glob.glob(f'{tests}/*/tst_*.cpp'):
    text = read(path).decode('utf-8')
    for literal in re.findall(r'R"\((.*?)\)"', text, re.S):
        if literal.lstrip()[:1] in ('{', '['):
            for harness in json_harnesses:
                put(harness, literal)

# Caption markup of the kinds the limits measure.
for html in ['<p>a<br>b</p>', '<table><tr><td>1<td>2</table>', '<ul><li>a<li>b</ul>', '<!-- c --><b>x</b>',
             '&amp;&lt;&gt;&quot;&#39;&nbsp;&#x4e2d;', '<a href="http://h/">l</a>', '<i title="a>b">x</i>',
             '<img src="x.png"><hr>', '<div><div><div>deep</div></div></div>', 'word' * 300]:
    put('richtextlimits', html)
    put('captionhtml', html + '\0作者\0http://h/p\0版权\0标题\0摄影\0')

for text in ['0', '3.8', ' -12px', '+7', '9223372036854775807', '9223372036854775808', '-9223372036854775808',
             '-9223372036854775809', '\t\n 42', 'abc', '', '٣']:
    put('textnumber', text)
for value in [0.0, -0.0, 3.8, -3.8, 9.3e18, -9.3e18, float('inf'), float('-inf'), float('nan'), 2.0 ** 63]:
    put('textnumber', struct.pack('<d', value))

# Property lists like the settings file, in both formats, and nested ones for the nesting check.
settings = {'lockScren': True, 'count': 3, 'ratio': 0.5, 'name': '名字', 'data': b'\x00\x01',
            'list': [1, 'a', {'k': False}], 'empty': {}}
for fmt in (plistlib.FMT_XML, plistlib.FMT_BINARY):
    for value in (settings, {'a': [[[[{'b': [1]}]]]]}, {'k': 'v'}, {}):
        data = plistlib.dumps(value, fmt=fmt)
        put('propertylist', data)
        put('propertylistnesting', data)
    for depth in (5, 6, 7):
        nested = 1
        for _ in range(depth):
            nested = [nested]
        put('propertylistnesting', plistlib.dumps({'k': nested}, fmt=fmt))

# Defaults files as the application writes them: magic, version, then a map of typed values.
def qstring(s):
    b = s.encode('utf-16-be')
    return struct.pack('>I', len(b)) + b


def variant(type_id, payload):
    return struct.pack('>Ib', type_id, 0) + payload


def defaults(values):
    body = struct.pack('>III', 0x4c564446, 1, len(values))
    for key, value in sorted(values.items()):
        body += qstring(key) + value
    return body


put('userdefaults', b'')
put('userdefaults', defaults({'kantushu': variant(4, struct.pack('>q', 3)), 'pingfen': variant(1, b'\x00'),
                              'jianti': variant(1, b'\x01'), 'newVersion': variant(10, qstring('1.0.0'))}))
put('userdefaults', defaults({'kantushu': variant(10, qstring(' 12px')), 'pingfen': variant(10, qstring('YES')),
                              'jianti': variant(6, struct.pack('>d', 2.5)),
                              'newVersion': variant(2, struct.pack('>i', -1))}))
put('userdefaults', defaults({'kantushu': variant(5, struct.pack('>Q', 2 ** 64 - 1)),
                              'jianti': variant(9, struct.pack('>I', 1) + variant(10, qstring('x'))),
                              'newVersion': variant(11, struct.pack('>I', 1) + qstring('a'))}))

# Small JPEGs, progressive and baseline, whole and cut.
for interlace in ('JPEG', 'none'):
    jpeg = subprocess.run(['convert', '-size', '24x16', 'gradient:red-blue', '-interlace', interlace,
                           '-quality', '60', '-strip', 'jpeg:-'], capture_output=True, check=True).stdout
    put('jpegscanparser', jpeg)
    put('jpegscanparser', jpeg[:len(jpeg) // 2])
