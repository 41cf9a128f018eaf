"""PixiJS, a real client of the atlas: it loads sheet.json (and its related pages) in headless
Chromium from a server on localhost and draws every frame; each drawing must equal the frame PNG
tindrel-split writes, pixel for pixel.

Usage: pixi_sheet_test.py TINDREL_SPLIT PIXI_MIN_JS (skips, exit 77, when either or chromium is
missing). The frames are opaque or fully transparent, so PixiJS's premultiplied textures give
every byte back. --disable-gpu leaves WebGL to SwiftShader, which Chromium now starts only with
--enable-unsafe-swiftshader; nothing is fetched but from the server on 127.0.0.1 (TINDREL_BROWSER_LOG=1
shows the browser's and the server's logs)."""

import http.server
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "python", "tests"))
from gifmaker import gif  # noqa: E402
from pngread import read_png  # noqa: E402

SKIP = 77


def square_gif():
    """Eight 6x5 frames: a 2x2 square moving over transparency (index 0), so trimming cuts."""
    frames = []
    for f in range(8):
        pixels = [0] * 30
        for y in range(2):
            for x in range(2):
                pixels[(y + f % 3) * 6 + x + f % 5] = 1 + f % 3
        frames.append(pixels)
    data = bytearray(gif(6, 5, frames, delay=4))
    # Index 0 transparent and restored to background after each frame.
    at = 0
    while (at := data.find(b"\x21\xf9\x04\x04", at)) >= 0:
        data[at + 3] = 0x09
        at += 4
    return bytes(data)


class Results(http.server.SimpleHTTPRequestHandler):
    received = []
    arrived = threading.Event()

    def do_POST(self):
        body = self.rfile.read(int(self.headers["Content-Length"]))
        Results.received.append(json.loads(body))
        self.send_response(204)
        self.end_headers()
        Results.arrived.set()

    def log_message(self, *args):
        if os.environ.get("TINDREL_BROWSER_LOG"):
            super().log_message(*args)


def draw_in_chromium(root, atlas):
    handler = lambda *a, **k: Results(*a, directory=root, **k)  # noqa: E731
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    profile = tempfile.mkdtemp(prefix="tindrel-chromium-")
    url = f"http://127.0.0.1:{server.server_address[1]}/sheet.html?atlas={atlas}"
    args = ["chromium", "--headless", "--disable-gpu", "--no-first-run",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            f"--user-data-dir={profile}", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
            "--enable-logging=stderr", url]
    if os.geteuid() == 0:
        args.insert(1, "--no-sandbox")
    Results.received.clear()
    Results.arrived.clear()
    shown = None if os.environ.get("TINDREL_BROWSER_LOG") else subprocess.DEVNULL
    browser = subprocess.Popen(args, stdout=shown, stderr=shown, start_new_session=True)
    try:
        # The page posts once, when every frame is drawn (or it failed): then the browser goes.
        Results.arrived.wait(timeout=120)
    finally:
        os.killpg(browser.pid, signal.SIGTERM)
        browser.wait()
        server.shutdown()
        shutil.rmtree(profile, ignore_errors=True)
    if not Results.received:
        raise AssertionError("the page reported nothing")
    result = Results.received[-1]
    if "error" in result:
        raise AssertionError("PixiJS: " + result["error"])
    assert result["renderer"] == 1, "PixiJS drew without WebGL"  # RENDERER_TYPE.WEBGL
    return result["frames"]


def main():
    split_exe, pixi = sys.argv[1], sys.argv[2]
    if not (shutil.which("chromium") and os.path.exists(pixi)):
        print("chromium or pixi.js missing: skipped")
        return SKIP
    # (name, options, pages, some frames trimmed)
    cases = [("plain", [], 1, False),
             ("padded_trimmed", ["--sheet-padding", "2", "--sheet-trim"], 1, True),
             ("pages", ["--sheet-max", "16", "--sheet-columns", "2", "--sheet-padding", "1"], 2,
              False)]
    failures = 0
    with tempfile.TemporaryDirectory(prefix="tindrel-pixi-") as root:
        shutil.copy(pixi, os.path.join(root, "pixi.min.js"))
        shutil.copy(os.path.join(HERE, "sheet.html"), root)
        with open(os.path.join(root, "s.gif"), "wb") as out:
            out.write(square_gif())
        for name, options, pages, trimmed in cases:
            subprocess.run([split_exe, "-q", "--sheet", *options, "-o", name, "s.gif"], cwd=root,
                           check=True, stdout=subprocess.DEVNULL)
            folder = os.path.join(root, name, "Split-s.gif")
            atlases = sorted(f for f in os.listdir(folder) if f.startswith("sheet"))
            atlases = [f for f in atlases if f.endswith(".json")]
            assert len(atlases) == pages, (name, atlases)
            entries = {}
            for atlas in atlases:
                entries.update(json.load(open(os.path.join(folder, atlas)))["frames"])
            assert any(e["trimmed"] for e in entries.values()) == trimmed, name
            drawn = draw_in_chromium(root, f"{name}/Split-s.gif/{atlases[0]}")
            record = json.load(open(os.path.join(folder, "frames.json")))
            names = [frame["file"] for frame in record["frames"]]
            if sorted(drawn) != sorted(names):
                print(f"{name}: PixiJS drew {sorted(drawn)}, the split wrote {names}")
                failures += 1
                continue
            wrong_frames = 0
            for frame in names:
                want = read_png(os.path.join(folder, frame))
                got = np.array(drawn[frame], np.uint8).reshape(want.shape)
                if not np.array_equal(got, want):
                    wrong = np.argwhere((got != want).any(axis=2))
                    print(f"{name}/{frame}: {len(wrong)} pixels differ, first at {wrong[0]}: "
                          f"{got[tuple(wrong[0])]} drawn, {want[tuple(wrong[0])]} in the PNG")
                    wrong_frames += 1
            failures += wrong_frames
            if not wrong_frames:
                print(f"{name}: {len(names)} frames on {pages} page(s) drawn by PixiJS equal "
                      "the frame PNGs")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
