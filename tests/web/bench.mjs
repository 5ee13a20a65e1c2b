// Times the page in headless Chromium (tools/web/bench.sh runs it, with the
// same variables as test.mjs): load to the first trace line and to the first
// frame shown, the ticks queued before that frame; then, in the first load,
// ticks and frames drawn in each second of 10 s of play, and the ticks in
// each of the 3 s after a hidden page is shown again, three times. Medians
// (and the range) of each; it judges nothing. Prints one JSON line.
// COMETFALL_BENCH_DEVICE names a device of puppeteer's list (such as "Pixel 5
// landscape") whose screen, touch and user agent the page gets instead of a
// 1000 x 900 desktop window; its speed and network stay this machine's unless
// COMETFALL_BENCH_NETWORK=mobile gives it a phone's: 150 ms round trip,
// 1.6 Mbit/s down, 750 kbit/s up, the CPU slowed 4 times (then the play
// figures are left out, and the loads' bytes are counted as the browser
// received them and as they are unpacked).
// COMETFALL_BENCH_VISIT=repeat times repeat visits instead of first ones: a
// first visit leaves the service worker with the build's files, and each load
// after it is served by the worker (it counts how many were).
import puppeteer, { KnownDevices } from "puppeteer-core";

const base = process.env.COMETFALL_WEB_URL;
const chromium = process.env.CHROMIUM || "/usr/bin/chromium";
const loads = Number(process.env.COMETFALL_BENCH_LOADS || 5);
const device = process.env.COMETFALL_BENCH_DEVICE;
const mobile = process.env.COMETFALL_BENCH_NETWORK === "mobile";
const repeat = process.env.COMETFALL_BENCH_VISIT === "repeat";
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// Runs in the page before its own scripts: counts the trace's position lines
// as the game writes them, and watches every animation frame for the first
// one that shows something; and counts the frames the game draws.
function watch() {
    const position = /^-?\d+:-?\d+$/;
    window.bench = { ticks: 0, firstTraceAt: null, firstFrameAt: null, ticksBeforeFrame: null, frames: 0 };
    const log = console.log.bind(console);
    console.log = (text, ...rest) => {
        if (position.test(String(text))) {
            if (window.bench.firstTraceAt === null) window.bench.firstTraceAt = performance.now();
            window.bench.ticks++;
        }
        log(text, ...rest);
    };
    // The game clears the back buffer once per frame it draws, first thing.
    const clear = WebGLRenderingContext.prototype.clear;
    WebGLRenderingContext.prototype.clear = function (...args) {
        window.bench.frames++;
        return clear.apply(this, args);
    };
    // The canvas holds a drawing until the browser shows it (and drops it),
    // after the animation frame's callbacks. A game that draws from its own
    // animation frame callback is read right after that callback; one that
    // draws from other tasks (an earlier build's), in every animation frame.
    const copy = document.createElement("canvas");
    copy.width = 800;
    copy.height = 1;
    const context = copy.getContext("2d", { willReadFrequently: true });
    const look = () => {
        const game = document.getElementById("canvas");
        if (!game || window.bench.firstFrameAt !== null) return;
        context.drawImage(game, 0, 300, 800, 1, 0, 0, 800, 1);
        const data = context.getImageData(0, 0, 800, 1).data;
        if (data.some((value, i) => i % 4 !== 3 && value !== 0)) {
            window.bench.firstFrameAt = performance.now();
            window.bench.ticksBeforeFrame = window.bench.ticks;
        }
    };
    const request = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = (callback) => request((time) => {
        const drawn = window.bench.frames;
        callback(time);
        if (window.bench.frames !== drawn) look();
    });
    const everyFrame = () => {
        look();
        if (window.bench.firstFrameAt === null) request(everyFrame);
    };
    request(everyFrame);
}

