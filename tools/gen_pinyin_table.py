#!/usr/bin/env python3
"""Generate src/frame/pinyin_table.cpp, the reading tables of the pinyin routine.

Usage: tools/gen_pinyin_table.py [Unihan_Readings.txt[.bz2]] [output.cpp]

Source: the Unihan readings that Debian's unicode-data package ships
(/usr/share/unicode/Unihan_Readings.txt.bz2).  The output is committed; the
build never runs this script, so the program needs no extra package and a
stored key stays the same from one build to the next.

For every GBK double-byte code in the Chinese-character areas the table holds
one reading, in lowercase ASCII letters without tones (u-umlaut written "v"):
  - kMandarin, first value (the most common reading);
  - else the first value of kHanyuPinlu (by frequency), kXHC1983, kTGHZ2013,
    kHanyuPinyin, in that order;
  - else the hand table below.
GBK codes are mapped to Unicode with Python's 'gbk' codec (checked against
'gb18030', which agrees in these areas).

Areas with a reading (20,900 characters):
  B0A1-F7FE  the GB2312 characters (6,763; D7FA-D7FE are unassigned)
  8140-A0FE  except 83C0
  AA40-FDA0  except AD9F and FD9C-FDA0
Everything else (symbol and user rows, lead FE, trail 7F) has none.
"""

import bz2
import collections
import os
import re
import sys
import unicodedata

DEFAULT_SOURCE = '/usr/share/unicode/Unihan_Readings.txt.bz2'
DEFAULT_OUTPUT = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                              '..', 'src', 'frame', 'pinyin_table.cpp')

FALLBACK_FIELDS = ('kHanyuPinlu', 'kXHC1983', 'kTGHZ2013', 'kHanyuPinyin')

# Characters in the reading areas that have no Mandarin reading in any Unihan
# field.  Most are the metric-unit characters coined for two-syllable unit
# names; they take the reading of that name.  The rest take the Mandarin
# reading that corresponds to their Cantonese reading / phonetic component.
HAND_READINGS = {
    0x5159: 'shike',   # 兙 十克, decagram
    0x5161: 'baike',   # 兡 百克, hectogram
    0x55E7: 'jialun',  # 嗧 加仑, gallon
    0x685B: 'long',    # 桛 Cantonese lung6
    0x70EA: 'guan',    # 烪 Cantonese gwaan1
    0x74E7: 'shiwa',   # 瓧 十瓦, decagram
    0x74F0: 'fenwa',   # 瓰 分瓦, decigram
    0x74FC: 'li',      # 瓼 phonetic 里, Cantonese lei5
    0x7505: 'liwa',    # 甅 厘瓦, centigram
}

FIRST_LEAD, LAST_LEAD = 0x81, 0xFE
FIRST_TRAIL, LAST_TRAIL = 0x40, 0xFE
COLUMNS = LAST_TRAIL - FIRST_TRAIL + 1  # 191


def has_reading_area(lead, trail):
    code = lead << 8 | trail
    if trail == 0x7F:
        return False
    if 0xB0 <= lead <= 0xF7 and trail >= 0xA1:
        return not 0xD7FA <= code <= 0xD7FE
    if 0x81 <= lead <= 0xA0:
        return code != 0x83C0
    if 0xAA <= lead <= 0xFD and trail <= 0xA0:
        return code != 0xAD9F and not 0xFD9C <= code <= 0xFDA0
    return False


def plain(reading):
    """'zhōng' -> 'zhong', 'lǜ' -> 'lv', 'ê̄' -> 'e'."""
    text = unicodedata.normalize('NFD', reading.strip().lower())
    text = text.replace('u\u0308', 'v')
    text = ''.join(ch for ch in text if not unicodedata.combining(ch))
    if not re.fullmatch(r'[a-z]{1,6}', text):
        raise ValueError('unusable reading %r' % reading)
    return text


def first_value(field, value):
    """The first (most common) reading of a Unihan reading field."""
    if field == 'kHanyuPinlu':
        # "zhōng(1434) zhòng(12)": the reading with the highest count
        best = max(re.findall(r'([^\s()]+)\((\d+)\)', value),
                   key=lambda pair: int(pair[1]))
        return best[0]
    token = value.split()[0]
    if ':' in token:  # "482.140:zhōng" / "10093.130:xī,lǔ"
        token = token.rsplit(':', 1)[1]
    return token.split(',')[0]


