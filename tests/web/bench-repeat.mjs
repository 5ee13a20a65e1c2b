// Times a repeat visit of the page on a phone's network (tools/web/bench.sh
// runs it, with COMETFALL_WEB_URL and CHROMIUM as for test.mjs): one first
// visit leaves the service worker with the build's files, then each of 5
// loads, in Chromium's Pixel 5 emulation held sideways with 150 ms round
// trips, 1.6 Mbit/s down, 750 kbit/s up, the CPU slowed 4 times and the HTTP
// cache off, waits for the first frame that shows something; between them,
// 5 loads the same way but past the worker, from the network as on a first
// visit: the reference. Prints one JSON line: the medians and ranges, and how
// many loads the worker served.
import puppeteer, { KnownDevices } from "puppeteer-core";

const base = process.env.COMETFALL_WEB_URL;
const chromium = process.env.CHROMIUM || "/usr/bin/chromium";
const loads = 5;
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// Runs in the page before its own scripts: the page's clock at the first
// animation frame whose canvas shows something.
function watchFirstFrame() {
    window.firstFrameAt = null;
    const copy = document.createElement("canvas");
    copy.width = 800;
    copy.height = 1;
    const context = copy.getContext("2d", { willReadFrequently: true });
    const frame = () => {
        const game = document.getElementById("canvas");
        if (game) {
            context.drawImage(game, 0, 300, 800, 1, 0, 0, 800, 1);
            const lit = context.getImageData(0, 0, 800, 1).data.some((value, i) => i % 4 !== 3 && value !== 0);
            if (lit) {
                window.firstFrameAt = performance.now();
                return;
            }
        }
        requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
}

async function phonePage(browser, bypassWorker) {
    const page = await browser.newPage();
    await page.setBypassServiceWorker(bypassWorker);
    await page.emulate(KnownDevices["Pixel 5 landscape"]);
    await page.emulateNetworkConditions({ download: 1.6e6 / 8, upload: 750e3 / 8, latency: 150 });
    await page.emulateCPUThrottling(4);
    await page.setCacheEnabled(false);
    await page.evaluateOnNewDocument(watchFirstFrame);
    return page;
}

async function main() {
    const browser = await puppeteer.launch({
        executablePath: chromium,
        headless: true,
        args: ["--no-sandbox", "--disable-background-networking", "--disable-component-update",
            "--disable-sync", "--no-first-run", "--enable-unsafe-swiftshader"],
    });
    const first = await browser.newPage();
    await first.goto(base);
    await first.waitForFunction(async () => {
        const registration = await navigator.serviceWorker.getRegistration();
        return registration && registration.active && registration.active.state === "activated";
    }, { timeout: 120000, polling: 100 });
    await first.close();
    const times = { repeat: [], network: [] };
    let served = 0;
    for (let i = 0; i < loads; i++) {
        for (const kind of ["repeat", "network"]) {
            const page = await phonePage(browser, kind === "network");
            await page.goto(base);
            await page.waitForFunction(() => window.firstFrameAt !== null, { timeout: 120000 });
            times[kind].push(await page.evaluate(() => window.firstFrameAt));
            if (kind === "repeat" && await page.evaluate(() => navigator.serviceWorker.controller !== null)) served++;
            await page.close();
        }
    }
    await browser.close();
    const figure = (values) => ({
        median: Math.round(median(values)),
        range: [Math.min(...values), Math.max(...values)].map(Math.round),
    });
    console.log(JSON.stringify({
        repeatVisitFirstFrameMs: figure(times.repeat),
        servedByWorker: `${served}/${loads}`,
        fromTheNetworkFirstFrameMs: figure(times.network),
    }));
}

main().catch((error) => {
    console.error(`bench: ${error}`);
    process.exit(1);
});
