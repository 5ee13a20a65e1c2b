// The browser build in a real Chromium, headless, one case at a time; each
// prints PASS or FAIL with what it saw, and the last line counts them.
// tools/web/test.sh builds the pages, serves build/web on 127.0.0.1 and runs
// this with:
//   COMETFALL_WEB_URL    the served folder's address, ending in "/"
//   COMETFALL_BOARDS     the Linux build's lines for the fixed boards
//   CHROMIUM             the browser (Debian's chromium)
import fs from "node:fs";
import puppeteer from "puppeteer-core";
import { decodePng } from "./png.mjs";

const base = process.env.COMETFALL_WEB_URL;
const chromium = process.env.CHROMIUM || "/usr/bin/chromium";
const linuxBoards = process.env.COMETFALL_BOARDS;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const position = /^(-?\d+):(-?\d+)$/;

let passed = 0;
let failed = 0;
function report(name, ok, detail) {
    console.log(`${ok ? "PASS" : "FAIL"} ${name}${detail ? ` (${detail})` : ""}`);
    if (ok) passed++;
    else failed++;
}

// Runs one case; an exception is its failure, and the next case still runs.
async function check(name, body) {
    try {
        const [ok, detail] = await body();
        report(name, ok, detail);
    } catch (error) {
        report(name, false, String(error && error.stack ? error.stack.split("\n")[0] : error));
    }
}

async function waitFor(condition, ms, what) {
    const end = Date.now() + ms;
    while (!condition()) {
        if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
        await sleep(20);
    }
}

function launch(extra = []) {
    return puppeteer.launch({
        executablePath: chromium,
        headless: true,
        args: [
            "--no-sandbox", // as root, Chromium's sandbox cannot start
            "--disable-background-networking",
            "--disable-component-update",
            "--disable-sync",
            "--no-first-run",
            // WebGL through the software fallback, as on a machine with no GPU
            "--enable-unsafe-swiftshader",
            ...extra,
        ],
    });
}

// Reads of the canvas from inside the page, for what is quick to see: the
// bullets, the comets. Such a read shows what the game drew last when it drew
// since the browser last showed the canvas, and a blank buffer otherwise;
// blank reads are skipped (they return null), and what is on screen is judged
// by screenshots (grab) instead. Each read also gives the ticks so far.
function installProbes() {
    const game = document.getElementById("canvas");
    const copy = document.createElement("canvas");
    copy.width = 800;
    copy.height = 600;
    const context = copy.getContext("2d", { willReadFrequently: true });
    window.probe = (kind) => {
        context.clearRect(0, 0, 800, 600);
        context.drawImage(game, 0, 0);
        const data = context.getImageData(0, 0, 800, 600).data;
        const at = (x, y) => (y * 800 + x) * 4;
        let blank = true;
        for (let i = 0; i < data.length && blank; i += 4 * 97) blank = !(data[i] | data[i + 1] | data[i + 2]);
        if (blank) return null;
        const ticks = window.traceTimes.length;
        if (kind === "white") {
            const found = [];
            for (let i = 0; i < data.length; i += 4) {
                if (data[i] === 255 && data[i + 1] === 255 && data[i + 2] === 255) {
                    found.push([(i / 4) % 800, Math.floor(i / 4 / 800)]);
                }
            }
            return { ticks, found };
        }
        // In each of the 20 comet columns, scanning down from the top edge to
        // y 450: the last row of the first run of at least 12 rows of rock
        // (the comets' and blocks' grey, not the sky's dark nor a star's few
        // pixels, nor the bullets' white), or null.
        const rock = (x, y) => {
            const i = at(x, y);
            const [r, g, b] = [data[i], data[i + 1], data[i + 2]];
            return r > 90 && g > 90 && b > 90 && !(r === 255 && g === 255 && b === 255);
        };
        const tops = [];
        for (let c = 0; c < 20; c++) {
            const x = 20 + 40 * c;
            let run = 0;
            let top = null;
            for (let y = 0; y < 450 && top === null; y++) {
                if ([-8, -4, 0, 4, 8].some((dx) => rock(x + dx, y))) run++;
                else if (run >= 12) top = y - 1;
                else run = 0;
            }
            tops.push(top);
        }
        return { ticks, tops };
    };
}

// The next read of `kind` that is not blank.
async function probe(page, kind) {
    for (;;) {
        const result = await page.evaluate((k) => window.probe(k), kind);
        if (result) return result;
        await sleep(5);
    }
}

