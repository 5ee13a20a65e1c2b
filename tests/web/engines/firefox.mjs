// Debian's Firefox ESR through puppeteer-core over WebDriver BiDi, in a
// window on the test's X display (tools/web/test.sh starts it under Xvfb):
// headless, it has no WebGL here. BiDi has no screencast.
import puppeteer from "puppeteer-core";
import { hideBehindTab } from "./shared.mjs";

export const name = "firefox";

// Phones as emulate() says.
export const lacks = {
    devtools: "the offline cases use Chromium's DevTools protocol (the manifest as the browser reads it, " +
        "the network cut, a page past its service worker), and this profile has service workers off",
    gestures: "WebDriver BiDi's touch actions reach the page as touch events, not the browser's own gestures " +
        "(a drag beside the game scrolls nothing), so a page that stays put proves nothing",
    "device fullscreen": "fullscreen fills Firefox's window on the X display, not the emulated phone's or " +
        "tablet's screen",
};

export function launch({ webgl = true } = {}) {
    return puppeteer.launch({
        browser: "firefox",
        executablePath: process.env.FIREFOX || "/usr/bin/firefox-esr",
        headless: false,
        extraPrefsFirefox: {
            // Mesa's software rasteriser, as on a machine with no GPU
            "webgl.force-enabled": webgl,
            "webgl.disabled": !webgl,
            // Touch events, as on a touch screen: without them the touch
            // actions of WebDriver BiDi have nothing to send
            "dom.w3c_touch_events.enabled": 1,
            // No service workers: WebDriver BiDi cannot send a page past
            // one, and a case that needs a first visit must get the files
            // from the network. Every page here plays as where service
            // workers are unavailable.
            "dom.serviceWorkers.enabled": false,
        },
    });
}

export const hide = hideBehindTab;

// Service workers are off in this profile (launch): every visit is a first one.
export const bypassServiceWorker = async () => {};

// A phone or a tablet of puppeteer's list as far as WebDriver BiDi goes: its
// screen and pixel ratio; its touch screen told to the page through
// navigator.maxTouchPoints (Firefox sends touch events anyway, see launch).
// Not its user agent, nor a mobile viewport's zoom.
export async function emulate(page, device) {
    const { width, height, deviceScaleFactor } = device.viewport;
    await page.setViewport({ width, height, deviceScaleFactor });
    await page.evaluateOnNewDocument((points) =>
        Object.defineProperty(Navigator.prototype, "maxTouchPoints", { get: () => points }), 5);
}

// A finger (or two) on the page's screen: down, moved and lifted by
// WebDriver BiDi's touch actions, which Firefox sends as a touch screen's
// events. A finger stays on the screen, as on glass: BiDi refuses a move
// past the viewport's edge, and it stops at the edge. (puppeteer's own
// Touchscreen gives each touch an altitude angle, which Firefox refuses; its
// browsing context is puppeteer's, not public.)
export function touchScreen(page) {
    const context = page.mainFrame().browsingContext;
    const down = new Map();
    const act = (id, actions) => context.performActions([
        { type: "pointer", id: `finger ${id}`, parameters: { pointerType: "touch" }, actions }]);
    const moveTo = (id) => {
        const { width, height } = page.viewport();
        const [x, y] = down.get(id);
        const on = (v, top) => Math.min(Math.max(Math.round(v), 0), top - 1);
        return { type: "pointerMove", x: on(x, width), y: on(y, height) };
    };
    return {
        async start(id, x, y) {
            down.set(id, [x, y]);
            await act(id, [moveTo(id), { type: "pointerDown", button: 0 }]);
        },
        // Moves finger `id` by (dx, dy) CSS pixels in `steps` equal steps.
        async move(id, dx, dy, steps = 8) {
            const [x0, y0] = down.get(id);
            for (let i = 1; i <= steps; i++) {
                down.set(id, [x0 + (dx * i) / steps, y0 + (dy * i) / steps]);
                await act(id, [moveTo(id)]);
            }
        },
        async end(id) {
            await act(id, [{ type: "pointerUp", button: 0 }]);
            down.delete(id);
        },
        async tap(x, y, id = 9) {
            await this.start(id, x, y);
            await this.end(id);
        },
    };
}
