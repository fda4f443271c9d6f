#!/usr/bin/env python3
"""An independent reader and writer of keyed archives, built on plistlib.

  write PATH   writes a settings-like archive the way the platform's archiver lays it out
  read PATH    prints the archive's root as JSON (dates {"$date": s}, data {"$data": hex},
               objects of other classes {"$class": name, ...})
  cycle PATH   writes an archive whose array contains itself
  deep PATH    writes a binary property list of nested arrays, far deeper than any archive
"""
import datetime
import json
import plistlib
import struct
import sys

REFERENCE = datetime.datetime(2001, 1, 1)


class Archiver:
    def __init__(self):
        self.objects = ["$null"]
        self.classes = {}
        self.strings = {}

    def add(self, item):
        self.objects.append(item)
        return plistlib.UID(len(self.objects) - 1)

    def klass(self, name, chain):
        if name not in self.classes:
            self.classes[name] = self.add({"$classname": name, "$classes": chain})
        return self.classes[name]

    def encode(self, value):
        if value is None:
            return self.add({"$class": self.klass("NSNull", ["NSNull", "NSObject"])})
        if isinstance(value, str):
            if value not in self.strings:
                self.strings[value] = self.add(value)
            return self.strings[value]
        if isinstance(value, (bool, int, float, bytes)):
            return self.add(value)
        if isinstance(value, datetime.datetime):
            uid = self.klass("NSDate", ["NSDate", "NSObject"])
            return self.add({"$class": uid, "NS.time": (value - REFERENCE).total_seconds()})
        if isinstance(value, list):
            slot = self.add(None)
            refs = [self.encode(v) for v in value]
            cls = self.klass("NSArray", ["NSArray", "NSObject"])
            self.objects[slot.data] = {"$class": cls, "NS.objects": refs}
            return slot
        if isinstance(value, dict):
            slot = self.add(None)
            keys = [self.encode(k) for k in value]
            refs = [self.encode(v) for v in value.values()]
            cls = self.klass("NSMutableDictionary", ["NSMutableDictionary", "NSDictionary", "NSObject"])
            self.objects[slot.data] = {"$class": cls, "NS.keys": keys, "NS.objects": refs}
            return slot
        raise TypeError(value)

    def archive(self, root):
        top = self.encode(root)
        return {"$archiver": "NSKeyedArchiver", "$version": 100000, "$top": {"root": top}, "$objects": self.objects}


FIXTURE = {
    "displayedWelcome": True,
    "gallerySortAZ": False,
    "imapPort": 993,
    "imapSecurity": 0,
    "imapHost": "mail.example.test",
    "qfbServer": "print.example.test",
    "negative": -42,
    "large": 1 << 40,
    "ratio": 0.25,
    "unicode": "Gr\u00fc\u00dfe \u2713 \U0001F5A8",
    "empty": "",
    "promoRequestDate": REFERENCE + datetime.timedelta(seconds=700000000.5),
    "facebookImage": b"\x89PNG\r\n\x1a\n\x00\xff",
    "nothing": None,
    "webFavorites": [["http://a.test/", "A"], ["http://b.test/", "B"]],
    "windowsLogins": {"server": ["user", "domain"]},
}


def resolve(objects, uid, seen):
    if uid.data == 0:
        return None
    item = objects[uid.data]
    if isinstance(item, dict):
        if uid.data in seen:
            raise ValueError("cycle")
        seen = seen | {uid.data}
        name = objects[item["$class"].data]["$classname"]
        if name in ("NSArray", "NSMutableArray"):
            return [resolve(objects, r, seen) for r in item["NS.objects"]]
        if name in ("NSDictionary", "NSMutableDictionary"):
            return {resolve(objects, k, seen): resolve(objects, v, seen)
                    for k, v in zip(item["NS.keys"], item["NS.objects"])}
        if name == "NSDate":
            return {"$date": item["NS.time"]}
        if name == "NSNull":
            return None
        out = {"$class": name, "$classes": objects[item["$class"].data]["$classes"]}
        for key, value in item.items():
            if key != "$class":
                out[key] = resolve(objects, value, seen) if isinstance(value, plistlib.UID) else value
        return out
    if isinstance(item, bytes):
        return {"$data": item.hex()}
    return item


def main():
    mode, path = sys.argv[1], sys.argv[2]
    if mode == "write":
        with open(path, "wb") as f:
            plistlib.dump(Archiver().archive(FIXTURE), f, fmt=plistlib.FMT_BINARY)
    elif mode == "read":
        with open(path, "rb") as f:
            archive = plistlib.load(f)
        assert archive["$archiver"] == "NSKeyedArchiver" and archive["$version"] == 100000
        assert archive["$objects"][0] == "$null"
        print(json.dumps(resolve(archive["$objects"], archive["$top"]["root"], frozenset()), sort_keys=True))
    elif mode == "cycle":
        objects = ["$null", {"$class": plistlib.UID(2), "NS.objects": [plistlib.UID(1)]},
                   {"$classname": "NSArray", "$classes": ["NSArray", "NSObject"]}]
        archive = {"$archiver": "NSKeyedArchiver", "$version": 100000,
                   "$top": {"root": plistlib.UID(1)}, "$objects": objects}
        with open(path, "wb") as f:
            plistlib.dump(archive, f, fmt=plistlib.FMT_BINARY)
    elif mode == "deep":
        count = 200000
        body = bytearray(b"bplist00")
        offsets = []
        for i in range(count):
            offsets.append(len(body))
            body += bytes([0xA1]) + struct.pack(">I", i + 1) if i < count - 1 else bytes([0xA0])
        table = len(body)
        for offset in offsets:
            body += struct.pack(">Q", offset)
        body += bytes(6) + bytes([8, 4]) + struct.pack(">QQQ", count, 0, table)
        with open(path, "wb") as f:
            f.write(body)
    else:
        sys.exit("unknown mode " + mode)


if __name__ == "__main__":
    main()