// The canvas as the page composites it: a screenshot of its rectangle,
// decoded. (Reading a WebGL canvas from the page's own script shows what it
// holds at that moment, which may not be what is on screen.)
async function grab(page, origin) {
    const png = await page.screenshot({ clip: { x: origin.x, y: origin.y, width: 800, height: 600 } });
    return decodePng(Buffer.from(png));
}

const rgbAt = (image, x, y) => {
    const i = (y * image.width + x) * image.channels;
    return [image.data[i], image.data[i + 1], image.data[i + 2]];
};

// FNV-1a over the red, green and blue bytes, rows top down, and the number of
// pixels that are not black: as draw_boards.cpp writes them.
function checksum(image) {
    let hash = 0x811c9dc5;
    let lit = 0;
    for (let y = 0; y < 600; y++) {
        for (let x = 0; x < 800; x++) {
            const rgb = rgbAt(image, x, y);
            for (const value of rgb) hash = Math.imul(hash ^ value, 16777619) >>> 0;
            if (rgb[0] | rgb[1] | rgb[2]) lit++;
        }
    }
    return `${hash.toString(16).padStart(8, "0")} ${lit}`;
}

// Black all over (every 4th pixel each way): a cleared canvas, at (left,
// top) in the image, drawn at `scale`.
function isBlack(image, left = 0, top = 0, scale = 1) {
    for (let y = 0; y < 600 * scale - 1; y += 4) {
        for (let x = 0; x < 800 * scale - 1; x += 4) {
            const [r, g, b] = rgbAt(image, left + Math.floor(x), top + Math.floor(y));
            if (r | g | b) return false;
        }
    }
    return true;
}

// A page of the game, with its trace and its console errors collected.
async function openGame(browser, path = "site/index.html") {
    const page = await browser.newPage();
    await page.setViewport({ width: 1000, height: 900 });
    const session = { page, trace: [], errors: [] };
    page.on("console", (message) => {
        // A failed request is reported below, with its address.
        if (message.type() === "error" && !message.text().startsWith("Failed to load resource")) {
            session.errors.push(message.text());
        }
        else if (message.type() === "log") {
            for (const line of message.text().split("\n")) {
                session.trace.push({ at: Date.now(), line });
            }
        }
    });
    page.on("pageerror", (error) => session.errors.push(String(error)));
    page.on("requestfailed", (request) => session.errors.push(`failed: ${request.url()}`));
    // emscripten's own page for the boards has no icon; the game's page says so.
    page.on("response", (response) => {
        if (response.status() >= 400 && !response.url().endsWith("/favicon.ico")) {
            session.errors.push(`${response.status()}: ${response.url()}`);
        }
    });
    // The page's own clock at every position line, as the game writes it:
    // the console's messages may reach this process late from a hidden page.
    await page.evaluateOnNewDocument(() => {
        window.traceTimes = [];
        window.visibilityTimes = [];
        document.addEventListener("visibilitychange", () =>
            window.visibilityTimes.push([document.visibilityState, performance.now()]));
        const log = console.log.bind(console);
        console.log = (text, ...rest) => {
            if (/^-?\d+:-?\d+$/.test(String(text))) window.traceTimes.push(performance.now());
            log(text, ...rest);
        };
    });
    await page.goto(base + path);
    return session;
}

const positions = (session, from = 0, to = Infinity) =>
    session.trace.filter((entry) => entry.at >= from && entry.at < to && position.test(entry.line));

async function canvasOrigin(page) {
    return page.$eval("#canvas", (canvas) => {
        const box = canvas.getBoundingClientRect();
        return { x: box.left, y: box.top };
    });
}

// Moves the pointer to (x, y) in game pixels and waits for the trace to say so.
async function moveShip(session, origin, x, y) {
    await session.page.mouse.move(origin.x + x, origin.y + y);
    await waitFor(() => session.trace.some((entry) => entry.line === `${x}:${y}`), 3000, `${x}:${y}`);
}

// White pixels seen over `ms`, in as many reads as fit.
async function whiteDuring(page, origin, ms) {
    const seen = [];
    const end = Date.now() + ms;
    while (Date.now() < end) seen.push((await probe(page, "white")).found);
    return seen;
}

// The bullets of one sample in the column at x (within 4 px): how many
// separate discs, counted by gaps along y.
function discsAt(sample, x) {
    const ys = sample.filter(([px]) => Math.abs(px - x) <= 4).map(([, py]) => py);
    ys.sort((a, b) => a - b);
    let discs = 0;
    let last = -100;
    for (const y of ys) {
        if (y - last > 5) discs++;
        last = y;
    }
    return discs;
}
const mostDiscs = (samples, x) => Math.max(0, ...samples.map((s) => discsAt(s, x)));

