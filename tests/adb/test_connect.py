#!/usr/bin/env python3
"""`adb.exe connect` under Wine against the device simulator: keys, authentication, failures."""
import base64
import time

from adb_rig import DATA, DebianAdb, TempTestCase, WineAdb, free_port, main, make_package


class Connect(TempTestCase):
    def setUp(self):
        super().setUp()
        self.adb = WineAdb(self.folder / "home")

    def test_fresh_key_is_created_offered_and_allowed_then_reused(self):
        simulator = self.simulator("--auth", "allow", "--allow-after-ms", "300")
        first = self.adb.run("connect", simulator.serial)
        self.assertEqual((first.code, first.out, first.err), (0, b"connected to %s\n" % simulator.serial.encode(), b""))
        private = (self.adb.key_folder / "adbkey").read_bytes()
        public = (self.adb.key_folder / "adbkey.pub").read_bytes()
        self.assertTrue(private.startswith(b"-----BEGIN PRIVATE KEY-----\n"))
        # Nobody but the user may read the private key (Wine maps its access list to the Unix mode).
        self.assertEqual((self.adb.key_folder / "adbkey").stat().st_mode & 0o007, 0)
        self.assertEqual((self.adb.key_folder / "adbkey.pub").stat().st_mode & 0o004, 0o004)
        encoded, comment = public.split(b" ", 1)
        self.assertEqual(len(encoded), 700)
        self.assertEqual(len(base64.b64decode(encoded)), 524)
        self.assertRegex(comment, rb"^[^\s@]+@[^\s@]+$")  # user@host, no newline
        log = simulator.log()
        self.assertIn("recv AUTH signature refused", log)
        self.assertIn("recv AUTH public key valid montgomery=ok nul=yes comment=" + comment.decode(), log)

        # The device now trusts the key: no new offer, and the same key files.
        again = self.adb.run("connect", simulator.serial)
        self.assertEqual(again.out, b"already connected to %s\n" % simulator.serial.encode())
        self.assertEqual(simulator.log().count("public key"), 1)
        self.assertEqual((self.adb.key_folder / "adbkey").read_bytes(), private)
        self.assertEqual((self.adb.key_folder / "adbkey.pub").read_bytes(), public)

        # Debian's adb reads our adbkey and is trusted by a device that trusts our adbkey.pub.
        debian = DebianAdb(self.folder / "debian-home")
        self.addCleanup(debian.stop)
        (debian.home / ".android").mkdir()
        (debian.home / ".android" / "adbkey").write_bytes(private)
        trusting = self.simulator("--auth", "trust", "--trusted-key", str(self.adb.key_folder / "adbkey.pub"),
                                  name="trusting")
        theirs = debian.run("connect", trusting.serial)
        self.assertEqual(theirs.out, b"connected to %s\n" % trusting.serial.encode())

    def test_known_key_written_by_debians_adb_is_trusted_without_a_prompt(self):
        self.adb.key_folder.mkdir()
        for name in ("adbkey", "adbkey.pub"):
            (self.adb.key_folder / name).write_bytes((DATA / ("debian_" + name)).read_bytes())
        simulator = self.simulator("--auth", "trust", "--trusted-key", str(DATA / "debian_adbkey.pub"))
        result = self.adb.run("connect", simulator.serial)
        self.assertEqual(result.out, b"connected to %s\n" % simulator.serial.encode())
        self.assertIn("recv AUTH signature accepted", simulator.log())
        self.assertNotIn("public key", simulator.log())
        for name in ("adbkey", "adbkey.pub"):
            self.assertEqual((self.adb.key_folder / name).read_bytes(), (DATA / ("debian_" + name)).read_bytes())

    def test_device_that_requires_the_public_key_every_time(self):
        simulator = self.simulator("--auth", "require-key", "--allow-after-ms", "200")
        for expected in (b"connected to ", b"already connected to "):
            result = self.adb.run("connect", simulator.serial)
            self.assertEqual(result.out, expected + simulator.serial.encode() + b"\n")
        self.assertEqual(simulator.log().count("the user allowed debugging"), 2)

    def test_key_offered_and_never_allowed(self):
        simulator = self.simulator("--auth", "trust")
        result = self.adb.run("connect", simulator.serial, env={"MOSSGATE_ADB_AUTH_WAIT_S": "2"})
        self.assertEqual((result.code, result.out), (0, b"failed to authenticate to %s\n" % simulator.serial.encode()))
        self.assertLess(result.seconds, 15)
        # The device stays listed; installing says it is unauthorized.
        package = self.folder / "a.apk"
        package.write_bytes(b"PK\x03\x04")
        # The user was asked once: the install offers its signature and no second prompt, and ends at once.
        install = self.adb.run("install", str(package))
        self.assertEqual(install.code, 1)
        self.assertEqual(install.err, b"adb: device unauthorized.\nAllow debugging in the prompt the device shows "
                                      b"(tick 'always allow'), then connect and install again.\n")
        self.assertLess(install.seconds, 10)
        self.assertEqual(simulator.log().count("recv AUTH public key"), 1)

    def test_allowed_after_the_connect_gave_up_installs_without_a_second_prompt(self):
        simulator = self.simulator("--auth", "allow", "--allow-after-ms", "3000")
        result = self.adb.run("connect", simulator.serial, env={"MOSSGATE_ADB_AUTH_WAIT_S": "1"})
        self.assertEqual(result.out, b"failed to authenticate to %s\n" % simulator.serial.encode())
        time.sleep(3)  # the user allows debugging after the connect has given up
        package = make_package(self.folder / "a.apk", 3000)
        install = self.adb.run("install", str(package))
        self.assertEqual((install.code, install.out), (0, b"Performing Streamed Install\nSuccess\n"))
        self.assertEqual(simulator.log().count("recv AUTH public key"), 1)

    def test_closed_port_is_reported_at_once_and_not_remembered(self):
        port = free_port()
        result = self.adb.run("connect", "127.0.0.1:%d" % port)
        self.assertEqual(result.code, 0)
        self.assertRegex(result.out.decode(), r"^cannot connect to 127\.0\.0\.1:%d: .+ \(10061\)\n$" % port)
        self.assertLess(result.seconds, 8)
        # The key is made before any connection is opened, so no device waits on an open one meanwhile.
        self.assertTrue((self.folder / "home" / ".android" / "adbkey").exists())
        install = self.adb.run("install", "x.apk")
        self.assertEqual((install.code, install.err), (1, b"adb: no devices/emulators found\n"))

    def test_key_and_device_files_too_large_to_be_ours_are_left_as_they_are(self):
        simulator = self.simulator("--auth", "trust")
        android = self.folder / "home" / ".android"
        android.mkdir(parents=True)
        big = b"-----BEGIN PRIVATE KEY-----\n" + b"A" * (2 << 20)
        (android / "adbkey").write_bytes(big)
        devices = b"127.0.0.1:1\n" * 200000
        (android / "mossgate-devices").write_bytes(devices)
        result = self.adb.run("connect", simulator.serial)
        self.assertIn(b"cannot use the private key", result.err)
        self.assertIn(b"mossgate-devices: it is left as it is", result.err)
        self.assertEqual((android / "adbkey").read_bytes(), big)
        self.assertEqual((android / "mossgate-devices").read_bytes(), devices)

    def test_unresponsive_device_times_out(self):
        simulator = self.simulator("--silent")
        result = self.adb.run("connect", simulator.serial)
        self.assertEqual((result.code, result.out), (0, b"failed to connect to %s\n" % simulator.serial.encode()))
        self.assertGreater(result.seconds, 9)
        self.assertLess(result.seconds, 25)

    def test_bad_arguments_and_other_commands_show_the_usage(self):
        bad = self.adb.run("connect", "127.0.0.1:")
        self.assertEqual(bad.code, 1)
        self.assertIn(b"bad address '127.0.0.1:'", bad.err)
        for args in ((), ("devices",), ("connect",), ("install",), ("kill-server", "now")):
            result = self.adb.run(*args)
            self.assertEqual(result.code, 1, args)
            self.assertIn(b"usage: adb kill-server", result.err, args)
            self.assertEqual(result.out, b"", args)


if __name__ == "__main__":
    main()
