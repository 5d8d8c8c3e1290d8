#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz targets into tests/fuzz/corpus/<target>/.

    tests/fuzz/make_seeds.py

Each seed is a small typical or edge-case input in the layout its target reads (see the comment
at the top of each target). Running it again writes the same files; scripts/fuzz never writes
here (it fuzzes a scratch copy).
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("latin-1")
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def write_all(target, seeds):
    for name, data in seeds.items():
        write(target, name, data)


# ---- parsers: 13-byte header (parser_oracle.h), then the file's bytes ----

def parser_header(wrap=False, length_mode=3, length=0, tab=8, colour=0x40, splits=(1, 5, 0, 17, 2, 200, 7, 3)):
    flags = (1 if wrap else 0) | (length_mode << 1)
    return bytes([flags, length & 0xFF, length >> 8, tab, colour]) + bytes(splits)


TEXT_BODIES = {
    "crlf": b"a\r\nb\n",
    "lfcr": b"a\n\rb",
    "mixed_ends": b"one\r\ntwo\nthree\r\rfour\n\r\nfive",
    "tabs": b"\tx\n" + b"".join(b"y" * c + b"\tz\n" for c in range(0, 12)),
    "nul_bytes": b"a\0b\0\0\nc\0",
    "no_final_lf": b"last line without a line feed",
    "high_bytes": bytes(range(256)),
}

for name, body in TEXT_BODIES.items():
    for parser in ("parser_text", "parser_binary"):
        write(parser, name, parser_header() + body)
for parser in ("parser_text", "parser_binary", "parser_mirc"):
    write(parser, "wrap_words", parser_header(wrap=True, length_mode=0, length=9) + b"hello world again\nabcdefghijkl mnop\n")
    write(parser, "full_line", parser_header(length_mode=0, length=9) + b"x" * 10 + b"\n" + b"y" * 25 + b"\tz\n")
    write(parser, "tab_at_edge", parser_header(length_mode=1, length=39, tab=8) + b"12345\t" * 10 + b"\n")
    write(parser, "long_runs", parser_header(length_mode=1, length=99, splits=(250, 3, 199, 0, 64, 255, 1, 2)) + (b"w" * 300 + b" ") * 4 + b"\n")

MIRC = {
    "colours": b"\x034,2x red on navy\x03 plain\n",
    "fore_only": b"\x034x\x03x back\n",
    "two_digits": b"\x0304,12x\x03123 digit\x0399black\n",
    "comma": b"\x034,x consumed comma\n",
    "toggles": b"\x02bold\x02 \x16rev\x16 \x1funder\x1f \x02\x16\x1fall\x0fplain\nnext\n",
    "session": b"Session Start: Mon Jan 01 00:00:00 2024\r\nSession Ident: #chan\r\n[00:00] <nick> \x0312hi\r\n",
    "cut_code": b"text\x03",
}
write_all("parser_mirc", {name: parser_header() + body for name, body in MIRC.items()})
write("parser_mirc", "wrapped_colours", parser_header(wrap=True, length_mode=0, length=5) + b"\x034,2colour runs across wrapped lines\x03 end\n")

def utf16(s):
    return s.encode("utf-16-le")

UNICODE = {
    "bom_ascii": b"\xff\xfe" + utf16("A\r\n"),
    "bom_lines": b"\xff\xfe" + utf16("first line\r\nsecond\ttab\n\u00e4\u4e2d\u0000x\n"),
    "odd_tail": b"\xff\xfe" + utf16("odd") + b"\x41",
    "surrogates": b"\xff\xfe" + utf16("\U0001F600 pair\n") + b"\xff\xfe\x00\x00\x00\xd8\x0a\x00",
    "no_bom": utf16("plain utf-16 without a mark\n"),
}
write_all("parser_unicode", {name: parser_header() + body for name, body in UNICODE.items()})
write("parser_unicode", "wrap_wide", parser_header(wrap=True, length_mode=0, length=7) + b"\xff\xfe" + utf16("wide words wrap here\tand\n"))
UTF8 = {
    "mixed": "caf\u00e9 \u65e5\u672c \U0001F600 e\u0301 q\u0303 \u2764\ufe0f\u200d\n".encode() + b"\xef\xbb\xbfbom\tx\r\n",
    "invalid": b"latin1 caf\xe9 \x80\xbf \xc0\xaf \xed\xa0\x80 \xf4\x90\x80\x80 \xe6\x97z \xef\xb7\x90\n",
    "cut_at_end": "ok\n".encode() + b"\xf0\x9f\x98",
    "escapes": b"\x1b[1;31mred\x1b[0m \x1b[38;5;200m256\x1b[48;2;1;2;3mrgb\x1b[m \x1b]0;title\x07 \x1b]8;;u\x1b\\link\x1b[?25l\x1b(B\n",
    "broken_escapes": b"\x1b[3\xc3\xa9 \x1b]0;t\nnext \x1b\x1b[4mu\x1b",
}
write_all("parser_utf8", {name: parser_header() + body for name, body in UTF8.items()})
write("parser_utf8", "wrap_wide", parser_header(wrap=True, length_mode=0, length=5) + "\x1b[32mab \u65e5\u672c\u8a9e\U0001F600 cd\x1b[7m ef\n".encode())
write("parser_utf8", "narrow_wide", parser_header(length_mode=0, length=3) + "a\u65e5b\U0001F600\u65e5\u65e5\n".encode())

