#!/usr/bin/env python3
"""Prints what a Windows shortcut (.lnk) starts, one "name=value" a line:
target (the local path of its link info), workdir, args and icon (from its
string data). Exits 1 on a file that is not a shell link or is cut short.

Usage: lnk_target.py FILE.lnk
"""
import struct
import sys

HEADER_SIZE = 0x4C
LINK_CLSID = bytes.fromhex("0114020000000000c000000000000046")
HAS_ID_LIST = 0x01
HAS_LINK_INFO = 0x02
HAS_NAME = 0x04
HAS_RELATIVE_PATH = 0x08
HAS_WORKING_DIR = 0x10
HAS_ARGUMENTS = 0x20
HAS_ICON_LOCATION = 0x40
IS_UNICODE = 0x80
VOLUME_ID_AND_LOCAL_BASE_PATH = 0x01


class Damaged(Exception):
    pass


def unpack(fmt, data, offset):
    size = struct.calcsize(fmt)
    if offset < 0 or offset + size > len(data):
        raise Damaged("cut short at offset %d" % offset)
    return struct.unpack_from(fmt, data, offset)


def c_string(data, offset, wide):
    """A NUL-ended string at offset: UTF-16LE when wide, else the ANSI code page."""
    if wide:
        end = offset
        while True:
            if end + 2 > len(data):
                raise Damaged("string at %d has no end" % offset)
            if data[end:end + 2] == b"\0\0":
                return data[offset:end].decode("utf-16-le")
            end += 2
    end = data.find(b"\0", offset)
    if end < 0:
        raise Damaged("string at %d has no end" % offset)
    return data[offset:end].decode("cp1252")


def local_path(data, start):
    """The local base path (and common suffix) of the LinkInfo at start."""
    size, header_size, flags, _volume, base, _network, suffix = unpack("<7I", data, start)
    if start + size > len(data):
        raise Damaged("link info runs past the end")
    if not flags & VOLUME_ID_AND_LOCAL_BASE_PATH:
        return "", start + size
    if header_size >= 0x24:
        base_unicode, suffix_unicode = unpack("<2I", data, start + 28)
        path = c_string(data, start + base_unicode, True)
        path += c_string(data, start + suffix_unicode, True)
    else:
        path = c_string(data, start + base, False) + c_string(data, start + suffix, False)
    return path, start + size


def parse(data):
    (header_size,) = unpack("<I", data, 0)
    if header_size != HEADER_SIZE or data[4:20] != LINK_CLSID:
        raise Damaged("not a shell link")
    (flags,) = unpack("<I", data, 20)
    offset = HEADER_SIZE
    if flags & HAS_ID_LIST:
        (id_list_size,) = unpack("<H", data, offset)
        offset += 2 + id_list_size
    fields = {"target": ""}
    if flags & HAS_LINK_INFO:
        fields["target"], offset = local_path(data, offset)
    wide = bool(flags & IS_UNICODE)
    for flag, name in ((HAS_NAME, "name"), (HAS_RELATIVE_PATH, "relative"),
                       (HAS_WORKING_DIR, "workdir"), (HAS_ARGUMENTS, "args"),
                       (HAS_ICON_LOCATION, "icon")):
        if not flags & flag:
            continue
        (count,) = unpack("<H", data, offset)
        offset += 2
        size = count * (2 if wide else 1)
        if offset + size > len(data):
            raise Damaged("%s runs past the end" % name)
        raw = data[offset:offset + size]
        # Some writers count the closing NUL in.
        fields[name] = raw.decode("utf-16-le" if wide else "cp1252").rstrip("\0")
        offset += size
    return fields


def main():
    if len(sys.argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    try:
        fields = parse(data)
    except Damaged as error:
        sys.stderr.write("lnk_target: %s: %s\n" % (sys.argv[1], error))
        return 1
    for name in ("target", "workdir", "args", "icon", "relative"):
        if name in fields:
            print("%s=%s" % (name, fields[name]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
