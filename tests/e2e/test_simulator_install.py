"""The program with the ADB toolkit it carries, end to end against the device simulator: the APK page's install
of a chosen package (the device asking for the key as WSA does, or trusting it already), the one-click app store,
the command-line install, and devices that refuse, drop or stall an install."""

import os
import re
import shutil
import socket
import sys
import time

import harness

sys.path.insert(0, os.path.join(harness.SOURCE_DIR, "tests", "adb"))
import adb_rig  # noqa: E402  (the simulator and package helpers of the toolkit's own tests)

adb_rig.SIMULATOR = adb_rig.SIMULATOR or os.path.join(harness.BUILD_DIR, "tools", "device_simulator",
                                                      "adb_device_simulator")
# Where WSA listens; the app-store button and the command line (the boxes' initial contents) use it.
WSA_PORT = 58526
MIB = 1024 * 1024
TOOLS = ("adb.exe", "AdbWinApi.dll", "AdbWinUsbApi.dll")
# An install to a healthy device takes a few seconds under Wine; creating a key takes several more.
INSTALL_WAIT_MS = 60000


def read(path):
    with open(path, "rb") as f:
        return f.read()


def port_is_free(port):
    """Nothing listens on the port (connections of earlier tests waiting out their close do not count: the
    simulator reuses the address as this probe does)."""
    with socket.socket() as probe:
        probe.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        try:
            probe.bind(("127.0.0.1", port))
        except OSError:
            return False
    return True


def success_log(port):
    """The install log of a successful run: kill-server prints nothing when no server listens."""
    return "\r\nconnected to 127.0.0.1:%d\r\n\r\nPerforming Streamed Install\r\nSuccess\r\n" % port


class SimulatorInstallCase(harness.E2ETestCase):
    """A key folder of the test's own, the simulator stopped after the test, the program's ADB server port pointed
    at a free port (its kill-server must not stop an ADB server someone else runs on this machine)."""

    def key_home(self, trusted_key=False):
        """A fresh home for the toolkit's .android folder; with trusted_key it holds the key pair Debian's adb
        wrote, which simulators started with trusted=True trust."""
        home = self.folder("home")
        if trusted_key:
            os.makedirs(os.path.join(home, ".android"))
            for name in ("adbkey", "adbkey.pub"):
                shutil.copyfile(os.path.join(adb_rig.DATA, "debian_" + name), os.path.join(home, ".android", name))
        return home

    def simulator(self, *options, port=0, trusted=False):
        if port and not port_is_free(port):
            self.skipTest("port %d is taken by another program on this machine" % port)
        if trusted:
            options += ("--trusted-key", os.path.join(adb_rig.DATA, "debian_adbkey.pub"))
        try:
            simulator = adb_rig.Simulator(self.folder("device"), *options, port=port)
        except RuntimeError as error:
            if port and "cannot listen" in str(error):
                self.skipTest("port %d was taken meanwhile: %s" % (port, error))
            raise
        self.addCleanup(simulator.stop)
        return simulator

    def program_env(self, home, **extra):
        env = {"MOSSGATE_ADB_HOME": harness.windows_path(home), "ANDROID_ADB_SERVER_PORT": str(adb_rig.free_port())}
        env.update(extra)
        return env

    def start_on_apk_page(self, home, **extra_env):
        program = self.start_program(env=self.program_env(home, **extra_env))
        self.driver.tab_select("选择夹1", "APK安装", mode="post")
        return program

    def click_install(self, button="按钮4", wait_ms=INSTALL_WAIT_MS):
        """Clicks an install button and returns the install log once the sequence has ended (the install buttons
        are disabled while it runs)."""
        d = self.driver
        clicked = d.click(button, mode="post")
        self.assertTrue(clicked["synced"])
        self.assertFalse(d.info("按钮4")["enabled"], "the install did not start")
        d.call("wait_enabled", "按钮4", timeout=wait_ms)
        return d.text("编辑框2")

    def run_from_command_line(self, package):
        """Starts the program with the package's path as the shell passes it (quoted: it holds a blank) and
        returns the message box it shows."""
        folder = self.folder()
        program = self.start_program(folder, args=[harness.windows_path(package)], attach=False,
                                     env=self.program_env(self.key_home(trusted_key=True)))
        program.attach(self.driver, window=False)
        box = self.driver.msgbox(timeout=INSTALL_WAIT_MS)
        self.assertEqual(box["caption"], "MOSSGATE")
        self.assertEqual([b["name"] for b in box["buttons"]], ["ok"])
        self.driver.msgbox_press("ok")
        self.assertEqual(program.wait(20), 0)
        self.assertEqual(os.listdir(folder), ["mossgate.exe"])  # the tool files are gone
        return box

    def assert_received(self, simulator, package):
        self.assertEqual([read(p) for p in simulator.installed()], [read(package)])
        self.assertNotIn("violation", simulator.log())


