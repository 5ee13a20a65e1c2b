// The page on every screen: phones and a tablet in the engine's device
// emulation, played by the engine's touch input; a desktop window smaller
// than the game, an iframe, and fullscreen, played by the mouse; and a table
// of windows, frames and devices, touch and not, in the page and in
// fullscreen, where the canvas and its buttons must show whole. The game's
// canvas keeps its 800 x 600 pixels throughout; only its size on the page
// changes.
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { KnownDevices } from "puppeteer-core";
import { base, check, engine, openGame, openPlaying, positions, waitUntil } from "../lib.mjs";
import {
    cometFall, firstShotSeen, flightTicks, mostDiscs, noBullets, pressSlack, shotPathClear, whiteOver,
} from "./controls.mjs";


const devices = [
    ["a phone held sideways", KnownDevices["Pixel 5 landscape"]],
    ["a phone held upright", KnownDevices["Pixel 5"]],
    ["a tablet", KnownDevices["iPad Mini landscape"]],
];
const emulate = (device) => (page) => engine.emulate(page, device);

// ---- The trace --------------------------------------------------------------

// The ship's position in the last trace line, as [x, y].
function shipAt(session) {
    const lines = positions(session);
    return lines[lines.length - 1].line.split(":").map(Number);
}

// Waits for `count` more ticks of the trace, and returns their positions.
async function ticks(session, count) {
    const from = positions(session).length;
    await waitUntil(() => positions(session).length >= from + count, `${count} ticks of the trace`);
    return positions(session).slice(from).map((entry) => entry.line.split(":").map(Number));
}

// Waits for the trace to put the ship within `slack` game pixels of (x, y)
// on both axes, then for six more ticks (a move still on its way may come
// after one that is already near), and returns where it is then.
async function shipNear(session, x, y, slack) {
    let at = null;
    const near = () => {
        at = shipAt(session);
        return Math.abs(at[0] - x) <= slack && Math.abs(at[1] - y) <= slack;
    };
    const fail = (error) => {
        throw new Error(`${error.message}, it is at ${at.join(":")}`);
    };
    await waitUntil(near, `the ship near ${x}:${y}`).catch(fail);
    await ticks(session, 6);
    if (!near()) fail(new Error(`the ship went on past ${x}:${y}`));
    return at;
}

// ---- The page ---------------------------------------------------------------

// Where the canvas, the viewport and the buttons are, in CSS pixels.
function readLayout() {
    const box = (element) => {
        const r = element.getBoundingClientRect();
        const shown = getComputedStyle(element).display !== "none" && r.width > 0;
        return shown ? { left: r.left, top: r.top, width: r.width, height: r.height } : null;
    };
    const canvas = document.getElementById("canvas");
    return {
        canvas: box(canvas),
        pixels: [canvas.width, canvas.height],
        rendering: getComputedStyle(canvas).imageRendering,
        viewport: [document.documentElement.clientWidth, window.innerHeight],
        scrollWidth: document.documentElement.scrollWidth,
        weapon: box(document.getElementById("weapon")),
        slow: box(document.getElementById("slow")),
        fullscreen: box(document.getElementById("fullscreen")),
        status: box(document.getElementById("status")),
        statusText: document.getElementById("status").textContent,
    };
}

const inside = (b, [width, height]) =>
    b !== null && b.left >= 0 && b.top >= 0 && b.left + b.width <= width && b.top + b.height <= height;

// What is wrong with the canvas's place on a page laid out as `layout`.
function layoutProblems(layout, touch) {
    const problems = [];
    const c = layout.canvas;
    if (!inside(c, layout.viewport)) problems.push(`canvas ${JSON.stringify(c)} not inside ${layout.viewport}`);
    if (c && c.width * 3 !== c.height * 4) problems.push(`canvas ${c.width}x${c.height} not 4:3`);
    if (c && c.width > 800) problems.push(`canvas ${c.width} wide`);
    if (layout.pixels.join("x") !== "800x600") problems.push(`drawing buffer ${layout.pixels.join("x")}`);
    if (layout.scrollWidth > layout.viewport[0]) problems.push(`scrolls sideways (${layout.scrollWidth})`);
    if (touch) {
        for (const name of ["weapon", "slow"]) {
            const b = layout[name];
            if (!inside(b, layout.viewport) || b.width < 48 || b.height < 48) {
                problems.push(`${name} button ${JSON.stringify(b)}`);
            }
        }
    }
    return problems;
}

const centre = (b) => [b.left + b.width / 2, b.top + b.height / 2];

// ---- The cases --------------------------------------------------------------