write("parser_unicode", "small_tab", parser_header(length_mode=0, length=12, tab=3) + b"\xff\xfe" + utf16("\ta\tbb\tccc\t\n"))

# ---- detection: the first bytes of a file ----

write("detect", "crlf_text", b"line one\r\nline two\r\n")
write("detect", "lf_text", b"line one\nline two\n")
write("detect", "no_ends", b"just words")
write("detect", "utf16_ascii", b"\xff\xfe" + utf16("ASCII text\r\n"))
write("detect", "utf16_wide", b"\xff\xfe" + utf16("\u4e2d\u6587\u6587\u672c"))
write("detect", "session_start", b"Session Start: Mon Jan 01 00:00:00 2024\r\n")
write("detect", "now_talking", b"\x0304* Now talking in #chan\n")
write("detect", "mz_binary", b"MZ" + bytes(range(0x80, 0x100)) * 3)
write("detect", "zip", b"PK\x03\x04" + bytes(60))
write("detect", "pdf_id3_riff", b"xx%PDF-1.4\n")
write("detect", "long_high", bytes([0x90]) * 700 + b"\n")

# ---- Boolean and regular expressions: flag byte, expression, "\n", lines ----

BOOLEAN = {
    "and_not": b"\x00error and not warn\nan error here\nwarn: error\nnothing\n",
    "symbols": b"\x00(a | b) & !c\nab\nac\nxyz\n",
    "quotes": b"\x00\"quoted term\" or x\nsome quoted term here\nx\n",
    "choice": b"\x00a ? b : c\nab\nc\na\n",
    "xor_eqv_neq": b"\x00a ^ b == c != d\nabcd\nb\n",
    "nested": b"\x00NOT (a AND (b OR (c XOR (d EQV e))))\nabc\nde\n",
    "escapes": b"\x00a\\ b \\) end\\\na b) end\\\n",
    "side_by_side": b"\x00foo bar ~baz\nfoo bar\nfoo bar baz\n",
    "errors": b"\x00(a & \nunused\n",
    "case": b"\x01Error\nerror\nError\n",
    "utf16_fold": b"\x02" + utf16("\u00c4rger or \u0394\n\u00e4rger\n\u03b4\n"),
    "deep": b"\x00" + b"(" * 60 + b"x" + b")" * 60 + b"\nx\n",
    # 20,000 chained choices (140,001 characters): nested too deeply, never a stack overflow.
    # Longer than the fuzzing's max_len; scripts/fuzz runs every seed once at full length.
    "choice_chain": b"\x00" + b"a ?b : " * 20000 + b"c\nabc\n",
}
write_all("boolean", BOOLEAN)

REGEX = {
    "simple": b"\x00err.r\nan error here\nerr\n",
    "anchors": b"\x01^a|b$\nab\nba\nb\n",
    "groups": b"\x00(a)(b)?c\nac abc\nxyz\n",
    "classes": b"\x00[[:alpha:]]+[0-9]{2,3}\nabc123 x9\n",
    "empty_match": b"\x00x*\nabc\nxx\n",
    "invalid": b"\x00(unclosed\nline\n",
    "caseless": b"\x00HeLLo\nhello\nHELLO world\n",
    "recompile": b"\x04a+\naaa\n",
    "utf16": b"\x02" + utf16("\u0141.\nA\u00e4 \u0141x\n"),
    "nul_in_line": b"\x00b\na\x00b\n",
}
write_all("regex", REGEX)

# ---- hive files: mode byte, then a file or a description of contents ----

