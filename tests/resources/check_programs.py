#!/usr/bin/env python3
"""Checks what the three programs carry: one manifest each with the identity,
version, execution level, DPI awareness and supported systems they must
declare, the application icon, no version block, and imports of Windows
system DLLs only. Usage: check_programs.py Update.exe Setup.exe Uninstall.exe
"""
import re
import struct
import sys
import unittest

OS_IDS = {
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}", "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}", "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",
    "{1ad144d0-2e85-40ce-8c21-97b1bb7c4c68}",
}
EXPECTED = {
    "Update.exe": ("Nivra.Update", "0.33.29.0", "Nivra Update", "asInvoker"),
    "Setup.exe": ("Nivra.Setup", "0.33.23.0", "Nivra Setup", "requireAdministrator"),
    "Uninstall.exe": ("Nivra.Uninstall", "0.33.23.0", "Nivra Uninstall", "requireAdministrator"),
}
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "bcrypt.dll", "msvcrt.dll", "advapi32.dll", "shell32.dll",
               "ws2_32.dll", "ntdll.dll", "comdlg32.dll", "ole32.dll"}
RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24


class Pe:
    def __init__(self, data):
        self.data = data
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        assert data[pe:pe + 4] == b"PE\0\0"
        sections, optional = struct.unpack_from("<H12xH", data, pe + 6)
        opt = pe + 24
        self.dirs = opt + 112  # PE32+ data directories
        self.sections = []
        for i in range(sections):
            s = opt + optional + 40 * i
            vsize, va, rawsize, raw = struct.unpack_from("<IIII", data, s + 8)
            self.sections.append((va, max(vsize, rawsize), raw))

    def offset(self, rva):
        for va, size, raw in self.sections:
            if va <= rva < va + size:
                return raw + rva - va
        raise ValueError(rva)

    def directory(self, index):
        return struct.unpack_from("<II", self.data, self.dirs + 8 * index)

    def imports(self):
        rva, _ = self.directory(1)
        names, pos = [], self.offset(rva)
        while True:
            name_rva = struct.unpack_from("<I", self.data, pos + 12)[0]
            if name_rva == 0:
                return names
            start = self.offset(name_rva)
            names.append(self.data[start:self.data.index(b"\0", start)].decode().lower())
            pos += 20

    def resources(self):
        """{type: [data bytes, ...]} from the resource tree."""
        rva, _ = self.directory(2)
        base = self.offset(rva)
        found = {}

        def entries(table):
            named, ids = struct.unpack_from("<HH", self.data, table + 12)
            for i in range(named + ids):
                yield struct.unpack_from("<II", self.data, table + 16 + 8 * i)

        for type_id, sub in entries(base):
            for _, lang_table in entries(base + (sub & 0x7FFFFFFF)):
                for _, leaf in entries(base + (lang_table & 0x7FFFFFFF)):
                    data_rva, size = struct.unpack_from("<II", self.data, base + leaf)
                    start = self.offset(data_rva)
                    found.setdefault(type_id, []).append(self.data[start:start + size])
        return found


class Programs(unittest.TestCase):
    paths = []

    def test_each_program(self):
        self.assertEqual(len(self.paths), 3)
        for path in self.paths:
            name = path.replace("\\", "/").rsplit("/", 1)[-1]
            with self.subTest(program=name):
                pe = Pe(open(path, "rb").read())
                self.assertLessEqual(set(pe.imports()), SYSTEM_DLLS)
                res = pe.resources()
                self.assertNotIn(RT_VERSION, res)
                self.assertIn(RT_GROUP_ICON, res)
                self.assertGreaterEqual(len(res.get(RT_ICON, [])), 5)
                self.assertEqual(len(res[RT_MANIFEST]), 1)
                self.check_manifest(res[RT_MANIFEST][0].decode("utf-8"), EXPECTED[name])

    def check_manifest(self, text, expected):
        identity, version, description, level = expected
        attrs = dict(re.findall(r'(\w+)="([^"]*)"', re.search(r"<assemblyIdentity[^>]*>", text).group(0)))
        self.assertEqual(attrs, {"name": identity, "version": version, "processorArchitecture": "amd64",
                                 "type": "win32"})
        self.assertIn("<description>%s</description>" % description, text)
        self.assertRegex(text, r'<requestedExecutionLevel level="%s" uiAccess="false"/>' % level)
        self.assertRegex(text, r"<dpiAware[^>]*>true</dpiAware>")
        self.assertEqual(set(re.findall(r'<supportedOS Id="([^"]+)"/>', text)), OS_IDS)


if __name__ == "__main__":
    Programs.paths = sys.argv[1:]
    unittest.main(argv=sys.argv[:1], verbosity=2)