async function deviceCases(browser) {
    await check("on a phone sideways, upright and on a tablet the whole canvas shows at 4:3, " +
        "the touch buttons beside it, nothing scrolls sideways", async () => {
        const problems = [];
        const seen = [];
        for (const [name, device] of devices) {
            const session = await openPlaying(browser, emulate(device));
            const layout = await session.page.evaluate(readLayout);
            problems.push(...layoutProblems(layout, true).map((p) => `${name}: ${p}`));
            // Dense screens: each game pixel covers more than one of the
            // screen's, and stays sharp.
            if (layout.rendering !== "pixelated") problems.push(`${name}: image-rendering ${layout.rendering}`);
            problems.push(...session.errors.map((e) => `${name}: ${e}`));
            seen.push(`${name} ${layout.viewport.join("x")}: ${layout.canvas.width}x${layout.canvas.height}`);
            await session.page.close();
        }
        return [problems.length === 0, problems.join("; ") || seen.join(", ")];
    }, ["phones"]);

    await check("a phone turned from upright to sideways and back: the canvas follows, " +
        "the game keeps playing at 800 x 600", async () => {
        // The canvas's size on a page opened on the device as it is held.
        const freshSize = async (device) => {
            const page = await browser.newPage();
            await engine.emulate(page, device);
            await page.goto(base + "site/index.html");
            const size = await page.evaluate(() => {
                const r = document.getElementById("canvas").getBoundingClientRect();
                return `${r.width}x${r.height}`;
            });
            await page.close();
            return size;
        };
        const session = await openPlaying(browser, emulate(KnownDevices["Pixel 5"]));
        const { page } = session;
        const problems = [];
        const sizes = [];
        for (const device of [KnownDevices["Pixel 5 landscape"], KnownDevices["Pixel 5"]]) {
            const want = await freshSize(device);
            await engine.emulate(page, device);
            let layout = null;
            await waitUntil(async () => {
                layout = await page.evaluate(readLayout);
                return `${layout.canvas.width}x${layout.canvas.height}` === want;
            }, `the canvas at ${want}`, 10000).catch((e) => problems.push(e.message));
            problems.push(...layoutProblems(layout, true));
            sizes.push(`${layout.viewport.join("x")}: ${layout.canvas.width}x${layout.canvas.height}`);
            await ticks(session, 30);
        }
        problems.push(...session.errors);
        await page.close();
        return [problems.length === 0, problems.join("; ") || sizes.join(", ")];
    }, ["phones"]);

    await check("on a phone and a tablet, a page whose files cannot load says so in one sentence, " +
        "in view", async () => {
        const said = [];
        let ok = true;
        for (const [name, device] of devices) {
            const page = await browser.newPage();
            await engine.emulate(page, device);
            // A first visit: the files from the network, not from the service
            // worker that the pages before this one left with them.
            await engine.bypassServiceWorker(page);
            await page.setRequestInterception(true);
            page.on("request", (request) =>
                request.url().endsWith("cometfall.wasm") ? request.abort() : request.continue());
            await page.goto(base + "site/index.html");
            await page.waitForFunction(
                () => /could not load/.test(document.getElementById("status").textContent), { timeout: 30000 });
            const layout = await page.evaluate(readLayout);
            const sentence = /^Cometfall could not load its files; reload the page to try again\.$/;
            ok &&= sentence.test(layout.statusText) && inside(layout.status, layout.viewport) &&
                layout.weapon === null && layout.slow === null;
            said.push(`${name}: "${layout.statusText}"${layout.weapon ? " with buttons" : ""}`);
            await page.close();
        }
        return [ok, said.join(" | ")];
    }, ["phones", "intercept"]);
}

