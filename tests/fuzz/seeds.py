#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into corpus/<target>/.

The seeds are the frames and replies of the documented examples; run it again
after changing it (the files are kept in the repository)."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

BRACED_ESCAPES = {0x0A: b"u", 0x0D: b"v", 0x21: b"r", 0x41: b"t", 0x61: b"s",
                  0x7B: b"w", 0x7C: b"x", 0x7D: b"y"}
MARKED_ESCAPED = {0x08, 0x0A, 0x0D, 0x4F, 0x6F, 0xFF}


def frame(payload, head=b"{", tail=b"}", ident=(1, 4, 1)):
    body = bytes(ident) + struct.pack("<I", len(payload)) + payload
    body += struct.pack("<H", sum(body) & 0xFFFF)
    return head + body + tail


def braced_escape(data):
    out = bytearray(data[:1])
    for b in data[1:-1]:
        out += b"|" + BRACED_ESCAPES[b] if b in BRACED_ESCAPES else bytes([b])
    return bytes(out + data[-1:])


def marked_escape(data):
    out = bytearray()
    for b in data:
        out += bytes([0xFF, b ^ 0xFF]) if b in MARKED_ESCAPED else bytes([b])
    return bytes(out)


def marked(payload, ident=(1, 2, 3)):
    return frame(payload, b"\x8b", b"\x8b", ident)


def rec(ident, typ, value=b""):
    return struct.pack("<HB", ident, typ) + value


def text(t):
    return struct.pack("<H", len(t)) + t


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


read_all = (rec(41, 1, b"\xc8") + rec(42, 1, b"\xc8") + rec(7, 3, struct.pack("<I", 305419896))
            + rec(5, 4, text(b"ab\0cd")) + rec(9, 9))
write("fuzz_braced_read_all", "values", braced_escape(frame(read_all)))
write("fuzz_braced_read_all", "garbage-before-head", b"AT+LOADALL\r\n" + braced_escape(frame(read_all)))
write("fuzz_braced_read_all", "exclamation", braced_escape(frame(rec(1, 4, text(b"!")))))
write("fuzz_braced_read_all", "overrun", braced_escape(frame(rec(1, 1, b"\x05") + rec(2, 3, b"\x01\x00"))))
write("fuzz_braced_read_all", "lost-escape", braced_escape(frame(rec(1, 4, text(b"!")))).replace(b"|r", b"|q"))

write("fuzz_write_all_ack", "status-3", braced_escape(frame(b"\x03" + rec(41, 0) + rec(42, 1))))
write("fuzz_write_all_ack", "status-1", braced_escape(frame(b"\x01")))
write("fuzz_write_all_ack", "tail-garbage", braced_escape(frame(b"\x00" + rec(41, 0))) + b"OK")

write("fuzz_marked_read_all", "values", marked_escape(marked(
    rec(1, 0, text(b"\x34\x12")) + rec(2, 1, text(b"abc")) + rec(3, 2, text(b"a\0b"))
    + rec(4, 0, text(bytes(range(1, 11)))) + rec(5, 7, text(b"zz")))))
write("fuzz_marked_read_all", "escaped-identity", marked_escape(marked(rec(1, 0, text(b"\x6f\x08")), (0x0D, 0x4F, 0xFF))))
write("fuzz_marked_read_all", "overrun", marked_escape(marked(rec(1, 0, text(b"\x05")) + rec(2, 1, b"\x05\x00ab"))))

write("fuzz_braced_unescape", "table", b"{|u|v|r|t|s|w|x|y}")
write("fuzz_braced_unescape", "outside-table", b"{a|qb||r|}")
write("fuzz_marked_unescape", "set", bytes.fromhex("fff7fff5fff2ffb0ff90ff00"))
write("fuzz_marked_unescape", "trailing-escape", bytes.fromhex("8b01ffff02ff"))

# zigbee: state byte, command index, value length, value, received bytes.
READ, WRITE = 1 << 2, 2 << 2
ZIGBEE, SCAN = 2, 16
def zigbee(name, flags, command, value, rx):
    write("fuzz_zigbee_reply", name, bytes([flags, command, len(value)]) + value + rx)

zigbee("read-pan-id", ZIGBEE | READ, 0, b"", bytes.fromhex("12ab"))
zigbee("read-signed", ZIGBEE | READ, 1, b"", bytes.fromhex("0102030405c8"))
zigbee("read-role", ZIGBEE | READ, 2, b"", b"Coordi")
zigbee("read-mac", ZIGBEE | READ, 6, b"", bytes.fromhex("0011223344556677"))
zigbee("ack-one-byte", ZIGBEE | WRITE, 1, b"5\r", bytes.fromhex("0102030405"))
zigbee("ack-role", ZIGBEE | WRITE, 2, b"Coordinator", bytes.fromhex("436f6f72643b0019"))
zigbee("ack-mode", ZIGBEE | WRITE, 7, b"TRANS", bytes.fromhex("060708090a"))
zigbee("probe-answer", ZIGBEE | SCAN, 0, b"", bytes.fromhex("0102030405ff"))
zigbee("ack-mode-stray-before", ZIGBEE | WRITE, 7, b"TRANS", bytes.fromhex("5a060708090a"))
zigbee("read-role-twice", ZIGBEE | READ, 2, b"", b"CoordiCoordi")
zigbee("read-key-stray-after", ZIGBEE | READ, 3, b"", bytes.fromhex("3c4d5a"))
zigbee("probe-answer-twice", ZIGBEE | SCAN, 0, b"", bytes.fromhex("0102030405ff0102030405ff"))
# The received bytes as window events: 11 ... 00 a frame goes out with a
# time-out of bits 2-5, 11 ... 01 the port is closed and opened again on the
# line of bit 2 at the rate of bits 3-4 (2400, 9600, 115200, none), 01 time
# passes in half milliseconds, 00 a byte of the low six bits arrives, 10 ticks.
OPEN = 0xC0 | 12 << 2
REOPEN_9600 = 0xC1 | 1 << 3
zigbee("window-reply", ZIGBEE | READ, 3, b"", bytes([OPEN, 0x4F, 0x3C, 0x0D, 0xBF]))
zigbee("window-late-reply", ZIGBEE | READ, 3, b"",
       bytes([OPEN, OPEN, 0x4F, 0x3C, 0x0D, 0xBF, 0x3C, 0x0D, 0xBF]))