async function playCases(browser) {
    const session = await openGame(browser);
    const { page } = session;

    await check("the page loads and plays, with no error in the console", async () => {
        await waitFor(() => positions(session).length > 0, 60000, "the first trace line");
        await page.waitForFunction(() => document.getElementById("cover").style.display === "none", {
            timeout: 10000,
        });
        await sleep(2000);
        const layout = await page.evaluate(() => {
            const canvas = document.getElementById("canvas");
            const box = canvas.getBoundingClientRect();
            const style = getComputedStyle(canvas);
            const menu = new MouseEvent("contextmenu", { bubbles: true, cancelable: true });
            canvas.dispatchEvent(menu);
            return {
                size: `${box.width}x${box.height} css, ${canvas.width}x${canvas.height} pixels`,
                rendering: style.imageRendering,
                cursor: style.cursor,
                menuSuppressed: menu.defaultPrevented,
                text: document.body.innerText,
            };
        });
        const problems = [...session.errors];
        if (layout.size !== "800x600 css, 800x600 pixels") problems.push(`canvas ${layout.size}`);
        if (layout.rendering !== "pixelated") problems.push(`image-rendering ${layout.rendering}`);
        if (layout.cursor !== "none") problems.push(`cursor ${layout.cursor}`);
        if (!layout.menuSuppressed) problems.push("right-click menu not suppressed");
        if (!/COMETFALL/.test(layout.text) || !/Right button/.test(layout.text)) {
            problems.push("no title or controls under the canvas");
        }
        return [problems.length === 0, problems.join("; ") || layout.size];
    });
    await page.evaluate(installProbes);
    const origin = await canvasOrigin(page);

    await check("60 ticks a second, within 2, over 10 s", async () => {
        const start = Date.now();
        await sleep(10000);
        const rate = positions(session, start, start + 10000).length / 10;
        return [Math.abs(rate - 60) <= 2, `${rate.toFixed(1)} ticks/s`];
    });

    await check("a real pointer motion moves the ship", async () => {
        await moveShip(session, origin, 300, 450);
        await moveShip(session, origin, 610, 222);
        return [true, "trace showed 300:450, then 610:222"];
    });

    await check("button 1 fires, button 2 cycles the weapon mode", async () => {
        const x = 400;
        await moveShip(session, origin, x, 560);
        const before = await whiteDuring(page, origin, 300);
        // Mode 0: a click fires one shot, and holding fires no more. A shot
        // crosses the window in about a second, and a busy page may show few
        // frames of it: up to three clicks, each held, none showing more than
        // one shot, and one of them showing it.
        const held0 = [];
        for (let i = 0; i < 3 && !held0.includes(1); i++) {
            await page.mouse.down({ button: "left" });
            held0.push(mostDiscs(await whiteDuring(page, origin, 500), x));
            await page.mouse.up({ button: "left" });
            await sleep(1200); // every shot gone through the top
        }
        // Button 2 once: mode 1, a stream while held.
        await page.mouse.click(origin.x + x, origin.y + 560, { button: "right" });
        await page.mouse.down({ button: "left" });
        const held1 = await whiteDuring(page, origin, 500);
        await page.mouse.up({ button: "left" });
        await sleep(1200);
        // Twice more: mode 3, two discs beside x and none on it.
        await page.mouse.click(origin.x + x, origin.y + 560, { button: "right" });
        await page.mouse.click(origin.x + x, origin.y + 560, { button: "right" });
        await page.mouse.down({ button: "left" });
        const held3 = await whiteDuring(page, origin, 500);
        await page.mouse.up({ button: "left" });
        await page.mouse.click(origin.x + x, origin.y + 560, { button: "right" }); // back to 0
        const seen = {
            before: before.flat().length,
            mode0: held0,
            mode1: mostDiscs(held1, x),
            mode3: [mostDiscs(held3, x - 15), mostDiscs(held3, x), mostDiscs(held3, x + 15)],
        };
        const ok =
            seen.before === 0 &&
            seen.mode0.includes(1) &&
            seen.mode0.every((discs) => discs <= 1) &&
            seen.mode1 >= 3 &&
            seen.mode3[0] >= 3 &&
            seen.mode3[1] === 0 &&
            seen.mode3[2] >= 3;
        return [ok, JSON.stringify(seen)];
    });

    await check("button 3 slows the comets, and again brings them back", async () => {
        const normal = await cometFall(session);
        await page.mouse.click(origin.x + 400, origin.y + 560, { button: "middle" });
        const slow = await cometFall(session);
        await page.mouse.click(origin.x + 400, origin.y + 560, { button: "middle" });
        const again = await cometFall(session);
        // Full speed is 5 px a tick, slow 1; a read may pair two different
        // comets in a column, so the figures only need to fall on each side.
        const ok = normal >= 2.5 && slow <= 1.5 && again >= 2.5;
        return [ok, `fall per tick: ${normal}, slow ${slow}, again ${again}`];
    });

    await check("no cleared canvas is ever shown in 10 s of play", async () => {
        // Keep the ship moving meanwhile, by time: the pointer's moves take
        // long while the page is busy.
        let moving = true;
        const mover = (async () => {
            for (let i = 0; moving; i++) {
                await page.mouse.move(origin.x + 100 + ((i * 37) % 600), origin.y + 300 + ((i * 23) % 250));
                await sleep(50);
            }
        })();
        // Every frame the compositor makes, as the screencast delivers them.
        const client = await page.createCDPSession();
        const frames = [];
        client.on("Page.screencastFrame", (frame) => {
            frames.push(frame.data);
            client.send("Page.screencastFrameAck", { sessionId: frame.sessionId }).catch(() => {});
        });
        // Half size: quicker to make, and a black canvas is black at any scale.
        const viewport = page.viewport();
        const scale = 0.5;
        await client.send("Page.startScreencast", {
            format: "png", everyNthFrame: 1,
            maxWidth: viewport.width * scale, maxHeight: viewport.height * scale,
        });
        await sleep(10000);
        await client.send("Page.stopScreencast");
        moving = false;
        await mover;
        await client.detach();
        let black = 0;
        for (const data of frames) {
            const image = decodePng(Buffer.from(data, "base64"));
            const s = image.width / viewport.width;
            if (isBlack(image, Math.round(origin.x * s), Math.round(origin.y * s), s)) black++;
        }
        const sampled = { frames: frames.length, black };
        // And ten screenshots of the canvas.
        let blackShots = 0;
        for (let i = 0; i < 10; i++) {
            if (isBlack(await grab(page, origin))) blackShots++;
            await sleep(90);
        }
        const ok = sampled.frames >= 20 && sampled.black === 0 && blackShots === 0;
        return [ok, `${sampled.black} black of ${sampled.frames} screencast frames, ${blackShots} black of 10 screenshots`];
    });

    await check("a hidden page stops the clock, and no burst of ticks follows", async () => {
        const other = await browser.newPage();
        await other.bringToFront();
        const state = await page.evaluate(() => document.visibilityState);
        if (state !== "hidden") {
            await other.close();
            return [false, `the page did not become hidden (${state})`];
        }
        await sleep(10000);
        await page.bringToFront();
        await page.waitForFunction(() => document.visibilityState === "visible");
        await sleep(3000);
        await other.close();
        // When the page itself saw the changes.
        const changes = await page.evaluate(() => window.visibilityTimes);
        const hiddenAt = changes.findLast(([state]) => state === "hidden")[1];
        const shownAt = changes.findLast(([state]) => state === "visible")[1];
        const times = await page.evaluate(() => window.traceTimes);
        const between = (from, to) => times.filter((t) => t >= from && t < to).length;
        const whileHidden = between(hiddenAt, shownAt);
        // The first wake-up of a hidden page may come a second late.
        const late = between(hiddenAt + 1500, shownAt);
        const seconds = [0, 1, 2].map((s) => between(shownAt + 1000 * s, shownAt + 1000 * (s + 1)));
        // The ticks owed for the visible time up to the hide, already queued,
        // are still played just after it (a running clock would give 600);
        // after that, none.
        const ok = late === 0 && whileHidden <= 30 &&
            seconds.every((count) => count >= 50 && count <= 65);
        return [ok, `${whileHidden} ticks while hidden, ${late} of them after its first 1.5 s; ` +
            `then ${seconds.join(", ")} per second`];
    });

    await page.close();
}