def load_readings(path):
    opener = bz2.open if path.endswith('.bz2') else open
    fields = collections.defaultdict(dict)
    version = ''
    with opener(path, 'rt', encoding='utf-8') as source:
        for line in source:
            if line.startswith('#'):
                match = re.match(r'#\s*Unicode version:\s*(\S+)', line)
                if match:
                    version = match.group(1)
                continue
            parts = line.rstrip('\n').split('\t', 2)
            if len(parts) != 3:
                continue
            fields[parts[1]][int(parts[0][2:], 16)] = parts[2]
    return fields, version


def reading_of(cp, fields, sources):
    if cp in fields['kMandarin']:
        sources['kMandarin'] += 1
        return plain(fields['kMandarin'][cp].split()[0])
    for field in FALLBACK_FIELDS:
        if cp in fields[field]:
            sources[field] += 1
            return plain(first_value(field, fields[field][cp]))
    if cp in HAND_READINGS:
        sources['hand table'] += 1
        return HAND_READINGS[cp]
    raise SystemExit('no reading for U+%04X %s' % (cp, chr(cp)))


def main():
    source = sys.argv[1] if len(sys.argv) > 1 else DEFAULT_SOURCE
    output = sys.argv[2] if len(sys.argv) > 2 else DEFAULT_OUTPUT
    fields, version = load_readings(source)
    sources = collections.Counter()

    readings = {}  # (lead, trail) -> syllable
    for lead in range(FIRST_LEAD, LAST_LEAD + 1):
        for trail in range(FIRST_TRAIL, LAST_TRAIL + 1):
            if not has_reading_area(lead, trail):
                continue
            raw = bytes([lead, trail])
            char = raw.decode('gbk')
            if len(char) != 1 or raw.decode('gb18030') != char:
                raise SystemExit('unexpected mapping of %s' % raw.hex())
            readings[(lead, trail)] = reading_of(ord(char), fields, sources)
    if len(readings) != 20900:
        raise SystemExit('expected 20900 readings, got %d' % len(readings))

    syllables = sorted(set(readings.values()))
    number = {s: i + 1 for i, s in enumerate(syllables)}

    out = []
    out.append('// Generated by tools/gen_pinyin_table.py from Unihan_Readings.txt')
    out.append('// (Unihan %s).  Do not edit; run the script again instead.' % version)
    out.append('//')
    out.append('// Readings: %s.' % ', '.join(
        '%s %d' % (name, count) for name, count in sorted(sources.items())))
    out.append('// clang-format off')
    out.append('#include <cstdint>')
    out.append('')
    out.append('#include "frame/pinyin.h"')
    out.append('')
    out.append('namespace tessaly::pinyin_tables {')
    out.append('')
    out.append('const int kSyllableCount = %d;' % len(syllables))
    out.append('')
    out.append('// Syllable k is kSyllables[k - 1], in alphabetical order.')
    out.append('const Syllable kSyllables[%d] = {' % len(syllables))
    line = ''
    for s in syllables:
        item = '{%d, "%s"}, ' % (len(s), s)
        if len(line) + len(item) > 98:
            out.append('    ' + line.rstrip())
            line = ''
        line += item
    out.append('    ' + line.rstrip())
    out.append('};')
    out.append('')
    out.append('// Entry of a character: (lead - 0x81) * 191 + (trail - 0x40);')
    out.append('// 0 = no reading, k = syllable k.')
    out.append('const std::uint16_t kIndex[%d] = {' % ((LAST_LEAD - FIRST_LEAD + 1) * COLUMNS))
    for lead in range(FIRST_LEAD, LAST_LEAD + 1):
        row = [number.get(readings.get((lead, trail)), 0)
               for trail in range(FIRST_TRAIL, LAST_TRAIL + 1)]
        out.append('    // lead %02X' % lead)
        for start in range(0, COLUMNS, 20):
            out.append('    ' + ','.join(str(v) for v in row[start:start + 20]) + ',')
    out.append('};')
    out.append('')
    out.append('}  // namespace tessaly::pinyin_tables')
    out.append('')
    with open(output, 'w', encoding='utf-8', newline='\n') as target:
        target.write('\n'.join(out))
    print('%d readings, %d syllables -> %s' % (len(readings), len(syllables), output))
    print(', '.join('%s %d' % item for item in sorted(sources.items())))


if __name__ == '__main__':
    main()