async function touchCases(browser) {
    const needs = ["phones", "touch"];
    // The phone the first four cases play on, set up by the first that runs.
    let session, page, touch, layout, scale, on;
    const setUp = async () => {
        if (session) return;
        session = await openPlaying(browser, emulate(KnownDevices["Pixel 5 landscape"]));
        page = session.page;
        touch = engine.touchScreen(page);
        layout = await page.evaluate(readLayout);
        const c = layout.canvas;
        scale = 800 / c.width;
        // A finger at (fx, fy) of the canvas's width and height, on a whole
        // CSS pixel, so that each drag's movement is the whole number it names.
        on = (fx, fy) => [Math.round(c.left + fx * c.width), Math.round(c.top + fy * c.height)];
    };
    const clamp = (v, top) => Math.min(Math.max(v, 0), top);
    const slack = 2;

    await check("a drag moves the ship by the finger's movement in game pixels, from where it was, " +
        "from anywhere on the canvas, and the ship never leaves the window", async () => {
        await setUp();
        const results = [];
        let ok = true;
        const trail = [];
        // Finger down at a place of the canvas, then moved by (dx, dy) CSS px.
        const drags = [
            [[0.5, 0.5], [60, 40]],
            [[0.05, 0.9], [-100, -150]],
            [[0.95, 0.05], [200, 120]],
            [[0.3, 0.7], [-37, 11]],
            [[0.6, 0.2], [-2000, 2000]], // far past the left and bottom edges
            [[0.5, 0.5], [10, -10]], // what went past an edge is lost
        ];
        for (const [[fx, fy], [dx, dy]] of drags) {
            const [x0, y0] = shipAt(session);
            const want = [clamp(Math.round(x0 + dx * scale), 799), clamp(Math.round(y0 + dy * scale), 599)];
            const [px, py] = on(fx, fy);
            const from = positions(session).length;
            await touch.start(0, px, py);
            // The finger's landing does not move the ship, but for the
            // rounding of one CSS pixel (Debian 13's Chromium lands a game
            // pixel or two off where Debian 12's lands exactly).
            const landed = await ticks(session, 6);
            const still = landed.every(([x, y]) => Math.abs(x - x0) <= slack && Math.abs(y - y0) <= slack);
            await touch.move(0, dx, dy);
            const got = await shipNear(session, want[0], want[1], slack).catch((e) => String(e.message));
            await touch.end(0);
            trail.push(...positions(session).slice(from).map((e) => e.line.split(":").map(Number)));
            ok &&= still && Array.isArray(got);
            results.push(`${x0}:${y0} + ${dx},${dy} -> ${Array.isArray(got) ? got.join(":") : got}` +
                ` (want ${want.join(":")})${still ? "" : ` moved on landing: ${landed.map((p) => p.join(":")).join(" ")}`}`);
        }
        const outside = trail.filter(([x, y]) => x < 0 || x > 799 || y < 0 || y > 599);
        ok &&= outside.length === 0;
        return [ok, results.join("; ") + (outside.length ? `; left the window at ${outside[0].join(":")}` : "")];
    }, needs);

    await check("only the first finger steers; a second one is ignored until the first lifts", async () => {
        await setUp();
        const [x0, y0] = shipAt(session);
        await touch.start(0, ...on(0.4, 0.4));
        await touch.start(1, ...on(0.7, 0.7));
        await touch.move(1, -120, -90);
        const second = await ticks(session, 10);
        await touch.move(0, 30, 0);
        const want = clamp(Math.round(x0 + 30 * scale), 799);
        const first = await shipNear(session, want, y0, slack);
        await touch.end(0);
        // With the first finger lifted, the second still does not steer.
        await touch.move(1, 100, 60);
        const after = await ticks(session, 10);
        await touch.end(1);
        const unmoved = (list, [x, y]) => list.every(([a, b]) => a === x && b === y);
        const ok = unmoved(second, [x0, y0]) && unmoved(after, first);
        return [ok, `second finger: ship at ${second.at(-1).join(":")}, first moved it to ${first.join(":")}, ` +
            `then ${after.at(-1).join(":")}`];
    }, needs);

    await check("Slow slows the comets, and again brings them back", async () => {
        await setUp();
        const slowButton = centre(layout.slow);
        const tapSlow = () => touch.tap(...slowButton);
        const normal = await cometFall(session);
        const slow = await cometFall(session, tapSlow);
        const again = await cometFall(session, tapSlow);
        const ok = normal >= 2.5 && slow <= 1.5 && again >= 2.5;
        return [ok, `fall per tick: ${normal}, slow ${slow}, again ${again}`];
    }, needs);

    // The ship low between two columns of comets (at x, a multiple of 40:
    // in the middle, as for the mouse's shots, unless told), moved there by a
    // drag from wherever it is, with no shot left in the air; where the
    // trace has it.
    const shipLow = async (x = 400) => {
        const [x0, y0] = shipAt(session);
        await touch.start(0, ...on(0.5, 0.5));
        await touch.move(0, (x - x0) / scale, (560 - y0) / scale);
        const ship = await shipNear(session, x, 560, slack);
        await touch.end(0);
        await noBullets(session);
        return ship;
    };
    // A finger held on the canvas for `ticksHeld` ticks: the white pixels of
    // the reads made meanwhile.
    const hold = async (ticksHeld) => {
        await touch.start(0, ...on(0.5, 0.3));
        const seen = await whiteOver(session, ticksHeld);
        await touch.end(0);
        return seen;
    };
    const tapWeapon = async (times) => {
        for (let i = 0; i < times; i++) await touch.tap(...centre(layout.weapon));
    };

    await check("a touch in mode 0 fires one shot, and holding it fires no more", async () => {
        await setUp();
        return firstShotSeen(session, await shipLow(), () => touch.start(0, ...on(0.5, 0.3)),
            () => touch.end(0));
    }, needs);

    await check("two quick taps in mode 0 fire two shots, both in the air at once", async () => {
        await setUp();
        // Two taps in quick succession are two shots, not a double tap: both
        // are in the air together (one shot a tap, so two discs at once in
        // the column means two shots, and never more). A finger rests on the
        // glass for a few ticks at the least (a tap lasts 50 ms and more),
        // and the game reads the button once a tick.
        const tap = async (point) => {
            await touch.start(9, ...point);
            await ticks(session, 3);
            await touch.end(9);
        };
        // Every frame drawn is watched in the column (as for the mouse's
        // first click). The frames that decide are those drawn while both
        // shots must be in the air, from the second press, however late the
        // game took it, until the first shot is gone, with no comet in the
        // column between the first shot and the ship, where it could hide a
        // shot. The taps are
        // made again only when no frame decided (a busy machine may draw
        // none of them, or get the second tap to the page too late for the
        // two to meet); a try with deciding frames decides, by what they
        // show.
        const tapTwice = async ([x, y]) => {
            await page.evaluate((column) => window.watchColumn(column), x);
            const pressesBefore = await page.evaluate(() => window.pressTicks.length);
            await tap(on(0.5, 0.3));
            await ticks(session, 8);
            await tap(on(0.5, 0.3));
            await ticks(session, flightTicks + pressSlack);
            const frames = await page.evaluate(() => window.endWatch());
            const [first, second] = await page.evaluate((n) => window.pressTicks.slice(n), pressesBefore);
            const deciding = frames.filter((f) => f.ticks >= second + pressSlack &&
                f.ticks <= first + flightTicks - 2 && shotPathClear(f, first, y));
            return {
                x,
                most: Math.max(0, ...frames.map((f) => f.discs.length)),
                decidingMost: Math.max(0, ...deciding.map((f) => f.discs.length)),
                deciding: deciding.length,
                apart: second - first,
            };
        };
        // As many tries as the one shot's case (firstShotSeen) gives, each
        // between another two columns: the page has played since the first
        // touch case, and blocks stacked in a column stand in every frame of
        // a try there (a falling comet only in a few).
        const tries = [];
        for (const column of [400, 320, 480, 240, 560]) {
            const watched = await tapTwice(await shipLow(column));
            tries.push(watched);
            await noBullets(session);
            if (watched.deciding > 0) {
                const ok = watched.decidingMost === 2 && watched.most <= 2;
                return [ok, JSON.stringify({ tries })];
            }
        }
        return [false, `no try had a frame that decides: ${JSON.stringify({ tries })}`];
    }, needs);

    // A finger held for 30 ticks in weapon mode `mode`, reached by tapping
    // Weapon from mode 0 and left by tapping it round to 0 again: the ship's
    // column and the reads made while the finger was down.
    const heldInMode = async (mode) => {
        await setUp();
        const [x] = await shipLow();
        await tapWeapon(mode);
        const held = await hold(30);
        await tapWeapon(4 - mode);
        await noBullets(session);
        return [x, held];
    };

    await check("a touch held in mode 1 fires a stream", async () => {
        const [x, held] = await heldInMode(1);
        const discs = mostDiscs(held, x);
        return [discs >= 3, `most discs at once in the ship's column: ${discs}`];
    }, needs);

    await check("Weapon cycles the mode: three taps give mode 3, a stream on each side of the ship", async () => {
        const [x, held] = await heldInMode(3);
        const seen = [mostDiscs(held, x - 15), mostDiscs(held, x), mostDiscs(held, x + 15)];
        return [seen[0] >= 3 && seen[1] === 0 && seen[2] >= 3,
            `most discs at once left of the ship, on it and right of it: ${seen.join(", ")}`];
    }, needs);

    if (session) await page.close();

    await check("drags, a pinch and a long press on the canvas and the buttons neither scroll, " +
        "zoom, select nor open a menu", async () => {
        // Sideways, where the page is taller than the screen and could scroll.
        const sideways = await openPlaying(browser, emulate(KnownDevices["Pixel 5 landscape"]));
        const p = sideways.page;
        const screen = engine.touchScreen(p);
        const l = await p.evaluate(readLayout);
        const view = () => p.evaluate(() => ({
            scroll: [window.scrollX, window.scrollY],
            scale: window.visualViewport.scale,
            selected: String(document.getSelection()),
            menus: window.menus,
        }));
        await p.evaluate(() => {
            window.menus = 0;
            window.addEventListener("contextmenu", (event) => {
                if (!event.defaultPrevented) window.menus++;
            });
        });
        const tall = await p.evaluate(() => document.documentElement.scrollHeight > window.innerHeight);
        const before = await view();
        const [cx, cy] = centre(l.canvas);
        const [x0, y0] = shipAt(sideways);
        // A drag up and to the left, as a page is scrolled.
        await screen.start(0, cx + 60, cy + 60);
        await screen.move(0, -150, -120, 12);
        await shipNear(sideways, clamp(Math.round(x0 - 150 * 800 / l.canvas.width), 799),
            clamp(Math.round(y0 - 120 * 800 / l.canvas.width), 599), slack);
        await screen.end(0);
        // A pinch outwards on the canvas.
        await screen.start(0, cx - 20, cy);
        await screen.start(1, cx + 20, cy);
        await screen.move(1, 120, 0, 6);
        await screen.move(0, -120, 0, 6);
        await ticks(sideways, 10);
        await screen.end(1);
        await screen.end(0);
        // A long press on each button, held for a second of ticks.
        for (const name of ["weapon", "slow"]) {
            await screen.start(0, ...centre(l[name]));
            await ticks(sideways, 60);
            await screen.end(0);
        }
        await ticks(sideways, 10);
        const after = await view();
        // And the same drag on the page beside the buttons does scroll it:
        // the page could have moved.
        await screen.start(0, l.viewport[0] - 10, 300);
        await screen.move(0, 0, -150, 12);
        await screen.end(0);
        const scrolls = await waitUntil(() => p.evaluate(() => window.scrollY > 0), "the page to scroll")
            .then(() => true, () => false);
        await p.close();
        const ok = tall && scrolls && JSON.stringify(before) === JSON.stringify(after) && after.scale === 1 &&
            after.selected === "" && after.menus === 0;
        return [ok, `page taller than the screen: ${tall}; before ${JSON.stringify(before)}, ` +
            `after ${JSON.stringify(after)}; a drag beside the game scrolls: ${scrolls}`];
    }, [...needs, "gestures"]);
}