// How far the comets fall per tick: where the topmost comet of each column
// ends, in two pictures some ticks apart (the ticks counted in the trace).
// The median over the columns whose comet moved down: blocks stand still,
// and a column may gain or lose its topmost comet in between.
async function cometFall(session) {
    const { page } = session;
    await sleep(300);
    const shots = [await probe(page, "comets")];
    await sleep(400);
    shots.push(await probe(page, "comets"));
    const elapsed = shots[1].ticks - shots[0].ticks;
    const falls = [];
    for (let c = 0; c < 20; c++) {
        const [a, b] = [shots[0].tops[c], shots[1].tops[c]];
        if (a !== null && b !== null && b > a) falls.push((b - a) / elapsed);
    }
    falls.sort((p, q) => p - q);
    return falls.length ? Number(falls[Math.floor(falls.length / 2)].toFixed(2)) : NaN;
}

async function boardCases(browser) {
    await check("the fixed boards are pixel-identical to the Linux build's", async () => {
        const expected = new Map();
        for (const line of fs.readFileSync(linuxBoards, "utf8").split("\n")) {
            const [kind, name, hash, lit] = line.split(" ");
            if (kind === "board") expected.set(name, `${hash} ${lit}`);
        }
        const session = await openGame(browser, "boards/cometfall-draw-boards.html");
        const { page } = session;
        const drawn = new Map();
        const shown = new Map();
        await waitFor(() => session.trace.some((e) => e.line.startsWith("board ")), 60000, "the first board");
        const origin = await canvasOrigin(page);
        const seen = new Set();
        for (;;) {
            const entry = session.trace.find((e) => e.line.startsWith("shown ") && !seen.has(e.line));
            if (entry) {
                seen.add(entry.line);
                const name = entry.line.slice(6);
                shown.set(name, checksum(await grab(page, origin)));
                continue;
            }
            if (session.trace.some((e) => e.line === "done") || session.errors.length) break;
            await sleep(20);
        }
        for (const { line } of session.trace) {
            const [kind, name, hash, lit] = line.split(" ");
            if (kind === "board") drawn.set(name, `${hash} ${lit}`);
        }
        await page.close();
        const problems = [...session.errors];
        for (const [name, want] of expected) {
            if (drawn.get(name) !== want) problems.push(`${name}: drew ${drawn.get(name)}, Linux ${want}`);
            if (shown.get(name) !== want) problems.push(`${name}: showed ${shown.get(name)}, Linux ${want}`);
        }
        const distinct = new Set(expected.values()).size;
        if (expected.size < 5 || distinct !== expected.size) problems.push(`${distinct} distinct boards`);
        return [problems.length === 0, problems.join("; ") || `${expected.size} boards, drawn and shown alike`];
    });
}

