"""The release tool: the folder users download, byte-identical for the same
inputs, and nothing written for a broken input."""
import hashlib
import importlib.util
import json
import os
import shutil
import subprocess
import tempfile
import unittest
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
SAMPLE = os.path.join(ROOT, "tools", "sample-app")
KEYS = os.path.join(ROOT, "tests", "fixtures", "signing")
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

def run(*command, **kwargs):
    return subprocess.run(command, capture_output=True, check=True, **kwargs)


def der_signature(rs):
    """r and s as the DER SEQUENCE of two INTEGERs that openssl reads."""
    def integer(value):
        value = value.lstrip(b"\0") or b"\0"
        if value[0] & 0x80:
            value = b"\0" + value
        return bytes([2, len(value)]) + value
    body = integer(rs[:32]) + integer(rs[32:])
    return bytes([0x30, len(body)]) + body


class SignedRelease(unittest.TestCase):
    """The signature files verify with openssl alone, knowing only the format."""
    def setUp(self):
        ReleaseTool.setUp(self)
        self.public = os.path.join(self.work, "public.pem")
        run("openssl", "pkey", "-in", os.path.join(KEYS, "test-publisher-a.key.pem"), "-pubout", "-out", self.public)

    run_tool = ReleaseTool.run_tool

    def openssl_verifies(self, data, sig_text):
        lines = sig_text.split("\n")
        self.assertEqual(lines[:2], ["nivra-package-signature 1", "algorithm ecdsa-p256-sha256"])
        self.assertEqual(lines[4:], [""])
        point = run("openssl", "pkey", "-pubin", "-in", self.public, "-outform", "DER").stdout[-65:]
        self.assertEqual(lines[2], "key " + hashlib.sha256(point).hexdigest()[:16])
        self.assertTrue(lines[3].startswith("signature "))
        signed = os.path.join(self.work, "signed.bin")
        signature = os.path.join(self.work, "signature.der")
        with open(signed, "wb") as f:
            f.write(data)
        with open(signature, "wb") as f:
            f.write(der_signature(bytes.fromhex(lines[3][len("signature "):])))
        result = subprocess.run(["openssl", "dgst", "-sha256", "-verify", self.public, "-signature", signature, signed],
                                capture_output=True, text=True)
        return result.returncode == 0 and "Verified OK" in result.stdout

    def test_every_package_carries_a_signature_openssl_verifies(self):
        out = os.path.join(self.work, "out")
        key = os.path.join(KEYS, "test-publisher-a.key.pem")
        self.assertEqual(self.run_tool(out, "--full-pack", "--signing-key", key), 0)
        name = "Nivra-Update-Package-0.33.29.zip"
        package = os.path.join(out, name)
        outer = os.path.join(out, "full-pack", "Nivra-Update-Package-0.33.29-full.zip")
        for path in (package, outer):
            with open(path, "rb") as f, open(path + ".sig", encoding="ascii") as s:
                data, text = f.read(), s.read()
            self.assertTrue(self.openssl_verifies(data, text), path)
            self.assertFalse(self.openssl_verifies(data + b"\0", text), path)  # the check can fail
        with zipfile.ZipFile(outer) as archive:
            self.assertEqual(archive.namelist(), [name, name + ".sha256", name + ".sig"])
            self.assertTrue(self.openssl_verifies(archive.read(name), archive.read(name + ".sig").decode("ascii")))

    def test_unsigned_by_default_and_refused_keys(self):
        out = os.path.join(self.work, "out")
        self.assertEqual(self.run_tool(out, "--full-pack"), 0)
        self.assertEqual([n for n in os.listdir(out) if n.endswith(".sig")], [])
        wrong = os.path.join(self.work, "p384.pem")
        run("openssl", "ecparam", "-name", "secp384r1", "-genkey", "-noout", "-out", wrong)
        for key in (wrong, os.path.join(KEYS, "test-publisher-a.pub.pem"), os.path.join(self.work, "none.pem")):
            with self.subTest(key):
                target = os.path.join(self.work, "out-" + os.path.basename(key))
                self.assertEqual(self.run_tool(target, "--signing-key", key), 1)
                self.assertFalse(os.path.exists(target))


class CodeSignedRelease(unittest.TestCase):
    """Authenticode with a throw-away CA: osslsigncode verify accepts the
    three programs of the release and the Update.exe inside the package."""
    def setUp(self):
        ReleaseTool.setUp(self)
        source = os.path.join(self.work, "main.c")
        with open(source, "w") as f:
            f.write("int main(void) { return 0; }\n")
        for name, path in self.programs.items():
            run("x86_64-w64-mingw32-gcc", "-O2", "-s", source, "-o", path)
        w = self.work
        self.ca = os.path.join(w, "ca.pem")
        run("openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", os.path.join(w, "ca.key"),
            "-out", self.ca, "-days", "2", "-subj", "/CN=Nivra Test CA",
            "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign")
        run("openssl", "req", "-newkey", "rsa:2048", "-nodes", "-keyout", os.path.join(w, "sign.key"),
            "-out", os.path.join(w, "sign.csr"), "-subj", "/CN=Nivra Test Publisher")
        with open(os.path.join(w, "ext.cnf"), "w") as f:
            f.write("extendedKeyUsage=codeSigning\nkeyUsage=critical,digitalSignature\n")
        run("openssl", "x509", "-req", "-in", os.path.join(w, "sign.csr"), "-CA", self.ca,
            "-CAkey", os.path.join(w, "ca.key"), "-CAcreateserial", "-days", "2",
            "-extfile", os.path.join(w, "ext.cnf"), "-out", os.path.join(w, "sign.pem"))

    run_tool = ReleaseTool.run_tool

    def verify(self, program):
        return subprocess.run(["osslsigncode", "verify", "-CAfile", self.ca, "-in", program],
                              capture_output=True, text=True)

    def test_programs_are_signed_and_verify(self):
        out = os.path.join(self.work, "out")
        self.assertEqual(self.run_tool(out, "--code-signing-cert", os.path.join(self.work, "sign.pem"),
                                       "--code-signing-key", os.path.join(self.work, "sign.key")), 0)
        inside = os.path.join(self.work, "Update-from-package.exe")
        with zipfile.ZipFile(os.path.join(out, "Nivra-Update-Package-0.33.29.zip")) as archive, \
                open(inside, "wb") as f:
            f.write(archive.read("Update.exe"))
        for program in (os.path.join(out, "Setup.exe"), os.path.join(out, "Uninstall.exe"), inside):
            with self.subTest(program):
                result = self.verify(program)
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                self.assertIn("Signature verification: ok", result.stdout)
        # Unsigned stays the default, and verify says so.
        plain = os.path.join(self.work, "plain")
        self.assertEqual(self.run_tool(plain), 0)
        self.assertNotEqual(self.verify(os.path.join(plain, "Setup.exe")).returncode, 0)

    def test_certificate_without_key_is_refused(self):
        out = os.path.join(self.work, "out")
        self.assertEqual(self.run_tool(out, "--code-signing-cert", os.path.join(self.work, "sign.pem")), 1)
        self.assertFalse(os.path.exists(out))


if __name__ == "__main__":
    unittest.main()