class ChosenPackageTest(SimulatorInstallCase):
    def test_device_asking_for_the_key_installs_the_package_chosen_in_the_dialog(self):
        home = self.key_home()
        simulator = self.simulator("--auth", "allow", "--allow-after-ms", "1500")
        package = adb_rig.make_package(os.path.join(self.folder("packages"), "应用 one.apk"), 3 * MIB + 17)
        self.start_on_apk_page(home)
        d = self.driver
        d.set_text("编辑框3", str(simulator.port))
        d.click("按钮3", mode="post")
        d.filedialog_open(harness.windows_path(package))
        self.assertEqual(d.text("编辑框4"), harness.windows_path(package))

        self.assertEqual(self.click_install(), success_log(simulator.port))
        self.assert_received(simulator, package)
        log = simulator.log()
        # The new key is refused, offered, and allowed by the user; the install's own connection is then trusted.
        self.assertIn("recv AUTH signature refused", log)
        self.assertEqual(log.count("recv AUTH public key valid"), 1)
        self.assertEqual(log.count("the user allowed debugging"), 1)
        self.assertIn("recv AUTH signature accepted", log)
        self.assertIn("open abb_exec:package|install|-S|%d" % os.path.getsize(package), log)
        # The key landed in the test's own folder.
        self.assertTrue(read(os.path.join(home, ".android", "adbkey")).startswith(b"-----BEGIN PRIVATE KEY-----"))

    def test_trusted_key_installs_a_typed_path_and_kill_server_stops_a_running_server(self):
        home = self.key_home(trusted_key=True)
        simulator = self.simulator("--auth", "trust", trusted=True)
        package = adb_rig.make_package(os.path.join(self.folder("安装包 目录"), "乗 app.apk"), 200000)
        # An ADB server (Debian's) left running where the program's kill-server looks for one.
        server = adb_rig.DebianAdb(self.folder("server-home"))
        self.addCleanup(server.stop)
        self.assertEqual(server.run("start-server", timeout=60).code, 0)
        self.assertTrue(server.server_listening())

        self.start_on_apk_page(home, ANDROID_ADB_SERVER_PORT=str(server.port))
        d = self.driver
        d.set_text("编辑框3", str(simulator.port))
        d.set_text("编辑框4", harness.windows_path(package))
        self.assertEqual(self.click_install(), success_log(simulator.port))
        self.assertFalse(server.server_listening())
        self.assert_received(simulator, package)
        self.assertNotIn("public key", simulator.log())
        self.assertEqual(sorted(os.listdir(os.path.join(home, ".android"))),
                         ["adbkey", "adbkey.pub", "mossgate-devices"])
        self.assertEqual(read(os.path.join(home, ".android", "adbkey")), read(os.path.join(adb_rig.DATA,
                                                                                           "debian_adbkey")))


    def test_percent_signs_in_the_path_reach_the_client_unexpanded(self):
        home = self.key_home(trusted_key=True)
        simulator = self.simulator("--auth", "trust", trusted=True)
        # OS is set in every Windows environment: the interpreter would make a%OS%b of it aWindows_NTb.
        package = adb_rig.make_package(os.path.join(self.folder("packages"), "a%OS%b %%.apk"), 100000)
        self.start_on_apk_page(home)
        d = self.driver
        d.set_text("编辑框3", str(simulator.port))
        d.set_text("编辑框4", harness.windows_path(package))
        self.assertEqual(self.click_install(), success_log(simulator.port))
        self.assert_received(simulator, package)


