#!/usr/bin/env python3
"""Turns a Nivra application folder into the folder that users download.

    make-release.py --app DIR --setup Setup.exe --uninstall Uninstall.exe
                    --update Update.exe --out DIR
                    [--runtime FILE] [--font-licence FILE] [--full-pack]
                    [--signing-key KEY.pem]
                    [--code-signing-cert CERT.pem --code-signing-key KEY.pem]

The folder gets Setup.exe, Uninstall.exe, Nivra-Update-Package-<version>.zip
(the application folder at the archive's root, Update.exe beside its
package.json) and its checksum file "<sha256>  <name>", the runtime installer
and the font licence when given. --full-pack also writes, into the subfolder
full-pack/, an outer package holding the inner package and its checksum file:
kept apart, since Setup.exe unpacks whatever package lies beside it.

--signing-key (the publisher's ECDSA P-256 private key, PEM) adds
<package>.sig beside every checksum file, inside the full pack too; the
format is in tools/publisher_keys.py. --code-signing-cert and
--code-signing-key sign Setup.exe, Uninstall.exe and Update.exe with
Authenticode (osslsigncode) before Update.exe goes into the package; the
signature's time is the fixed one below, so the output stays the same.

The same inputs always give the same bytes: entries in byte-wise order of
their names, one fixed time stamp, fixed attributes. Every input is checked
before anything is written, and the folder appears only when complete.
"""
import argparse
import hashlib
import json
import os
import re
import shutil
import sys
import tempfile
import subprocess
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import publisher_keys  # noqa: E402

FIXED_TIME = (2020, 1, 1, 0, 0, 0)
FIXED_SIGNING_TIME = 1577836800  # the same moment, for Authenticode
PACKAGE_PREFIX = "Nivra-Update-Package-"
# A version goes into file names: nothing that could name another folder.
SAFE_VERSION = re.compile(r"^[0-9A-Za-z][0-9A-Za-z.+-]*$")
SKIPPED_FOLDERS = {".git"}


class ReleaseError(Exception):
    pass


def read_version(app):
    manifest = os.path.join(app, "package.json")
    if not os.path.isfile(manifest):
        raise ReleaseError(f"{app}: no package.json: this is no application folder")
    if not os.path.isfile(os.path.join(app, "bin", "nivra.js")):
        raise ReleaseError(f"{app}: no bin/nivra.js: this is no application folder")
    try:
        with open(manifest, encoding="utf-8") as f:
            data = json.load(f)
    except (OSError, ValueError) as err:
        raise ReleaseError(f"{manifest}: not readable JSON: {err}")
    version = data.get("version") if isinstance(data, dict) else None
    if not isinstance(version, str) or not version:
        raise ReleaseError(f"{manifest}: no version")
    if not SAFE_VERSION.match(version) or ".." in version:
        raise ReleaseError(f"{manifest}: version {version!r} cannot be part of a file name")
    return version


def application_files(app):
    """(archive name, path) of every file, in byte-wise order of the names."""
    files = []
    for folder, subfolders, names in os.walk(app):
        subfolders[:] = [d for d in subfolders if d not in SKIPPED_FOLDERS]
        for entry in subfolders + names:
            full = os.path.join(folder, entry)
            if os.path.islink(full):
                raise ReleaseError(f"{full}: a link; the package holds plain files only")
        for name in names:
            full = os.path.join(folder, name)
            files.append((os.path.relpath(full, app).replace(os.sep, "/"), full))
    return files


def add_entry(archive, name, data):
    info = zipfile.ZipInfo(name, FIXED_TIME)
    info.compress_type = zipfile.ZIP_DEFLATED
    info.create_system = 0  # attributes as Windows records them
    info.external_attr = 0x20  # archive bit, nothing else
    archive.writestr(info, data, compresslevel=9)


def write_zip(target, entries):
    """entries: (name, bytes) pairs, written in byte-wise order of the names."""
    with zipfile.ZipFile(target, "w") as archive:
        for name, data in sorted(entries, key=lambda e: e[0].encode("utf-8")):
            add_entry(archive, name, data)


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def write_checksum(package, signing_key):
    digest = hashlib.sha256(read_bytes(package)).hexdigest()
    name = os.path.basename(package)
    with open(package + ".sha256", "w", encoding="ascii", newline="\n") as f:
        f.write(f"{digest}  {name}\n")
    if signing_key is not None:
        publisher_keys.write_signature(signing_key, package)


def code_sign(program, target, args):
    """The program copied to target, with an Authenticode signature when asked."""
    if not args.code_signing_cert:
        shutil.copyfile(program, target)
        return
    result = subprocess.run(["osslsigncode", "sign", "-certs", args.code_signing_cert, "-key", args.code_signing_key,
                             "-h", "sha256", "-n", "Nivra", "-time", str(FIXED_SIGNING_TIME),
                             "-in", program, "-out", target], capture_output=True, text=True)
    if result.returncode != 0:
        raise ReleaseError(f"osslsigncode could not sign {program}: {result.stderr.strip() or result.stdout.strip()}")


