"""Headless Chromium driven over the DevTools protocol, and a static web
server on 127.0.0.1, for the browser tests and the browser benchmark.

Everything started here is stopped by close(): the server thread, the
browser and its scratch profile. Every wait is bounded and says what it was
waiting for when it gives up.
"""

import base64
import ctypes
import http.server
import json
import os
import shutil
import signal
import subprocess
import tempfile
import threading
import time
import urllib.request

import websocket

CHROMIUM_FLAGS = [
    "--headless",
    "--no-sandbox",
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--disable-extensions",
    "--disable-background-timer-throttling",
    "--disable-renderer-backgrounding",
    "--disable-backgrounding-occluded-windows",
    "--window-size=1000,900",
    "--remote-debugging-port=0",
]


def _die_with_parent():
    """Ends the browser with the process that started it, even one killed
    outright (a timeout's last resort)."""
    pr_set_pdeathsig = 1
    ctypes.CDLL("libc.so.6", use_errno=True).prctl(pr_set_pdeathsig, signal.SIGKILL)


class Timeout(Exception):
    """A bounded wait ran out; the message says for what."""


class SiteServer:
    """Serves a folder on 127.0.0.1 at a free port, in a thread of its own."""

    def __init__(self, folder):
        folder = os.path.abspath(folder)

        class Handler(http.server.SimpleHTTPRequestHandler):
            extensions_map = {".wasm": "application/wasm", ".js": "text/javascript",
                              ".data": "application/octet-stream", ".html": "text/html",
                              ".css": "text/css", ".txt": "text/plain"}

            def __init__(self, *args, **kwargs):
                super().__init__(*args, directory=folder, **kwargs)

            def log_message(self, *args):
                pass

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.port = self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def url(self, path=""):
        return "http://127.0.0.1:%d/%s" % (self.port, path)

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class Browser:
    """One headless Chromium with one page, and the protocol calls on it."""

    def __init__(self, downloads=None, start_timeout=60):
        self.profile = tempfile.mkdtemp(prefix="quellor-chromium-")
        with open(os.path.join(self.profile, "stderr"), "w") as stderr:
            self.proc = subprocess.Popen(
                ["chromium"] + CHROMIUM_FLAGS + ["--user-data-dir=" + self.profile,
                                                 "about:blank"],
                stdout=subprocess.DEVNULL, stderr=stderr, start_new_session=True,
                preexec_fn=_die_with_parent)
        self.socket = None
        self.next_id = 0
        self.events = []
        try:
            port = self._wait_for_port(start_timeout)
            self.socket = websocket.create_connection(self._page_socket(port), timeout=30,
                                                      suppress_origin=True)
            self.call("Page.enable")
            if downloads is not None:
                self.call("Browser.setDownloadBehavior", behavior="allow",
                          downloadPath=os.path.abspath(downloads), eventsEnabled=True)
        except BaseException:
            self.close()
            raise

    def _wait_for_port(self, limit):
        active = os.path.join(self.profile, "DevToolsActivePort")
        deadline = time.monotonic() + limit
        while time.monotonic() < deadline:
            if self.proc.poll() is not None:
                raise RuntimeError("chromium ended at start (status %d): %s" %
                                   (self.proc.returncode, self.stderr_tail()))
            try:
                with open(active) as f:
                    port = f.readline().strip()
                if port:
                    return int(port)
            except OSError:
                pass
            time.sleep(0.1)
        raise Timeout("chromium did not open its DevTools port within %d s" % limit)

    def _page_socket(self, port):
        with urllib.request.urlopen("http://127.0.0.1:%d/json/list" % port, timeout=30) as r:
            targets = json.load(r)
        for target in targets:
            if target.get("type") == "page":
                return target["webSocketDebuggerUrl"]
        raise RuntimeError("chromium has no page to drive")

    def stderr_tail(self):
        try:
            with open(os.path.join(self.profile, "stderr")) as f:
                return f.read()[-2000:]
        except OSError:
            return ""

    def call(self, method, **params):
        """Sends one command and returns its result; download events met on the way
        are kept for wait_for_event."""
        self.next_id += 1
        ident = self.next_id
        self.socket.send(json.dumps({"id": ident, "method": method, "params": params}))
        while True:
            message = json.loads(self.socket.recv())
            if message.get("id") == ident:
                if "error" in message:
                    raise RuntimeError("%s failed: %s" % (method, message["error"]))
                return message.get("result", {})
            if message.get("method", "").startswith(("Browser.download", "Page.download")):
                self.events.append(message)

    def evaluate(self, expression, await_promise=False):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True,
                           awaitPromise=await_promise)
        if "exceptionDetails" in result:
            raise RuntimeError("page script failed: %s\n%s" %
                               (expression[:200], json.dumps(result["exceptionDetails"])[:2000]))
        return result["result"].get("value")

    def navigate(self, url):
        self.call("Page.navigate", url=url)

    def wait_until(self, expression, what, limit):
        """Polls a page expression until it is truthy; returns its value."""
        deadline = time.monotonic() + limit
        while True:
            value = self.evaluate(expression)
            if value:
                return value
            if time.monotonic() > deadline:
                raise Timeout("waited %d s in vain for %s" % (limit, what))
            time.sleep(0.05)

    def wait_for_event(self, method, what, limit):
        deadline = time.monotonic() + limit
        while True:
            for event in self.events:
                if event["method"] == method:
                    self.events.remove(event)
                    return event["params"]
            if time.monotonic() > deadline:
                raise Timeout("waited %d s in vain for %s" % (limit, what))
            # Any round trip collects the events that came meanwhile.
            self.evaluate("0")
            time.sleep(0.05)

    def key(self, name, down):
        """Presses or releases one key, as a real keyboard sends it."""
        code, key, key_code, location = KEYS[name]
        params = {"type": "rawKeyDown" if down else "keyUp", "code": code, "key": key,
                  "windowsVirtualKeyCode": key_code, "nativeVirtualKeyCode": key_code,
                  "location": location}
        self.call("Input.dispatchKeyEvent", **params)

    def press(self, name, hold=0.3, gap=0.15):
        """Holds a key long enough for several of the game's 40 ms steps."""
        self.key(name, True)
        time.sleep(hold)
        self.key(name, False)
        time.sleep(gap)

    def canvas_png(self):
        data = self.evaluate("document.getElementById('screen').toDataURL('image/png')")
        return base64.b64decode(data.split(",", 1)[1])

    def close(self):
        if self.socket is not None:
            try:
                self.socket.close()
            except Exception:
                pass
        # The browser's helpers are in its process group, which it leads.
        if self.proc.poll() is None:
            os.killpg(self.proc.pid, signal.SIGTERM)
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                os.killpg(self.proc.pid, signal.SIGKILL)
                self.proc.wait()
        shutil.rmtree(self.profile, ignore_errors=True)


# name: (code, key, Windows key code, location: 1 left, 2 right)
KEYS = {
    "Enter": ("Enter", "Enter", 13, 0),
    "Escape": ("Escape", "Escape", 27, 0),
    "F1": ("F1", "F1", 112, 0),
    "F3": ("F3", "F3", 114, 0),
    "F4": ("F4", "F4", 115, 0),
    "F5": ("F5", "F5", 116, 0),
    "ControlLeft": ("ControlLeft", "Control", 17, 1),
    "ControlRight": ("ControlRight", "Control", 17, 2),
    "ArrowDown": ("ArrowDown", "ArrowDown", 40, 0),
    "ArrowUp": ("ArrowUp", "ArrowUp", 38, 0),
    "KeyS": ("KeyS", "s", 83, 0),
    "KeyN": ("KeyN", "n", 78, 0),
    "KeyO": ("KeyO", "o", 79, 0),
}