// The mouse at four places of the canvas, given by fractions of its size;
// `frame` holds the canvas, at `offset` in the page. Each place must put
// the ship on the game pixel under it, within one CSS pixel's worth.
async function mouseMaps(session, frame, offset = { x: 0, y: 0 }) {
    const box = await frame.$eval("#canvas", (canvas) => {
        const r = canvas.getBoundingClientRect();
        return { left: r.left, top: r.top, width: r.width, height: r.height };
    });
    const slack = Math.ceil(800 / box.width) + 1;
    const results = [];
    let ok = true;
    for (const [fx, fy] of [[0.1, 0.1], [0.9, 0.2], [0.25, 0.85], [0.7, 0.55]]) {
        const x = Math.round(offset.x + box.left + fx * box.width);
        const y = Math.round(offset.y + box.top + fy * box.height);
        await session.page.mouse.move(x, y);
        const want = [(x - offset.x - box.left) * 800 / box.width, (y - offset.y - box.top) * 600 / box.height];
        const got = await shipNear(session, want[0], want[1], slack).catch((e) => e.message);
        ok &&= Array.isArray(got);
        results.push(`${want.map((v) => v.toFixed(1)).join(":")} -> ${Array.isArray(got) ? got.join(":") : got}`);
    }
    return [ok, `canvas ${box.width}x${box.height}: ${results.join(", ")}`];
}

