#!/usr/bin/env python3
"""The publisher's ECDSA P-256 keys: signature files, and the public keys
that the programs are built with.

    publisher_keys.py id KEY.pem...            print each key's id
    publisher_keys.py cpp OUT.cpp [KEY.pem...] write the programs' key list
    publisher_keys.py sign KEY.pem PACKAGE     write PACKAGE.sig

A key id is the first 16 hexadecimal digits of the SHA-256 of the public
key's uncompressed point (0x04, X, Y). A signature file is four lines:

    nivra-package-signature 1
    algorithm ecdsa-p256-sha256
    key <key id>
    signature <r and s, 32 big-endian bytes each, as 128 hexadecimal digits>

The signature is ECDSA with SHA-256 over the package's bytes, so
`openssl dgst -sha256 -verify` checks it once r and s are put in DER form.
"""
import hashlib
import os
import sys

from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import ec
from cryptography.hazmat.primitives.asymmetric.utils import decode_dss_signature

KEY_ID_DIGITS = 16


class KeyProblem(Exception):
    pass


def _check_curve(key, path):
    if not isinstance(key, (ec.EllipticCurvePublicKey, ec.EllipticCurvePrivateKey)) \
            or not isinstance(key.curve, ec.SECP256R1):
        raise KeyProblem(f"{path}: not an ECDSA P-256 (prime256v1) key")
    return key


def load_public(path):
    """The public key of a PEM file holding a public key or a private one."""
    with open(path, "rb") as f:
        data = f.read()
    try:
        if b"PRIVATE KEY" in data:
            return _check_curve(serialization.load_pem_private_key(data, password=None), path).public_key()
        return _check_curve(serialization.load_pem_public_key(data), path)
    except (ValueError, TypeError) as err:
        raise KeyProblem(f"{path}: not a readable PEM key: {err}")


def load_private(path):
    with open(path, "rb") as f:
        data = f.read()
    try:
        return _check_curve(serialization.load_pem_private_key(data, password=None), path)
    except (ValueError, TypeError) as err:
        raise KeyProblem(f"{path}: not a readable unencrypted PEM private key: {err}")


def point(public_key):
    return public_key.public_bytes(serialization.Encoding.X962, serialization.PublicFormat.UncompressedPoint)


def key_id(public_key):
    return hashlib.sha256(point(public_key)).hexdigest()[:KEY_ID_DIGITS]


def signature_text(private_key, data):
    r, s = decode_dss_signature(private_key.sign(data, ec.ECDSA(hashes.SHA256())))
    value = (r.to_bytes(32, "big") + s.to_bytes(32, "big")).hex()
    return ("nivra-package-signature 1\n"
            "algorithm ecdsa-p256-sha256\n"
            f"key {key_id(private_key.public_key())}\n"
            f"signature {value}\n")


def write_signature(private_key, package):
    with open(package, "rb") as f:
        text = signature_text(private_key, f.read())
    with open(package + ".sig", "w", encoding="ascii", newline="\n") as f:
        f.write(text)


def cpp_source(public_keys):
    entries = []
    for key in public_keys:
        xy = point(key)[1:]
        digits = ", ".join(f"0x{b:02x}" for b in xy)
        entries.append(f'        {{"{key_id(key)}", {{{digits}}}}},')
    body = "\n".join(entries)
    return ("// Made by tools/publisher_keys.py from the public keys the build was given.\n"
            '#include "win/signature_check.hpp"\n\n'
            "namespace nivra {\n\n"
            "const std::vector<signature::PublicKey>& publisherKeys() {\n"
            "    static const std::vector<signature::PublicKey> keys = {\n"
            f"{body}\n"
            "    };\n"
            "    return keys;\n"
            "}\n\n"
            "}  // namespace nivra\n")


def write_if_changed(path, text):
    if os.path.isfile(path):
        with open(path, encoding="ascii") as f:
            if f.read() == text:
                return
    with open(path, "w", encoding="ascii", newline="\n") as f:
        f.write(text)


def main(argv):
    try:
        if len(argv) >= 2 and argv[0] == "id":
            for path in argv[1:]:
                print(f"{key_id(load_public(path))}  {path}")
        elif len(argv) >= 2 and argv[0] == "cpp":
            keys = [load_public(path) for path in argv[2:]]
            ids = [key_id(k) for k in keys]
            if len(set(ids)) != len(ids):
                raise KeyProblem("the same key is listed twice")
            write_if_changed(argv[1], cpp_source(keys))
        elif len(argv) == 3 and argv[0] == "sign":
            write_signature(load_private(argv[1]), argv[2])
        else:
            print(__doc__, file=sys.stderr)
            return 2
    except (KeyProblem, OSError) as err:
        print(f"publisher_keys: {err}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