async function failureCases() {
    await check("with WebGL turned off, the page says so in one sentence", async () => {
        const browser = await launch(["--disable-webgl", "--disable-3d-apis"]);
        try {
            const session = await openGame(browser);
            await sleep(2000);
            const shown = await session.page.evaluate(() => ({
                status: document.getElementById("status").textContent,
                cover: getComputedStyle(document.getElementById("cover")).display,
                canvas: getComputedStyle(document.getElementById("canvas")).visibility,
            }));
            const ok = /needs WebGL/.test(shown.status) && shown.cover !== "none" &&
                shown.canvas === "hidden" && positions(session).length === 0;
            return [ok, JSON.stringify(shown)];
        } finally {
            await browser.close();
        }
    });

    await check("when its files cannot be loaded, the page says so in one sentence", async () => {
        const browser = await launch();
        try {
            const said = [];
            for (const missing of ["cometfall.wasm", "cometfall.data", "cometfall.js"]) {
                const page = await browser.newPage();
                await page.setRequestInterception(true);
                page.on("request", (request) =>
                    request.url().endsWith(missing) ? request.abort() : request.continue());
                await page.goto(base + "site/index.html");
                await page.waitForFunction(
                    () => /could not load/.test(document.getElementById("status").textContent),
                    { timeout: 20000 }).catch(() => {});
                said.push(`${missing}: ${await page.$eval("#status", (e) => e.textContent)}`);
                await page.close();
            }
            return [said.every((s) => /could not load its files/.test(s)), said.join(" | ")];
        } finally {
            await browser.close();
        }
    });
}

async function main() {
    const browser = await launch();
    try {
        await playCases(browser);
        await boardCases(browser);
    } finally {
        await browser.close();
    }
    await failureCases();
    console.log(`${passed} passed, ${failed} failed`);
    process.exit(failed === 0 ? 0 : 1);
}

main().catch((error) => {
    console.log(`FAIL the test driver itself (${error})`);
    console.log(`${passed} passed, ${failed + 1} failed`);
    process.exit(1);
});