async function desktopCases(browser) {
    await check("a 700 x 500 window: the canvas fits at 4:3, and the mouse lands on the game pixel under it",
        async () => {
            const session = await openPlaying(browser, (page) => page.setViewport({ width: 700, height: 500 }));
            const layout = await session.page.evaluate(readLayout);
            const problems = layoutProblems(layout, false);
            // Scaled down, the browser's smoothing.
            if (layout.rendering !== "auto") problems.push(`image-rendering ${layout.rendering}`);
            const [ok, detail] = await mouseMaps(session, session.page);
            await session.page.close();
            return [ok && problems.length === 0, [...problems, detail].join("; ")];
        });

    await check("an 800 x 600 iframe: the canvas fits at 4:3, the mouse lands on the game pixel " +
        "under it, and Fullscreen shows only where the frame may go fullscreen", async () => {
        // A site's page with the game in a frame of the game's own size, which
        // forbids or allows fullscreen (a frame of another site may go
        // fullscreen only when allowed; headless Chromium here loads no frame
        // of another origin from 127.0.0.1, so this one forbids it outright).
        const host = async (page) => {
            await page.setViewport({ width: 1000, height: 800 });
            await page.setRequestInterception(true);
            page.on("request", (request) => {
                if (!request.url().includes("/host.html")) return request.continue();
                const allow = request.url().endsWith("?allow") ? "fullscreen" : "fullscreen 'none'";
                return request.respond({
                    contentType: "text/html",
                    body: '<!doctype html><body style="margin:40px">' +
                        `<iframe src="site/index.html" width="800" height="600" style="border:0" allow="${allow}">`,
                });
            });
        };
        const problems = [];
        const details = [];
        let mapped = false;
        for (const allow of [false, true]) {
            const session = await openGame(browser, allow ? "host.html?allow" : "host.html", host);
            await waitUntil(() => positions(session).length > 0, "the first trace line", 60000);
            const frame = session.page.frames().find((f) => f.url().endsWith("site/index.html"));
            const layout = await frame.evaluate(readLayout);
            problems.push(...layoutProblems(layout, false), ...session.errors);
            if ((layout.fullscreen !== null) !== allow) {
                problems.push(`Fullscreen ${layout.fullscreen ? "shown" : "hidden"} with${allow ? "" : "out"} allow`);
            }
            if (!allow) {
                const offset = await session.page.$eval("iframe", (f) => {
                    const r = f.getBoundingClientRect();
                    return { x: r.left, y: r.top };
                });
                const [ok, detail] = await mouseMaps(session, frame, offset);
                mapped = ok;
                details.push(detail);
            }
            await session.page.close();
        }
        return [mapped && problems.length === 0, [...problems, ...details].join("; ")];
    }, ["intercept"]);

    await check("fullscreen: the canvas fills the screen at 4:3 on black, the mouse maps, " +
        "Escape brings the page back as it was", async () => {
        const session = await openPlaying(browser, (page) => page.setViewport({ width: 1000, height: 700 }));
        const { page } = session;
        const before = await page.evaluate(readLayout);
        const problems = [];
        if (before.fullscreen === null) problems.push("no fullscreen button");
        await page.click("#fullscreen");
        await page.waitForFunction(() => document.fullscreenElement !== null, { timeout: 10000 });
        // The screen is what the fullscreen box covers.
        let full = null;
        await waitUntil(async () => {
            full = await page.evaluate(() => {
                const screen = document.fullscreenElement.getBoundingClientRect();
                const c = document.getElementById("canvas").getBoundingClientRect();
                return {
                    screen: [screen.width, screen.height],
                    canvas: { left: c.left, top: c.top, width: c.width, height: c.height },
                    background: getComputedStyle(document.fullscreenElement).backgroundColor,
                    pixels: [document.getElementById("canvas").width, document.getElementById("canvas").height],
                };
            });
            const c = full.canvas;
            return c.width * 3 === c.height * 4 && (full.screen[0] - c.width < 4 || full.screen[1] - c.height < 3);
        }, "the canvas to fill the screen", 10000).catch((e) => problems.push(e.message));
        if (!inside(full.canvas, full.screen)) problems.push(`canvas ${JSON.stringify(full.canvas)} off the screen`);
        if (full.background !== "rgb(0, 0, 0)") problems.push(`background ${full.background}`);
        if (full.pixels.join("x") !== "800x600") problems.push(`drawing buffer ${full.pixels.join("x")}`);
        const [mapped, detail] = await mouseMaps(session, page);
        await page.keyboard.press("Escape");
        await page.waitForFunction(() => document.fullscreenElement === null, { timeout: 10000 })
            .catch(() => problems.push("Escape did not leave fullscreen"));
        let after = null;
        await waitUntil(async () => {
            after = await page.evaluate(readLayout);
            return JSON.stringify(after.canvas) === JSON.stringify(before.canvas);
        }, "the canvas back where it was", 10000).catch(() =>
            problems.push(`canvas ${JSON.stringify(after.canvas)} after, ${JSON.stringify(before.canvas)} before`));
        problems.push(...session.errors);
        await page.close();
        return [mapped && problems.length === 0,
            [...problems, `screen ${full.screen.join("x")}, canvas ${full.canvas.width}x${full.canvas.height}`,
                detail].join("; ")];
    });
}