def hive_file(created, written, size, lines, widest, average, offsets, flags):
    out = struct.pack("<IQQQQId", len(offsets), created, written, size, lines, widest, average)
    out += b"".join(struct.pack("<Q", o) for o in offsets)
    packed = bytearray((len(offsets) + 7) // 8)
    for i, f in enumerate(flags):
        if f:
            packed[i // 8] |= 1 << (i % 8)
    return out + bytes(packed)

write("hive", "three_points", b"\x00" + hive_file(0x01D9_0000_0000_0001, 0x01D9_0000_0000_0002, 300, 40, 120, 7.5,
                                                   [0, 100, 250], [0, 1, 0]))
write("hive", "nine_points", b"\x00" + hive_file(1, 2, 1 << 33, 9000, 32766, 1024.0,
                                                  [i * (1 << 30) for i in range(9)], [1, 0, 1, 0, 0, 0, 0, 0, 1]))
write("hive", "empty", b"\x00" + hive_file(0, 0, 0, 0, 0, 0.0, [], []))
write("hive", "truncated", b"\x00" + hive_file(0, 0, 10, 1, 1, 1.0, [0, 5], [0, 0])[:-3])
write("hive", "contents", b"\x01" + bytes(range(1, 45)) + b"\x07\x10\x00" + bytes(range(100, 136)))

# ---- settings files ----

write("settings_file", "example",
      "# Orvane settings, key SOFTWARE\\Orvane.\n"
      "\"TabSize\" = dword:4\n"
      "\"NonCachedMinSizeKB\" = qword:20480\n"
      "\"FontName\" = sz:\"Lucida Console\"\n"
      "\"CustomColors\" = binary:00 ff 10\n"
      "\"Other\" = hex(7):61 00 00\n")
write("settings_file", "escapes",
      "\"a\\\\b\\\"c\" = sz:\"tab\\there\\nnew\\rline\\x01\\x7f\\x00\"\n"
      "  \"Hex\"\t=\tdword:0xFFFFFFFF  \n"
      "; comment\n\n"
      "\"Dup\" = dword:1\n\"Dup\" = dword:2\n")
write("settings_file", "crlf_and_junk",
      "\"A\" = dword:1\r\n"
      "\"B\" = dword:4294967296\r\n"
      "\"C\" = qword:18446744073709551615\r\n"
      "\"D\" = binary:0\r\n"
      "\"E\" = sz:\"unclosed\r\n"
      "\"F\" = hex(0):\r\n"
      "\"G\" = hex(4):01 02 03 04\r\n"
      "no quotes = dword:3\r\n")

# ---- terminal bytes ----

TERM = {
    "cursor_keys": b"\x1b[A\x1b[B\x1b[C\x1b[D\x1b[H\x1b[F\x1bOA\x1bOH",
    "tilde_keys": b"\x1b[1~\x1b[2~\x1b[3~\x1b[4~\x1b[5~\x1b[6~\x1b[11~\x1b[15~\x1b[17~\x1b[21~\x1b[23~\x1b[24~",
    "function_keys": b"\x1bOP\x1bOQ\x1bOR\x1bOS\x1b[[A\x1b[[E\x1bOM",
    "escape_alone": b"\x1b\x1b\x1bx\x1b",
    "modifiers": b"\x1b[1;5C\x1b[1;2A\x1b[3;5~",
    "sgr_mouse": b"\x1b[<64;10;5M\x1b[<65;1;1M\x1b[<68;1;1M\x1b[<0;3;3m",
    "legacy_mouse": b"\x1b[M`!!\x1b[Ma!!\x1b[M !!",
    "plain": b"abc\x7f\x08\t\r\n\x01\x13",
    "long_params": b"\x1b[99999999999999999999~\x1b[12;34;56;78;90;12;34;56A",
    "focus_and_reports": b"\x1b[I\x1b[O\x1b[?1;2c\x1b[24;80R",
}
write_all("term_keys", TERM)

# ---- options and command lines ----

OPTIONS = {
    "two": "?wrap=on?searchcase=off",
    "upper": "?WRAP=ON",
    "first_wins": "?wrap=on?wrap=off",
    "glued": "report.log?tail=yes",
    "setting": "?_TabSize=4",
    "equals_in_value": "?a=b=c",
    "no_equals": "?novalue?=x??",
    "search": "?searchtype=regex?setsearch=err.r?dosearch=error",
}
write_all("options", OPTIONS)

COMMAND_LINES = {
    "windows": "a.txt b.txt ?wrap=on ?tail=yes",
    "quoted": "\"my file.txt\" \"?dosearch=a b\" other.log",
    "empty_quotes": "\"\" x \"unclosed",
    "tabs": "\ta.log\t?wrap=on  b.log?tail=1",
    "terminal": "a.log\0?tail=yes\0--help\0\0b.log?wrap=on\0--version\0-h",
}
write_all("command_line", COMMAND_LINES)
