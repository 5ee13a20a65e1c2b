// Debian's Chromium, headless, through puppeteer-core over the DevTools
// protocol: every case applies, touch is the browser's own touch input and
// the screen is recorded by its screencast.
import puppeteer from "puppeteer-core";
import { hideBehindTab } from "./shared.mjs";

export const name = "chromium";

// Nothing a case needs is missing here.
export const lacks = {};

// `webgl: false` starts it with WebGL turned off.
export function launch({ webgl = true } = {}) {
    return puppeteer.launch({
        executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
        headless: true,
        args: [
            "--no-sandbox", // as root, Chromium's sandbox cannot start
            "--disable-background-networking",
            "--disable-component-update",
            "--disable-sync",
            "--no-first-run",
            // WebGL through the software fallback, as on a machine with no GPU
            "--enable-unsafe-swiftshader",
            ...(webgl ? [] : ["--disable-webgl", "--disable-3d-apis"]),
        ],
    });
}

export const hide = hideBehindTab;

// A phone or a tablet of puppeteer's list: its screen, pixel ratio, user
// agent and touch screen; a device with no user agent of its own (a window
// of a touch screen) keeps the browser's.
export const emulate = (page, device) => (device.userAgent ? page.emulate(device) : page.setViewport(device.viewport));

// A first visit on `page`: its files from the network, past the service
// worker that earlier pages of the same profile left with them.
export const bypassServiceWorker = (page) => page.setBypassServiceWorker(true);

// Every frame the compositor makes while recording, as PNG files of the
// viewport at `scale` of its size. (The other engines have no screencast.)
export async function recordScreen(page, scale) {
    const client = await page.createCDPSession();
    const frames = [];
    client.on("Page.screencastFrame", (frame) => {
        frames.push(Buffer.from(frame.data, "base64"));
        client.send("Page.screencastFrameAck", { sessionId: frame.sessionId }).catch(() => {});
    });
    const viewport = page.viewport();
    await client.send("Page.startScreencast", {
        format: "png", everyNthFrame: 1,
        maxWidth: viewport.width * scale, maxHeight: viewport.height * scale,
    });
    return {
        frames,
        async stop() {
            await client.send("Page.stopScreencast");
            await client.detach();
            return frames;
        },
    };
}

// A finger (or two) on the page's screen: down, moved and lifted by the
// browser's own touch input, as a touch screen sends it. Each event names
// the one finger it is about, by its id.
export function touchScreen(page) {
    const clientPromise = page.createCDPSession();
    const down = new Map();
    const send = async (type, id) => {
        const client = await clientPromise;
        const [x, y] = down.get(id);
        await client.send("Input.dispatchTouchEvent", { type, touchPoints: [{ x, y, id }] });
    };
    return {
        async start(id, x, y) {
            down.set(id, [x, y]);
            await send("touchStart", id);
        },
        // Moves finger `id` by (dx, dy) CSS pixels in `steps` equal steps.
        async move(id, dx, dy, steps = 8) {
            const [x0, y0] = down.get(id);
            for (let i = 1; i <= steps; i++) {
                down.set(id, [x0 + (dx * i) / steps, y0 + (dy * i) / steps]);
                await send("touchMove", id);
            }
        },
        async end(id) {
            await send("touchEnd", id);
            down.delete(id);
        },
        async tap(x, y, id = 9) {
            await this.start(id, x, y);
            await this.end(id);
        },
    };
}
