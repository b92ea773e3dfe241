#!/usr/bin/env python3
"""Turns a Nivra application folder into the folder that users download.

    make-release.py --app DIR --setup Setup.exe --uninstall Uninstall.exe
                    --update Update.exe --out DIR
                    [--runtime FILE] [--font-licence FILE] [--full-pack]

The folder gets Setup.exe, Uninstall.exe, Nivra-Update-Package-<version>.zip
(the application folder at the archive's root, Update.exe beside its
package.json) and its checksum file "<sha256>  <name>", the runtime installer
and the font licence when given. --full-pack also writes, into the subfolder
full-pack/, an outer package holding the inner package and its checksum file:
kept apart, since Setup.exe unpacks whatever package lies beside it.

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
import zipfile

FIXED_TIME = (2020, 1, 1, 0, 0, 0)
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


def write_checksum(package):
    digest = hashlib.sha256(read_bytes(package)).hexdigest()
    name = os.path.basename(package)
    with open(package + ".sha256", "w", encoding="ascii", newline="\n") as f:
        f.write(f"{digest}  {name}\n")


def check_inputs(args):
    for label, path in (("--setup", args.setup), ("--uninstall", args.uninstall), ("--update", args.update),
                        ("--runtime", args.runtime), ("--font-licence", args.font_licence)):
        if path is not None and not os.path.isfile(path):
            raise ReleaseError(f"{label} {path}: no such file")
    if not os.path.isdir(args.app):
        raise ReleaseError(f"--app {args.app}: no such folder")
    if os.path.lexists(args.out) and (not os.path.isdir(args.out) or os.listdir(args.out)):
        raise ReleaseError(f"--out {args.out}: exists and is not an empty folder")
    return read_version(args.app)


def build(args, version, staging):
    package_name = f"{PACKAGE_PREFIX}{version}.zip"
    entries = [(name, read_bytes(path)) for name, path in application_files(args.app) if name != "Update.exe"]
    entries.append(("Update.exe", read_bytes(args.update)))
    package = os.path.join(staging, package_name)
    write_zip(package, entries)
    write_checksum(package)
    shutil.copyfile(args.setup, os.path.join(staging, "Setup.exe"))
    shutil.copyfile(args.uninstall, os.path.join(staging, "Uninstall.exe"))
    if args.runtime:
        shutil.copyfile(args.runtime, os.path.join(staging, os.path.basename(args.runtime)))
    if args.font_licence:
        shutil.copyfile(args.font_licence, os.path.join(staging, "Vazirmatn-OFL.txt"))
    if args.full_pack:
        folder = os.path.join(staging, "full-pack")
        os.mkdir(folder)
        outer = os.path.join(folder, f"{PACKAGE_PREFIX}{version}-full.zip")
        write_zip(outer, [(package_name, read_bytes(package)),
                          (package_name + ".sha256", read_bytes(package + ".sha256"))])
        write_checksum(outer)


def make_release(args):
    version = check_inputs(args)
    parent = os.path.dirname(os.path.abspath(args.out))
    os.makedirs(parent, exist_ok=True)
    staging = tempfile.mkdtemp(prefix=".release-", dir=parent)
    try:
        os.chmod(staging, 0o755)
        build(args, version, staging)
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