def check_inputs(args):
    for label, path in (("--setup", args.setup), ("--uninstall", args.uninstall), ("--update", args.update),
                        ("--runtime", args.runtime), ("--font-licence", args.font_licence)):
        if path is not None and not os.path.isfile(path):
            raise ReleaseError(f"{label} {path}: no such file")
    if bool(args.code_signing_cert) != bool(args.code_signing_key):
        raise ReleaseError("--code-signing-cert and --code-signing-key go together")
    for label, path in (("--signing-key", args.signing_key), ("--code-signing-cert", args.code_signing_cert),
                        ("--code-signing-key", args.code_signing_key)):
        if path is not None and not os.path.isfile(path):
            raise ReleaseError(f"{label} {path}: no such file")
    if args.code_signing_cert and shutil.which("osslsigncode") is None:
        raise ReleaseError("--code-signing-cert needs osslsigncode (tools/setup.sh installs it)")
    if not os.path.isdir(args.app):
        raise ReleaseError(f"--app {args.app}: no such folder")
    if os.path.lexists(args.out) and (not os.path.isdir(args.out) or os.listdir(args.out)):
        raise ReleaseError(f"--out {args.out}: exists and is not an empty folder")
    return read_version(args.app)


def load_signing_key(args):
    if args.signing_key is None:
        return None
    try:
        return publisher_keys.load_private(args.signing_key)
    except publisher_keys.KeyProblem as err:
        raise ReleaseError(str(err))


def build(args, version, staging, signing_key):
    package_name = f"{PACKAGE_PREFIX}{version}.zip"
    entries = [(name, read_bytes(path)) for name, path in application_files(args.app) if name != "Update.exe"]
    code_sign(args.setup, os.path.join(staging, "Setup.exe"), args)
    code_sign(args.uninstall, os.path.join(staging, "Uninstall.exe"), args)
    update = os.path.join(staging, "Update.exe")
    code_sign(args.update, update, args)
    entries.append(("Update.exe", read_bytes(update)))
    os.remove(update)  # it ships inside the package only
    package = os.path.join(staging, package_name)
    write_zip(package, entries)
    write_checksum(package, signing_key)
    if args.runtime:
        shutil.copyfile(args.runtime, os.path.join(staging, os.path.basename(args.runtime)))
    if args.font_licence:
        shutil.copyfile(args.font_licence, os.path.join(staging, "Vazirmatn-OFL.txt"))
    if args.full_pack:
        folder = os.path.join(staging, "full-pack")
        os.mkdir(folder)
        outer = os.path.join(folder, f"{PACKAGE_PREFIX}{version}-full.zip")
        inner = [(package_name, read_bytes(package)), (package_name + ".sha256", read_bytes(package + ".sha256"))]
        if signing_key is not None:
            inner.append((package_name + ".sig", read_bytes(package + ".sig")))
        write_zip(outer, inner)
        write_checksum(outer, signing_key)


def make_release(args):
    version = check_inputs(args)
    signing_key = load_signing_key(args)
    parent = os.path.dirname(os.path.abspath(args.out))
    os.makedirs(parent, exist_ok=True)
    staging = tempfile.mkdtemp(prefix=".release-", dir=parent)
    try:
        os.chmod(staging, 0o755)
        build(args, version, staging, signing_key)
        for folder, _, names in os.walk(staging):
            for name in names:
                os.utime(os.path.join(folder, name), (0, 0))
        if os.path.isdir(args.out):
            os.rmdir(args.out)  # checked empty above
        os.rename(staging, args.out)
    except BaseException:
        shutil.rmtree(staging, ignore_errors=True)
        raise
    return version


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--app", required=True, help="the application folder")
    parser.add_argument("--setup", required=True)
    parser.add_argument("--uninstall", required=True)
    parser.add_argument("--update", required=True)
    parser.add_argument("--out", required=True, help="the folder to make; must not exist or be empty")
    parser.add_argument("--runtime", help="a Node.js installer (.msi or .exe) to ship beside Setup.exe")
    parser.add_argument("--font-licence", help="the Vazirmatn licence text")
    parser.add_argument("--full-pack", action="store_true", help="also write the full pack")
    parser.add_argument("--signing-key", help="the publisher's ECDSA P-256 private key (PEM): writes <package>.sig")
    parser.add_argument("--code-signing-cert", help="an Authenticode certificate (PEM) to sign the three programs")
    parser.add_argument("--code-signing-key", help="the private key of --code-signing-cert (PEM)")
    args = parser.parse_args(argv)
    try:
        version = make_release(args)
    except (ReleaseError, OSError) as err:
        print(f"make-release: {err}", file=sys.stderr)
        return 1
    print(f"make-release: {version} in {args.out}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