class FailingDeviceTest(SimulatorInstallCase):
    """Devices that refuse the key, drop or stall the install: the log ends with a clear failure within bounded
    time and the window answers throughout."""

    def start_with_package(self, simulator, size, **extra_env):
        package = adb_rig.make_package(os.path.join(self.folder("packages"), "app.apk"), size)
        self.start_on_apk_page(self.key_home(trusted_key=True), **extra_env)
        self.driver.set_text("编辑框3", str(simulator.port))
        self.driver.set_text("编辑框4", harness.windows_path(package))
        return package

    def test_connection_dropped_mid_install(self):
        simulator = self.simulator("--auth", "trust", "--drop-after-bytes", str(3 * MIB), trusted=True)
        package = self.start_with_package(simulator, 10 * MIB)
        started = time.monotonic()
        log = self.click_install(wait_ms=30000)
        self.assertLess(time.monotonic() - started, 30)
        self.assertRegex(log, r"^\r\nconnected to 127\.0\.0\.1:%d\r\n\r\nPerforming Streamed Install\r\n"
                              r"adb: failed to install %s: the connection to the device was lost after \d+ of "
                              r"10485760 bytes\r\n\r\n提示：[^\n]+$" % (simulator.port, re.escape(harness.windows_path(package))))
        self.assertIn("install aborted by the host after 3145728 of 10485760 bytes", simulator.log())
        self.assertNotIn("verdict=", simulator.log())
        # The window goes on serving the user.
        d = self.driver
        d.set_text("编辑框3", "5555")
        self.assertEqual(d.text("编辑框3"), "5555")
        self.assertTrue(d.info("按钮8")["enabled"])

    def test_device_that_stops_answering_is_given_up_on_while_the_window_answers(self):
        simulator = self.simulator("--auth", "trust", "--stall-after-bytes", str(2 * MIB), trusted=True)
        self.start_with_package(simulator, 6 * MIB, MOSSGATE_ADB_REPLY_WAIT_S="4")
        d = self.driver
        started = time.monotonic()
        self.assertTrue(d.click("按钮4", mode="post")["synced"])
        self.wait_until(lambda: "stall:" in simulator.log(), timeout=30, what="the device to stall")
        # While the client waits, the window takes input and keeps both install buttons disabled.
        d.type("编辑框4", "x", at="end")
        self.assertTrue(d.text("编辑框4").endswith("app.apkx"))
        self.assertFalse(d.info("按钮8")["enabled"])
        self.assertTrue(d.sync()["ok"])
        d.call("wait_enabled", "按钮4", timeout=30000)
        self.assertLess(time.monotonic() - started, 30)
        self.assertRegex(d.text("编辑框2"), r"\r\nPerforming Streamed Install\r\nadb: failed to install .*app\.apk: "
                                           r"the device stopped answering after \d+ of 6291456 bytes\r\n\r\n提示：[^\n]+$")
        self.wait_until(lambda: "stall ended" in simulator.log(), timeout=10, what="the client to hang up")

    def test_key_never_allowed(self):
        simulator = self.simulator("--auth", "trust")  # the user never answers the prompt
        self.start_with_package(simulator, 5000, MOSSGATE_ADB_AUTH_WAIT_S="2")
        started = time.monotonic()
        log = self.click_install(wait_ms=40000)
        self.assertLess(time.monotonic() - started, 40)
        self.assertTrue(log.startswith("\r\nfailed to authenticate to 127.0.0.1:%d\r\n\r\nadb: device unauthorized.\r\n"
                                       % simulator.port), log)
        self.assertIn("Allow debugging in the prompt the device shows", log)
        self.assertIn("提示：", log)
        self.assertNotIn("open ", simulator.log())


class WsaPortTest(SimulatorInstallCase):
    """The cases bound to WSA's fixed port 58526 (one at a time under the end-to-end lock; skipped when another
    program holds the port)."""

    def test_app_store_button_installs_the_embedded_package_at_the_fixed_port(self):
        store = harness.embedded_payload()["coolapk.apk"]
        simulator = self.simulator("--auth", "allow", "--allow-after-ms", "1000", port=WSA_PORT, trusted=True)
        self.start_on_apk_page(self.key_home(trusted_key=True))
        self.driver.set_text("编辑框3", "5555")  # the port box plays no part
        # The store package tells who it is: the log names it first.
        self.assertRegex(self.click_install("按钮8"), r"^应用：.+（net\.mossgate\.store，版本号 \d+）\r\n\r\n%s$"
                         % re.escape(success_log(WSA_PORT)))
        self.assert_received(simulator, store)
        self.assertEqual(read(os.path.join(harness.work_folder(), "coolapk.apk")), read(store))

    def test_command_line_installs_at_the_boxes_initial_address_and_port(self):
        simulator = self.simulator("--auth", "allow", port=WSA_PORT, trusted=True)
        package = adb_rig.make_package(os.path.join(self.folder("打开 的"), "opened app.apk"), MIB + 3)
        box = self.run_from_command_line(package)
        self.assertEqual(box["text"], "安装成功")
        self.assert_received(simulator, package)

    def test_command_line_install_refused_by_the_device_says_so(self):
        simulator = self.simulator("--auth", "allow", "--refuse-install", "INSTALL_FAILED_VERSION_DOWNGRADE",
                                   port=WSA_PORT, trusted=True)
        package = adb_rig.make_package(os.path.join(self.folder("打开 的"), "older app.apk"), 4000)
        text = self.run_from_command_line(package)["text"]
        self.assertTrue(text.startswith("安装失败"), text)
        self.assertIn("connected to 127.0.0.1:%d" % WSA_PORT, text)
        self.assertIn("Failure [INSTALL_FAILED_VERSION_DOWNGRADE]", text)
        self.assertIn("verdict=Failure [INSTALL_FAILED_VERSION_DOWNGRADE]", simulator.log())


if __name__ == "__main__":
    harness.main()
