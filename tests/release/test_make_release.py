"""The release tool: the folder users download, byte-identical for the same
inputs, and nothing written for a broken input."""
import hashlib
import importlib.util
import json
import os
import shutil
import tempfile
import unittest
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
SAMPLE = os.path.join(ROOT, "tools", "sample-app")
tool_source = importlib.util.spec_from_file_location("make_release", os.path.join(ROOT, "tools", "make-release.py"))
make_release = importlib.util.module_from_spec(tool_source)
tool_source.loader.exec_module(make_release)


class ReleaseTool(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="nivra-release-test-")
        self.addCleanup(shutil.rmtree, self.work)
        self.programs = {}
        for name in ("Setup", "Uninstall", "Update"):
            path = os.path.join(self.work, name + ".exe")
            with open(path, "wb") as f:
                f.write(b"MZ " + name.encode())
            self.programs[name] = path
        self.app = os.path.join(self.work, "app")
        shutil.copytree(SAMPLE, self.app)

    def run_tool(self, out, *extra, app=None):
        return make_release.main(["--app", app or self.app, "--setup", self.programs["Setup"],
                                  "--uninstall", self.programs["Uninstall"], "--update", self.programs["Update"],
                                  "--out", out, *extra])

    def test_download_folder_layout_and_checksum(self):
        out = os.path.join(self.work, "out")
        runtime = os.path.join(self.work, "node-v22.12.0-x64.msi")
        with open(runtime, "wb") as f:
            f.write(b"msi")
        self.assertEqual(self.run_tool(out, "--runtime", runtime), 0)
        package = "Nivra-Update-Package-0.33.29.zip"
        self.assertEqual(sorted(os.listdir(out)),
                         sorted(["Setup.exe", "Uninstall.exe", package, package + ".sha256", "node-v22.12.0-x64.msi"]))
        with open(os.path.join(out, package), "rb") as f:
            digest = hashlib.sha256(f.read()).hexdigest()
        with open(os.path.join(out, package + ".sha256"), "rb") as f:
            self.assertEqual(f.read(), f"{digest}  {package}\n".encode())
        with zipfile.ZipFile(os.path.join(out, package)) as archive:
            names = archive.namelist()
            self.assertEqual(names, sorted(names, key=lambda n: n.encode()))
            self.assertIn("package.json", names)  # the application at the archive's root
            self.assertIn("bin/nivra.js", names)
            self.assertEqual(archive.read("Update.exe"), b"MZ Update")
            self.assertEqual({i.date_time for i in archive.infolist()}, {(2020, 1, 1, 0, 0, 0)})

    def test_same_inputs_same_bytes(self):
        outs = [os.path.join(self.work, n) for n in ("one", "two")]
        for out in outs:
            self.assertEqual(self.run_tool(out, "--full-pack"), 0)
            os.utime(os.path.join(self.app, "package.json"))  # a newer file time changes nothing
        for rel in ("Nivra-Update-Package-0.33.29.zip", "full-pack/Nivra-Update-Package-0.33.29-full.zip",
                    "full-pack/Nivra-Update-Package-0.33.29-full.zip.sha256"):
            with open(os.path.join(outs[0], rel), "rb") as a, open(os.path.join(outs[1], rel), "rb") as b:
                self.assertEqual(a.read(), b.read(), rel)

    def test_full_pack_holds_the_package_and_its_checksum(self):
        out = os.path.join(self.work, "out")
        self.assertEqual(self.run_tool(out, "--full-pack"), 0)
        with zipfile.ZipFile(os.path.join(out, "full-pack", "Nivra-Update-Package-0.33.29-full.zip")) as outer:
            self.assertEqual(outer.namelist(), ["Nivra-Update-Package-0.33.29.zip",
                                                "Nivra-Update-Package-0.33.29.zip.sha256"])
            with open(os.path.join(out, "Nivra-Update-Package-0.33.29.zip"), "rb") as f:
                self.assertEqual(outer.read("Nivra-Update-Package-0.33.29.zip"), f.read())

    def test_broken_input_writes_nothing(self):
        def remove(rel):
            return lambda app: os.remove(os.path.join(app, rel))

        def manifest(text):
            def write(app):
                with open(os.path.join(app, "package.json"), "w") as f:
                    f.write(text)
            return write

        cases = {
            "no package.json": remove("package.json"),
            "no bin/nivra.js": remove(os.path.join("bin", "nivra.js")),
            "no version": manifest(json.dumps({"name": "nivra"})),
            "empty version": manifest(json.dumps({"version": ""})),
            "version not text": manifest(json.dumps({"version": 1})),
            "version naming a folder": manifest(json.dumps({"version": "../../x"})),
            "not JSON": manifest("{version: 1"),
        }
        for what, damage in cases.items():
            with self.subTest(what):
                app = os.path.join(self.work, "broken-" + what.replace(" ", "-").replace("/", "-"))
                shutil.copytree(SAMPLE, app)
                damage(app)
                out = os.path.join(self.work, "out-" + os.path.basename(app))
                self.assertEqual(self.run_tool(out, app=app), 1)
                self.assertFalse(os.path.exists(out))
                self.assertEqual([n for n in os.listdir(self.work) if n.startswith(".release-")], [])

    def test_existing_folder_with_files_is_left_alone(self):
        out = os.path.join(self.work, "out")
        os.mkdir(out)
        with open(os.path.join(out, "mine.txt"), "w") as f:
            f.write("keep")
        self.assertEqual(self.run_tool(out), 1)
        self.assertEqual(os.listdir(out), ["mine.txt"])


if __name__ == "__main__":
    unittest.main()
