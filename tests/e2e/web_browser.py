#!/usr/bin/env python3
"""The station's web page in a real browser (headless chromium through chromedriver).

Usage: web_browser.py URL OUTDIR

Loads the plant page before the first cycle, waits for the cycle's live update, checks that
every tile shows the power the API gives, that an inverter's day curve is drawn, and saves
screenshots at desktop and phone sizes. Writes OUTDIR/tiles.json (the tiles' powers by ID).
Exit 0 passed, 1 failed, 77 no browser on this machine.
"""
import json
import os
import shutil
import sys
import time

CHROMIUM = '/usr/bin/chromium'
DRIVER = '/usr/bin/chromedriver'


def fail(text):
    print('FAIL: ' + text, file=sys.stderr)
    sys.exit(1)


def wait_for(what, check, seconds):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        value = check()
        if value:
            return value
        time.sleep(0.1)
    fail('timed out waiting for ' + what)


def main():
    url, outdir = sys.argv[1], sys.argv[2]
    if not (os.access(CHROMIUM, os.X_OK) and os.access(DRIVER, os.X_OK)):
        print('no chromium or chromedriver: browser test skipped')
        sys.exit(77)
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service

    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for arg in ('--headless=new', '--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage',
                '--no-first-run', '--user-data-dir=' + os.path.join(outdir, 'profile')):
        options.add_argument(arg)
    driver = webdriver.Chrome(service=Service(DRIVER), options=options)
    try:
        driver.set_window_size(1280, 900)
        driver.get(url)
        js = driver.execute_script
        wait_for('the tiles', lambda: js("return document.querySelectorAll('.tile').length") > 0, 20)
        loaded_before = js("return fetch('/api/plant').then(r => r.json()).then(p => p.last_cycle)")
        if loaded_before:
            fail('the page loaded after the first cycle: no live update to watch')
        wait_for('the cycle update', lambda: js('return document.body.dataset.cycle'), 60)
        expected = js("return fetch('/api/inverters').then(r => r.json())")
        # The tiles followed the cycle without a reload.
        def tiles_match():
            shown = js("return [...document.querySelectorAll('.tile')].map("
                       "e => [e.dataset.id, +e.dataset.power])")
            return dict(shown) if dict(shown) == {x['id']: x['power_w'] for x in expected} else None
        tiles = wait_for('tiles showing the powers of the API', tiles_match, 5)
        if not any(p > 0 for p in tiles.values()):
            fail('no tile shows power: %s' % tiles)
        # The health the station judged: a mark on each tile not in line with its peers.
        def health_marked():
            health = js("return fetch('/api/health').then(r => r.json())")
            if not health['judged']:
                return None
            to_check = sorted(x['id'] for x in health['inverters'] if x['class'] != 'ok')
            marked = sorted(js("return [...document.querySelectorAll('.tile')]"
                               ".filter(e => e.querySelector('.mark')).map(e => e.dataset.id)"))
            title = js("return document.getElementById('health-title').textContent")
            return marked == to_check and title == health['title']
        wait_for('the health marks of the API', health_marked, 20)
        with open(os.path.join(outdir, 'tiles.json'), 'w') as f:
            json.dump(tiles, f)
        driver.save_screenshot(os.path.join(outdir, 'plant-desktop.png'))

        first = sorted(tiles)[0]
        driver.get(url + '#/inverter/' + first)
        wait_for('the day curve', lambda: js(
            "const c = window.Chart && Chart.getChart('day-chart');"
            "return c && c.data.datasets[0].data.some(v => v > 0)"), 20)
        driver.save_screenshot(os.path.join(outdir, 'inverter-desktop.png'))
        driver.get(url + '#/energy')
        wait_for('the energy list', lambda: js(
            "return document.querySelectorAll('#energy-table tr').length") >= len(tiles) + 2, 20)
        driver.save_screenshot(os.path.join(outdir, 'energy-desktop.png'))

        driver.set_window_size(390, 844)
        driver.get(url + '#/')
        wait_for('the tiles on a phone', lambda: js("return document.querySelectorAll('.tile').length")
                 == len(tiles), 20)
        js("document.getElementById('lang').value = '2';"
           "document.getElementById('lang').dispatchEvent(new Event('change'))")
        wait_for('the page in Chinese', lambda: js(
            "return document.getElementById('home').textContent") == '电站', 10)
        if js('return document.documentElement.scrollWidth > window.innerWidth + 1'):
            fail('the plant page is wider than a phone')
        driver.save_screenshot(os.path.join(outdir, 'plant-phone.png'))
        driver.get(url + '#/inverter/' + first)
        wait_for('the day curve on a phone', lambda: js(
            "const c = window.Chart && Chart.getChart('day-chart');"
            "return c && c.data.datasets[0].data.length > 0"), 20)
        driver.save_screenshot(os.path.join(outdir, 'inverter-phone.png'))
    finally:
        driver.quit()
        shutil.rmtree(os.path.join(outdir, 'profile'), ignore_errors=True)
    print('browser test passed')


if __name__ == '__main__':
    main()
