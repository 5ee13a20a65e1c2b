// What every file of browser cases shares: the engine and its pages, the
// trace, the one wait, the reads of the canvas and the PASS/FAIL lines.
// tools/web/test.sh serves build/web on 127.0.0.1 and runs test.mjs with:
//   COMETFALL_WEB_URL    the served folder's address, ending in "/"
//   COMETFALL_WEB_DIR    that folder (build/web), where cases may put sites
//   COMETFALL_BOARDS     the Linux build's lines for the fixed boards
//   COMETFALL_WEB_ENGINE the engine to run them in: chromium, firefox or
//                        webkit (engines/<name>.mjs: how it is started and
//                        driven; its pages answer puppeteer's Page)
// and, to run some of the cases only, COMETFALL_WEB_FILES (test.mjs) and
// COMETFALL_WEB_ONLY (check).
import { decodePng } from "./png.mjs";

export const base = process.env.COMETFALL_WEB_URL;
export const linuxBoards = process.env.COMETFALL_BOARDS;
export const engine = await import(`./engines/${process.env.COMETFALL_WEB_ENGINE || "chromium"}.mjs`);

const position = /^(-?\d+):(-?\d+)$/;

// ---- PASS and FAIL ----------------------------------------------------------

export const counts = { passed: 0, failed: 0, skipped: 0 };

// Each line names the engine the case ran in.
export function report(name, ok, detail) {
    console.log(`${ok ? "PASS" : "FAIL"} [${engine.name}] ${name}${detail ? ` (${detail})` : ""}`);
    if (ok) counts.passed++;
    else counts.failed++;
}

// Runs one case; its body returns [ok, detail]. An exception is its failure,
// and the next case still runs. `needs` names what the case needs of the
// engine beyond a page, its script, a mouse and screenshots: "phones" (the
// emulation of phones and tablets, and of a window of a touch screen),
// "device fullscreen" (fullscreen on that phone's or tablet's own screen),
// "touch" (touch input from the browser),
// "gestures" (the browser's own scrolling and zooming from that touch),
// "intercept" (refusing or answering the page's requests), "moving pointer"
// (the mouse moved every few ticks while the test goes on reading the page),
// "right and middle buttons" (each pressed and released more than once). A case whose engine lacks one of them is skipped, with the
// engine's reason. COMETFALL_WEB_ONLY, when set, runs only the cases whose
// names hold it (the others are left out, and not counted).
export async function check(name, body, needs = []) {
    const only = process.env.COMETFALL_WEB_ONLY;
    if (only && !name.includes(only)) return;
    const lacking = needs.find((need) => engine.lacks[need]);
    if (lacking) {
        console.log(`SKIP [${engine.name}] ${name} (${engine.lacks[lacking]})`);
        counts.skipped++;
        return;
    }
    try {
        const [ok, detail] = await body();
        report(name, ok, detail);
    } catch (error) {
        report(name, false, String(error && error.stack ? error.stack.split("\n")[0] : error));
    }
}

// ---- Waiting ----------------------------------------------------------------

// The one wait of these cases: polls `condition` (which may be async) until it
// is true, and fails with `what` after `ms`. The deadline is generous: a
// loaded machine is slow, and a wait that passes returns as soon as it can.
export async function waitUntil(condition, what, ms = 30000) {
    const end = Date.now() + ms;
    for (;;) {
        if (await condition()) return;
        if (Date.now() > end) throw new Error(`timed out after ${ms} ms waiting for ${what}`);
        await new Promise((resolve) => setTimeout(resolve, 20));
    }
}

// ---- The browser and the game's pages ---------------------------------------

// The engine's browser; `options.webgl` false starts it with WebGL off.
export const launch = (options) => engine.launch(options);

// The screen most cases play on: a desktop window that holds the game.
const desktop = (page) => page.setViewport({ width: 1000, height: 900 });