zigbee("window-reopened", ZIGBEE | READ, 3, b"",
       bytes([REOPEN_9600, OPEN, 0x4F, 0x3C, REOPEN_9600, 0x0D, 0xBF, OPEN, 0x3C, 0x0D, 0xBF]))
# Read once more as a Load played against a module: settings (rate, bytes a
# tick, retries, each reply given again), time-out, gap, rows and a stray
# byte after each reply, a read a row, then a byte a frame (bit 7 unanswered,
# bit 6 a stray byte right before the reply, bits 0-5 the delay in sixteenths
# of the time-out).
def load(name, settings, timeout, gap_rows, rows, frames):
    zigbee(name, ZIGBEE | READ, 0, b"", bytes([settings, timeout - 5, gap_rows] + rows + frames))
load("load-late-module", 1 | 3 << 5, 100, 10 | 2 << 4, [0, 1, 2], [40] * 12)
load("load-late-zb01", 2 | 3 << 5, 100, 10 | 6 << 4, [0, 4, 3, 1, 6, 2, 5], [50] * 28)
load("load-prompt-short-time-outs", 2 | 7 << 2 | 3 << 5, 15, 10 | 6 << 4,
     [0, 1, 2, 3, 4, 5, 6], [0] * 7)
load("load-unanswered-then-prompt", 1 | 1 << 5, 40, 4 | 2 << 4, [1, 2, 0],
     [0x80, 0x80, 0, 0x40, 0, 0])
REPEATS, STRAYS = 0x80, 0x80
load("load-late-repeats", 1 | 3 << 5 | REPEATS, 100, 10 | 3 << 4, [1, 3, 4, 0], [24] * 16)
load("load-late-strays", 2 | 3 << 5, 60, 10 | 3 << 4 | STRAYS, [0, 1, 2, 5], [24] * 16)
load("load-prompt-repeats-and-strays", 0 | 1 << 5 | REPEATS, 90, 10 | 3 << 4 | STRAYS,
     [4, 3, 1, 2], [0] * 8)
write("fuzz_zigbee_reply", "write-line", b"\nAT+fc019106=9600\r")
write("fuzz_zigbee_reply", "write-line-hex", b"AT+fc009103a3b3=12AB\r")

# AT replies: pass-index byte (index + 2), then line, ackok, ackerror and the
# sent line separated by 0x1E.
def at_reply(name, pass_index, *texts):
    write("fuzz_at_reply", name, bytes([pass_index + 2]) + b"\x1e".join(texts))

at_reply("ack", -1, b"OK\r", b"OK", b"ERROR", b"AT+APN?")
at_reply("value-line", -1, b"+APN: cmnet", b"OK", b"ERROR", b"AT+APN?")
at_reply("error-after-echo", -1, b"AT+APN?ERROR", b"OK", b"ERROR", b"AT+APN?")
at_reply("not-supported", -1, b"command not support", b"OK", b"ERROR", b"AT+X?")
at_reply("channels", 1, b"+CHANNEL:0,a,b;1,c,d;2,e", b"OK", b"ERROR", b"AT+CHANNEL?")
at_reply("channel-without-comma", 2, b"+CHANNEL:0,a;2", b"", b"", b"")
at_reply("channel-last-segment", 3, b"+CHANNEL:1,9600,8;3,1,0,9600", b"OK", b"ERROR", b"")
at_reply("set-line", -1, b"\nAT+APN=cmnet\r", b"OK", b"ERROR", b"AT+APN=cmnet")
at_reply("set-before-query", -1, b"AT+X=?\r", b"", b"", b"")
at_reply("version", -1, b"KM5569 telvar_V QZ", b"OK", b"ERROR", b"AT+VER")
at_reply("dtu-version", -1, b"DTU VERSION 2.0", b"OK", b"ERROR", b"AT+VER")
at_reply("nul-cut", 0, b"+CHANNEL:0,1\0;0,2", b"OK", b"", b"")

write("fuzz_editor_spec", "spinbox", b"2.SpinBox:1~65535;")
write("fuzz_editor_spec", "combobox", b"2.ComboBox:list=Off,On;mode=index;editable=1;")
write("fuzz_editor_spec", "list-int", b"2.ComboBox:list=2400,4800,9600;list-int=0,1,2;mode=list;")
write("fuzz_editor_spec", "lineedit", b"2.LineEdit:maxlength=16;inputmask=000.000.000.000;")
write("fuzz_editor_spec", "no-colon", b"x.combobox")

# factory: the group number (32-bit little-endian), then the pattern.
write("fuzz_factory_pattern", "decimal", struct.pack("<i", 5) + "Channel%d|通道%d".encode())
write("fuzz_factory_pattern", "widths", struct.pack("<i", 16) + b"AT+CH%2c=%3h,%1i;%x%")
write("fuzz_factory_pattern", "extremes", struct.pack("<i", -2**31) + b"%3c %3e %3g %3i")
