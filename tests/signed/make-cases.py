#!/usr/bin/env python3
"""Writes the signed-package cases that the programs built with the test keys
(test-publisher-a and -b) are run against, one folder each:

    make-cases.py OUT_DIR

Each folder holds one package Nivra-Update-Package-0.34.0.zip (a full pack
in "full-pack-bad-inner") with whatever checksum and signature files the
case calls for, and expected.txt: "accept <key id>" or the start of the
refusal's run-log reason. keys.txt lists the trusted keys: id and X, Y in hex.
"""
import hashlib
import io
import os
import shutil
import sys
import zipfile

root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(root, "tools"))
import publisher_keys  # noqa: E402

KEYS = os.path.join(root, "tests", "fixtures", "signing")
NAME = "Nivra-Update-Package-0.34.0.zip"


def key(letter):
    return publisher_keys.load_private(os.path.join(KEYS, f"test-publisher-{letter}.key.pem"))


def package(version="0.34.0"):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as archive:
        archive.writestr("package.json", '{"name":"nivra","version":"%s"}' % version)
        archive.writestr("bin/nivra.js", "// server\n")
    return buffer.getvalue()


def checksum(data):
    return f"{hashlib.sha256(data).hexdigest()}  {NAME}\n"


def write_case(out, name, files, expected):
    folder = os.path.join(out, name)
    os.makedirs(folder)
    for file_name, data in files.items():
        with open(os.path.join(folder, file_name), "wb") as f:
            f.write(data.encode() if isinstance(data, str) else data)
    with open(os.path.join(folder, "expected.txt"), "w") as f:
        f.write(expected)


def main(out):
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    data, other = package(), package("0.35.0")
    good_sig = publisher_keys.signature_text(key("a"), data)
    cases = {
        "good": ({NAME: data, NAME + ".sha256": checksum(data), NAME + ".sig": good_sig}, "accept key-a"),
        "good-without-checksum": ({NAME: data, NAME + ".sig": good_sig}, "accept key-a"),
        "second-key": ({NAME: data, NAME + ".sha256": checksum(data),
                        NAME + ".sig": publisher_keys.signature_text(key("b"), data)}, "accept key-b"),
        "no-signature": ({NAME: data, NAME + ".sha256": checksum(data)}, "no signature file"),
        "truncated-signature": ({NAME: data, NAME + ".sha256": checksum(data), NAME + ".sig": good_sig[:150]},
                                "signature value malformed"),
        "garbage-signature": ({NAME: data, NAME + ".sha256": checksum(data), NAME + ".sig": hashlib.sha512(b"garbage").digest() * 4},
                              "signature file malformed"),
        "other-key": ({NAME: data, NAME + ".sha256": checksum(data),
                       NAME + ".sig": publisher_keys.signature_text(key("c"), data)}, "signed with unknown key"),
        "signature-of-another-package": ({NAME: data, NAME + ".sha256": checksum(data),
                                          NAME + ".sig": publisher_keys.signature_text(key("a"), other)},
                                         "signature by key"),
    }
    # A full pack whose outer signature is good and whose inner one is not.
    inner = io.BytesIO()
    with zipfile.ZipFile(inner, "w") as archive:
        archive.writestr(NAME, data)
        archive.writestr(NAME + ".sha256", checksum(data))
        archive.writestr(NAME + ".sig", publisher_keys.signature_text(key("a"), other))
    pack = inner.getvalue()
    cases["full-pack-bad-inner"] = ({NAME: pack, NAME + ".sha256": checksum(pack),
                                     NAME + ".sig": publisher_keys.signature_text(key("a"), pack)},
                                    "signature by key")
    # The trusted keys as the programs hold them, for in-process tests.
    with open(os.path.join(out, "keys.txt"), "w") as f:
        for letter in "ab":
            public = key(letter).public_key()
            f.write(f"{publisher_keys.key_id(public)} {publisher_keys.point(public)[1:].hex()}\n")
    for name, (files, expected) in cases.items():
        for letter in "ab":
            expected = expected.replace(f"key-{letter}", publisher_keys.key_id(key(letter).public_key()))
        write_case(out, name, files, expected)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