async function main() {
    const browser = await puppeteer.launch({
        executablePath: chromium,
        headless: true,
        args: ["--no-sandbox", "--disable-background-networking", "--disable-component-update",
            "--disable-sync", "--no-first-run", "--enable-unsafe-swiftshader"],
    });
    if (repeat) {
        const first = await browser.newPage();
        await first.goto(base);
        await first.waitForFunction(async () => {
            const registration = await navigator.serviceWorker.getRegistration();
            return registration && registration.active && registration.active.state === "activated";
        }, { timeout: 120000, polling: 100 });
        await first.close();
    }
    const runs = [];
    for (let i = 0; i < loads; i++) {
        const page = await browser.newPage();
        if (device) await page.emulate(KnownDevices[device]);
        else await page.setViewport({ width: 1000, height: 900 });
        await page.setCacheEnabled(false);
        // Each load a first visit, the files from the server and never from
        // the service worker that the first load registers; or each a repeat
        // visit, the files from that worker.
        await page.setBypassServiceWorker(!repeat);
        await page.evaluateOnNewDocument(watch);
        const bytes = { received: 0, unpacked: 0 };
        if (mobile) {
            const session = await page.createCDPSession();
            await session.send("Network.enable");
            await session.send("Network.emulateNetworkConditions", {
                offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 750e3 / 8,
            });
            await session.send("Emulation.setCPUThrottlingRate", { rate: 4 });
            session.on("Network.loadingFinished", (event) => { bytes.received += event.encodedDataLength; });
            session.on("Network.dataReceived", (event) => { bytes.unpacked += event.dataLength; });
        }
        await page.goto(base);
        await page.waitForFunction(() => window.bench.firstFrameAt !== null, { timeout: 60000, polling: 50 });
        const load = { ...(await page.evaluate(() => ({ ...window.bench }))), ...bytes };
        if (repeat) load.served = await page.evaluate(() => navigator.serviceWorker.controller !== null);
        let play = null;
        if (i === 0 && !mobile && !repeat) {
            // Play: the ship in motion, each second's ticks and frames.
            await sleep(2000);
            const origin = await page.$eval("#canvas", (c) => c.getBoundingClientRect().toJSON());
            let step = 0;
            const mover = setInterval(() => {
                step++;
                const [x, y] = [100 + ((step * 37) % 600), 300 + ((step * 23) % 250)];
                page.mouse.move(origin.x + (x * origin.width) / 800, origin.y + (y * origin.height) / 600)
                    .catch(() => {});
            }, 50);
            const seconds = [];
            let before = await page.evaluate(() => ({ ...window.bench, at: performance.now() }));
            for (let s = 0; s < 10; s++) {
                await sleep(1000);
                const after = await page.evaluate(() => ({ ...window.bench, at: performance.now() }));
                const span = (after.at - before.at) / 1000;
                seconds.push({ ticks: (after.ticks - before.ticks) / span, frames: (after.frames - before.frames) / span });
                before = after;
            }
            clearInterval(mover);
            // Hidden for 3 s, then shown: the ticks of each of the next 3 s.
            const resumed = [];
            for (let r = 0; r < 3; r++) {
                const other = await browser.newPage();
                await other.bringToFront();
                await sleep(3000);
                await page.bringToFront();
                await page.waitForFunction(() => document.visibilityState === "visible");
                let last = await page.evaluate(() => window.bench.ticks);
                for (let s = 0; s < 3; s++) {
                    await sleep(1000);
                    const now = await page.evaluate(() => window.bench.ticks);
                    resumed.push(now - last);
                    last = now;
                }
                await other.close();
            }
            play = { seconds, resumed };
        }
        runs.push({ ...load, play });
        await page.close();
    }
    await browser.close();
    const figure = (values, digits = 1) => ({
        median: Number(median(values).toFixed(digits)),
        range: [Math.min(...values), Math.max(...values)].map((v) => Number(v.toFixed(digits))),
    });
    const result = {
        ...(device ? { device } : {}),
        ...(mobile ? { network: "mobile" } : {}),
        loads,
        firstTraceMs: Math.round(median(runs.map((r) => r.firstTraceAt))),
        firstFrameMs: Math.round(median(runs.map((r) => r.firstFrameAt))),
        firstFramesMs: runs.map((r) => Math.round(r.firstFrameAt)),
        ticksBeforeFirstFrame: runs.map((r) => r.ticksBeforeFrame),
    };
    if (repeat) {
        result.visit = "repeat";
        result.servedByWorker = `${runs.filter((r) => r.served).length}/${loads}`;
    }
    if (mobile) {
        result.bytesReceived = median(runs.map((r) => r.received));
        result.bytesUnpacked = median(runs.map((r) => r.unpacked));
    } else if (!repeat) {
        const { seconds, resumed } = runs[0].play;
        result.ticksPerSecond = figure(seconds.map((s) => s.ticks));
        result.framesPerSecond = figure(seconds.map((s) => s.frames));
        result.ticksPerSecondAfterShown = figure(resumed, 0);
    }
    console.log(JSON.stringify(result));
}

main().catch((error) => {
    console.error(`bench: ${error}`);
    process.exit(1);
});