// ---- The canvas and its buttons whole, everywhere ---------------------------

// The frame the README tells a site to embed the page in, as it writes it.
const readmeFrame = (() => {
    const readme = readFileSync(new URL("../../../README.md", import.meta.url), "utf8");
    const tag = /<iframe src="[^"]*" width="(\d+)" height="(\d+)" allow="fullscreen">/.exec(readme);
    return tag ? [Number(tag[1]), Number(tag[2])] : null;
})();

// A window of a touch screen (a laptop's, a tablet's browser in a window),
// not a phone: the browser's own user agent, no mobile viewport.
const touchWindow = (width, height) =>
    ({ viewport: { width, height, deviceScaleFactor: 1, isMobile: false, hasTouch: true, isLandscape: true } });

// Where the page must show the canvas and every button it shows wholly in
// view: `window` a desktop window, `touch` a window of a touch screen,
// `device` one of puppeteer's phones and tablets, `frame` a frame of that
// size on a site's page (allowed to go fullscreen); `full` goes fullscreen
// by the page's button first. `exact` is the canvas's size that must show.
const wholeRows = [
    { name: "a 700 x 500 window", window: [700, 500] },
    { name: "an 800 x 600 window", window: [800, 600] },
    { name: "a low, wide 1200 x 600 window", window: [1200, 600] },
    { name: "a 1000 x 700 window in fullscreen", window: [1000, 700], full: true },
    { name: "an 800 x 600 frame", frame: [800, 600] },
    { name: "the frame the README suggests", frame: readmeFrame, exact: [800, 600] },
    { name: "an 800 x 600 touch window", touch: [800, 600] },
    { name: "a 640 x 480 touch window", touch: [640, 480] },
    { name: "an 840 x 640 touch window", touch: [840, 640] },
    { name: "an 800 x 600 touch window in fullscreen", touch: [800, 600], full: true },
    { name: "a phone sideways", device: "Pixel 5 landscape" },
    { name: "an iPad sideways", device: "iPad landscape" },
    { name: "an iPad sideways in fullscreen", device: "iPad landscape", full: true },
    { name: "an iPad Pro sideways in fullscreen", device: "iPad Pro landscape", full: true },
    { name: "an iPad Pro 11 sideways in fullscreen", device: "iPad Pro 11 landscape", full: true },
];

