#!/usr/bin/python3
"""Takes a picture of a page of sdl-sfml-bench (--html, --show-history) as
headless Chromium draws it, for the docs: the top of the page at the window's
size, or with --whole the whole page, as tall as it is.

    scripts/screenshot.py PAGE.html OUT.png [--width PIXELS] [--height PIXELS] [--whole]

Chromium and ChromeDriver are found on the PATH (Debian's chromium and
chromium-driver), or where CHROMIUM and CHROMEDRIVER say. The page must load
without a console error: a picture of a broken page is not written.
"""

import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import results  # noqa: E402

PROGRAM = "screenshot.py"


def browser_paths():
    chromium = os.environ.get("CHROMIUM") or shutil.which("chromium")
    driver = os.environ.get("CHROMEDRIVER") or shutil.which("chromedriver")
    if not chromium or not driver:
        results.fail(PROGRAM, "Chromium and ChromeDriver are needed: apt install chromium chromium-driver, "
                              "or set CHROMIUM and CHROMEDRIVER")
    return chromium, driver


def open_browser(webdriver, service_class, chromium, driver, profile, width, height):
    options = webdriver.ChromeOptions()
    options.binary_location = chromium
    arguments = ["--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--disable-default-apps", "--hide-scrollbars", f"--window-size={width},{height}",
                 f"--user-data-dir={profile}"]
    # Chromium refuses to start as root with its sandbox on.
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        arguments.append("--no-sandbox")
    for argument in arguments:
        options.add_argument(argument)
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    return webdriver.Chrome(service=service_class(driver), options=options)


def main():
    parser = results.OneLineParser(prog=PROGRAM, description=__doc__.splitlines()[0])
    parser.add_argument("page", help="the page to draw: an HTML file the program wrote")
    parser.add_argument("output", help="the picture to write: a .png file")
    parser.add_argument("--width", type=int, default=1300, help="the window's width in pixels (default 1300)")
    parser.add_argument("--height", type=int, default=1000, help="the window's height in pixels (default 1000)")
    parser.add_argument("--whole", action="store_true", help="the whole page, not only its top")
    arguments = parser.parse_args()
    if not os.path.isfile(arguments.page):
        results.fail(PROGRAM, f"cannot read {arguments.page}")
    if os.path.splitext(arguments.output)[1].lower() != ".png":
        results.fail(PROGRAM, f"{arguments.output}: the picture must be a .png file")
    if not 200 <= arguments.width <= 8000 or not 200 <= arguments.height <= 8000:
        results.fail(PROGRAM, "--width and --height must be from 200 to 8000 pixels")
    results.require(PROGRAM, "selenium")
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service

    chromium, driver = browser_paths()
    with tempfile.TemporaryDirectory(prefix="bench-screenshot-") as profile:
        browser = open_browser(webdriver, Service, chromium, driver, profile, arguments.width, arguments.height)
        try:
            browser.get("file://" + os.path.abspath(arguments.page))
            errors = [entry["message"] for entry in browser.get_log("browser") if entry["level"] == "SEVERE"]
            if errors:
                results.fail(PROGRAM, f"{arguments.page} did not load cleanly: {errors[0]}")
            # The page's own area at the size asked for, whatever room the
            # browser's frame takes, at one device pixel per CSS pixel; for
            # the whole page, as tall as it is laid out at that width.
            def show(height):
                browser.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                        {"width": arguments.width, "height": height, "deviceScaleFactor": 1,
                                         "mobile": False})
            show(arguments.height)
            if arguments.whole:
                show(min(browser.execute_script("return document.documentElement.scrollHeight"), 30000))
            # Written beside the output and moved over it, so that a picture
            # is never left half-written.
            partial = arguments.output + ".partial.png"
            if not browser.save_screenshot(partial):
                results.fail(PROGRAM, f"cannot write {arguments.output}")
            os.replace(partial, arguments.output)
        finally:
            browser.quit()
    return 0


if __name__ == "__main__":
    sys.exit(main())