// A page of the game, with its trace and its console errors collected;
// `screen` sets up the page's window or device before it loads.
export async function openGame(browser, path = "site/index.html", screen = desktop) {
    const page = await browser.newPage();
    await screen(page);
    const session = { page, trace: [], errors: [], ticks: 0 };
    page.on("console", (message) => {
        // A failed request is reported below, with its address.
        if (message.type() === "error" && !message.text().startsWith("Failed to load resource")) {
            session.errors.push(message.text());
        }
        else if (message.type() === "log") {
            for (const line of message.text().split("\n")) {
                session.trace.push({ at: Date.now(), line });
                if (position.test(line)) session.ticks++;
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
    await page.evaluateOnNewDocument(watchFrames);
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

// The game's page, playing: its first trace line written, the cover gone,
// the probes installed; `origin` is the canvas's top left in the viewport.
export async function openPlaying(browser, screen = desktop) {
    const session = await openGame(browser, "site/index.html", screen);
    await waitUntil(() => session.ticks > 0, "the first trace line", 60000);
    await waitUntil(() => session.page.evaluate(() => document.getElementById("cover").style.display === "none"),
        "the cover to go");
    await session.page.evaluate(installProbes);
    session.origin = await canvasOrigin(session.page);
    return session;
}

// Waits until the trace shows `count` more ticks than now: time in the game's
// own clock. The deadline allows a loaded machine five times as long.
export async function waitTicks(session, count, what = `${count} ticks`) {
    const until = session.ticks + count;
    await waitUntil(() => session.ticks >= until, what, Math.max(30000, (count / 60) * 5000));
}

// The trace's position lines (one a tick), received from `from` to `to`.
export const positions = (session, from = 0, to = Infinity) =>
    session.trace.filter((entry) => entry.at >= from && entry.at < to && position.test(entry.line));

export async function canvasOrigin(page) {
    return page.$eval("#canvas", (canvas) => {
        const box = canvas.getBoundingClientRect();
        return { x: box.left, y: box.top };
    });
}

// Moves the pointer to (x, y) in game pixels and waits for the trace to say so.
export async function moveShip(session, x, y) {
    const { page, origin } = session;
    await page.mouse.move(origin.x + x, origin.y + y);
    await waitUntil(() => session.trace.some((entry) => entry.line === `${x}:${y}`), `the trace to show ${x}:${y}`);
}

// ---- Reading the canvas -----------------------------------------------------

// Runs in every page before its own scripts. The game clears the canvas first
// thing in each frame it draws, so each call of WebGL's clear starts a frame
// (counted in window.framesDrawn, with the ticks written by then, which the
// frame shows, in window.frameTicks). While a column is watched (watchColumn),
// every frame drawn is read in that column, once: when the browser is about
// to show it (a requestAnimationFrame callback), or, if the game starts the
// next frame before it is shown, just before that frame clears it. A frame
// already shown reads as black (the browser does not keep the drawing) and
// is not recorded. Each record: the frame's number, the ticks written by
// then, the white discs (the bullets) by their middle row, and the runs of
// rock (comets, blocks, the ship) as [top, bottom] rows.
function watchFrames() {
    window.framesDrawn = 0;
    window.frameTicks = 0;
    window.frameWatch = null;
    let gl = null;
    const look = (frame) => {
        const watch = window.frameWatch;
        if (!watch || !gl || watch.seen.has(frame)) return;
        if (gl.getParameter(gl.FRAMEBUFFER_BINDING) !== null) return;
        const width = 9;
        const pixels = new Uint8Array(width * 600 * 4);
        // WebGL's rows run bottom up.
        gl.readPixels(watch.x - 4, 0, width, 600, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
        const white = [];
        const rockRows = [];
        let lit = false;
        for (let y = 0; y < 600; y++) {
            let isWhite = false;
            let isRock = false;
            for (let c = 0; c < width; c++) {
                const i = ((599 - y) * width + c) * 4;
                const [r, g, b] = [pixels[i], pixels[i + 1], pixels[i + 2]];
                if (r | g | b) lit = true;
                if (r === 255 && g === 255 && b === 255) isWhite = true;
                else if (r > 90 && g > 90 && b > 90) isRock = true;
            }
            if (isWhite) white.push(y);
            if (isRock) rockRows.push(y);
        }
        if (!lit) return;
        // Rows grouped where they touch (within `gap` rows): [top, bottom].
        const runs = (rows, gap) => {
            const found = [];
            for (const y of rows) {
                if (found.length && y - found[found.length - 1][1] <= gap) found[found.length - 1][1] = y;
                else found.push([y, y]);
            }
            return found;
        };
        watch.seen.add(frame);
        watch.frames.push({
            frame,
            ticks: window.traceTimes ? window.traceTimes.length : 0,
            discs: runs(white, 5).map(([top, bottom]) => (top + bottom) / 2),
            rock: runs(rockRows, 2).filter(([top, bottom]) => bottom - top >= 8),
        });
    };
    for (const type of [window.WebGLRenderingContext, window.WebGL2RenderingContext]) {
        if (!type) continue;
        const clear = type.prototype.clear;
        type.prototype.clear = function (mask) {
            gl = this;
            look(window.framesDrawn - 1);
            window.framesDrawn++;
            window.frameTicks = window.traceTimes ? window.traceTimes.length : 0;
            return clear.call(this, mask);
        };
    }
    // The game draws from an animation frame callback, and the browser shows
    // (and drops) the drawing right after the frame's callbacks. So each
    // callback that drew a frame runs, once it returns, the reads waiting in
    // window.afterFrame: they see the frame the browser is about to show.
    window.afterFrame = [];
    const request = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = (callback) => request((time) => {
        const drawn = window.framesDrawn;
        callback(time);
        if (window.framesDrawn !== drawn) for (const read of window.afterFrame.splice(0)) read();
    });
    window.watchColumn = (x) => {
        window.frameWatch = { x, frames: [], seen: new Set() };
        const shown = () => {
            if (!window.frameWatch) return;
            look(window.framesDrawn - 1);
            requestAnimationFrame(shown);
        };
        requestAnimationFrame(shown);
    };
    // Ends the watch and gives its records.
    window.endWatch = () => {
        const watch = window.frameWatch;
        window.frameWatch = null;
        return watch ? watch.frames : [];
    };
    // The clicks as the page receives them, with the ticks written by then.
    window.pressTicks = [];
    window.addEventListener("mousedown", () => window.pressTicks.push(window.traceTimes.length), true);
}

// Reads of the canvas from inside the page, for what is quick to see: the
// bullets, the comets. Such a read waits for the next frame the game draws,
// and reads it before the browser shows it (window.afterFrame); a blank one
// is skipped (it returns null), and what is on screen is judged by
// screenshots (grab) instead. Each read also gives the ticks the frame it
// shows was drawn at: a busy page may draw no new frame between two reads
// while its ticks go on.
function installProbes() {
    const game = document.getElementById("canvas");
    const copy = document.createElement("canvas");
    copy.width = 800;
    copy.height = 600;
    const context = copy.getContext("2d", { willReadFrequently: true });
    window.probe = (kind) => new Promise((resolve) => window.afterFrame.push(() => resolve(read(kind))));
    const read = (kind) => {
        context.clearRect(0, 0, 800, 600);
        context.drawImage(game, 0, 0);
        const data = context.getImageData(0, 0, 800, 600).data;
        const at = (x, y) => (y * 800 + x) * 4;
        let blank = true;
        for (let i = 0; i < data.length && blank; i += 4 * 97) blank = !(data[i] | data[i + 1] | data[i + 2]);
        if (blank) return null;
        const ticks = window.frameTicks;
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
export async function probe(page, kind) {
    let result = null;
    await waitUntil(async () => (result = await page.evaluate((k) => window.probe(k), kind)) !== null,
        `a read of the canvas that is not blank (${kind})`);
    return result;
}

// The canvas as the page composites it: a screenshot of its rectangle,
// decoded. (Reading a WebGL canvas from the page's own script shows what it
// holds at that moment, which may not be what is on screen.)
export async function grab(page, origin) {
    const png = await page.screenshot({ clip: { x: origin.x, y: origin.y, width: 800, height: 600 } });
    return decodePng(Buffer.from(png));
}

export const rgbAt = (image, x, y) => {
    const i = (y * image.width + x) * image.channels;
    return [image.data[i], image.data[i + 1], image.data[i + 2]];
};

// FNV-1a over the red, green and blue bytes, rows top down, and the number of
// pixels that are not black: as cometfall-frames (tools/frames) writes them.
export function checksum(image) {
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
export function isBlack(image, left = 0, top = 0, scale = 1) {
    for (let y = 0; y < 600 * scale - 1; y += 4) {
        for (let x = 0; x < 800 * scale - 1; x += 4) {
            const [r, g, b] = rgbAt(image, left + Math.floor(x), top + Math.floor(y));
            if (r | g | b) return false;
        }
    }
    return true;
}

export { decodePng };