// What each row needs of the engine beyond a window and fullscreen.
function wholeNeeds(row) {
    if (row.device && row.full) return ["phones", "device fullscreen"];
    return row.device || row.touch ? ["phones"] : [];
}

// The page as laid out, in the page itself or, with `inFrame`, in the frame
// of the site's page that holds it: the canvas and the buttons shown, the
// screen they must keep within (the window's viewport, or the fullscreen
// box), how far the page has scrolled and how wide it is.
function readWhole(inFrame) {
    const view = inFrame ? document.querySelector("iframe").contentWindow : window;
    const doc = view.document;
    const box = (element) => {
        const r = element.getBoundingClientRect();
        return view.getComputedStyle(element).display === "none" || r.width === 0 ? null
            : { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
    };
    const full = doc.fullscreenElement;
    const fullBox = full && full.getBoundingClientRect();
    return {
        full: full !== null,
        screen: full ? { left: fullBox.left, top: fullBox.top, right: fullBox.right, bottom: fullBox.bottom }
            : { left: 0, top: 0, right: doc.documentElement.clientWidth, bottom: view.innerHeight },
        canvas: box(doc.getElementById("canvas")),
        buttons: Object.fromEntries(["weapon", "slow", "fullscreen"].map((id) => [id, box(doc.getElementById(id))])),
        scroll: [view.scrollX, view.scrollY],
        scrollWidth: doc.documentElement.scrollWidth,
        scrollHeight: doc.documentElement.scrollHeight,
        titleTop: doc.querySelector("h1").getBoundingClientRect().top,
        playing: doc.getElementById("cover").style.display === "none",
    };
}

// Reads the layout until two reads a tenth of a second apart agree: the
// page lays itself out again on each resize, which may come late.
async function settledLayout(page, inFrame) {
    let last = null;
    let layout = null;
    await waitUntil(async () => {
        last = layout;
        layout = await page.evaluate(readWhole, inFrame);
        await new Promise((resolve) => setTimeout(resolve, 100));
        return last !== null && JSON.stringify(last) === JSON.stringify(layout);
    }, "the layout to settle", 10000);
    return layout;
}

const size = (b) => [b.right - b.left, b.bottom - b.top];
const within = (b, s) => b.left >= s.left && b.top >= s.top && b.right <= s.right && b.bottom <= s.bottom;
const overlap = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;

// What is wrong with a layout where the touch buttons should show or not
// (`touch`): the canvas and each button shown must lie wholly on the screen,
// none over another, the canvas at 4:3 and no larger than the game in the
// page; the page must need no scrolling to show them; and the canvas must
// take the room its buttons and margins leave (at most 48 px of margins and
// a 4:3 step of 4 px spare along one side, none of the margins in
// fullscreen), unless it is at the game's size already. On a touch screen,
// a page taller than the window shows none of its title: the window's edge
// cuts no words.
function wholeProblems(layout, touch) {
    const problems = [];
    const { canvas, screen } = layout;
    if (canvas === null) return ["no canvas shows"];
    const [w, h] = size(canvas);
    if (w * 3 !== h * 4) problems.push(`canvas ${w}x${h} not 4:3`);
    if (!layout.full && w > 800) problems.push(`canvas ${w} wide`);
    const shown = Object.entries(layout.buttons).filter(([, b]) => b !== null);
    const want = [...(touch ? ["weapon", "slow"] : []), ...(layout.full ? [] : ["fullscreen"])];
    const names = shown.map(([name]) => name);
    if (names.join() !== want.join()) problems.push(`buttons shown: ${names.join(", ") || "none"}`);
    const boxes = [["canvas", canvas], ...shown];
    const at = (b) => `${b.left},${b.top} to ${b.right},${b.bottom}`;
    for (const [i, [name, b]] of boxes.entries()) {
        if (!within(b, screen)) problems.push(`${name} at ${at(b)}, off the screen ${at(screen)}`);
        for (const [other, c] of boxes.slice(i + 1)) {
            if (overlap(b, c)) problems.push(`${name} at ${at(b)} over ${other} at ${at(c)}`);
        }
    }
    if (!layout.full) {
        if (layout.scrollWidth > screen.right) problems.push(`the page scrolls sideways (${layout.scrollWidth} wide)`);
        if (layout.scroll.some((v) => v !== 0)) problems.push(`the page scrolled to ${layout.scroll.join(",")}`);
        if (touch && layout.scrollHeight > screen.bottom && layout.titleTop < screen.bottom) {
            problems.push(`the title at ${layout.titleTop}, in the window of a page ${layout.scrollHeight} high`);
        }
    }
    const group = {
        left: Math.min(...boxes.map(([, b]) => b.left)), top: Math.min(...boxes.map(([, b]) => b.top)),
        right: Math.max(...boxes.map(([, b]) => b.right)), bottom: Math.max(...boxes.map(([, b]) => b.bottom)),
    };
    const spare = size(screen).map((s, i) => s - size(group)[i]);
    if (!(w === 800 && !layout.full) && Math.min(...spare) > (layout.full ? 4 : 52)) {
        problems.push(`canvas ${w}x${h} leaves ${spare.join(" x ")} px spare around it and its buttons`);
    }
    return problems;
}

async function wholeCases(browser) {
    // The site's pages that hold the game in a frame, beside the game's own
    // folder, so that the frame is of the same site.
    const hostPage = ([width, height]) => {
        const name = `frame-${width}x${height}.html`;
        writeFileSync(join(process.env.COMETFALL_WEB_DIR, name), '<!doctype html><body style="margin:40px">' +
            `<iframe src="site/index.html" width="${width}" height="${height}" style="border:0" ` +
            'allow="fullscreen"></iframe>\n');
        return name;
    };
    for (const row of wholeRows) {
        await check(`${row.name}: the canvas at 4:3 and each of its buttons wholly in view, none over another, ` +
            "nothing to scroll", async () => {
            if (row.frame === null) return [false, "the README suggests no frame"];
            const screen = async (page) => {
                if (row.device) await engine.emulate(page, KnownDevices[row.device]);
                else if (row.touch) await engine.emulate(page, touchWindow(...row.touch));
                else await page.setViewport(row.frame ? { width: 1000, height: 800 }
                    : { width: row.window[0], height: row.window[1] });
            };
            const session = await openGame(browser, row.frame ? hostPage(row.frame) : "site/index.html", screen);
            const { page } = session;
            const inFrame = Boolean(row.frame);
            await waitUntil(async () => (await page.evaluate(readWhole, inFrame)).playing, "the game to start",
                60000);
            const problems = [];
            let layout = await settledLayout(page, inFrame);
            const seen = [];
            const describe = (l) => `${size(l.screen).join("x")}${l.full ? " fullscreen" : ""}: ` +
                `canvas ${size(l.canvas).join("x")} at ${l.canvas.left},${l.canvas.top}`;
            if (row.full) {
                // The page's layout before, then the fullscreen one.
                problems.push(...wholeProblems(layout, Boolean(row.device || row.touch)).map((p) => `page: ${p}`));
                seen.push(describe(layout));
                await page.click("#fullscreen");
                await page.waitForFunction(() => document.fullscreenElement !== null, { timeout: 10000 });
                layout = await settledLayout(page, inFrame);
            }
            problems.push(...wholeProblems(layout, Boolean(row.device || row.touch)));
            if (row.exact && size(layout.canvas).join("x") !== row.exact.join("x")) {
                problems.push(`canvas ${size(layout.canvas).join("x")}, not ${row.exact.join("x")}`);
            }
            seen.push(describe(layout));
            problems.push(...session.errors);
            if (row.full) {
                await page.evaluate(() => document.exitFullscreen());
                await page.waitForFunction(() => document.fullscreenElement === null, { timeout: 10000 });
            }
            await page.close();
            return [problems.length === 0, [...problems, ...seen].join("; ")];
        }, wholeNeeds(row));
    }
}

export default async function screenCases(browser) {
    await deviceCases(browser);
    await touchCases(browser);
    await desktopCases(browser);
    await wholeCases(browser);
}
