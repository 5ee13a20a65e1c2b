// The mouse plays the game: the pointer moves the ship, button 1 fires in the
// weapon mode that button 2 picks, button 3 slows the comets. The reads of
// the bullets and the comets serve the touch cases too (screens.mjs).
import { check, moveShip, openPlaying, probe, waitUntil } from "../lib.mjs";

// The white pixels of the reads made over the next `ticks` ticks.
export async function whiteOver(session, ticks) {
    const seen = [];
    const until = session.ticks + ticks;
    do seen.push((await probe(session.page, "white")).found);
    while (session.ticks < until);
    return seen;
}

// Waits until a read of the canvas shows no bullet anywhere.
export async function noBullets(session) {
    await waitUntil(async () => (await probe(session.page, "white")).found.length === 0,
        "every bullet gone through the top");
}

// The bullets of one sample in the column at x (within 4 px): how many
// separate discs, counted by gaps along y.
export function discsAt(sample, x) {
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
export const mostDiscs = (samples, x) => Math.max(0, ...samples.map((s) => discsAt(s, x)));

// A shot leaves the muzzle 17 px above the ship's middle and rises 10 px a
// tick in mode 0 (the same figures as the game's): from the ship at y 560,
// it is gone through the top after 55 ticks. The ship stands at x 400 (or
// another multiple of 40), half way between two columns of comets and
// beyond the reach of both (a comet takes a bullet within 18 px of its
// middle): nothing there takes the shot, though a comet or a block drawn over
// it may hide it.
const shipX = 400;
const muzzleY = 560 - 17;
const riseMode0 = 10;
export const flightTicks = Math.ceil(muzzleY / riseMode0) + 1;
// The ticks the game may still play before it takes a press the page has
// got: those it owes for the time the browser had the page's thread.
export const pressSlack = 10;

// True when frame `f` shows no rock in the column from as high as a shot
// pressed at tick `pressed` may have risen down to the ship at row `shipY`,
// where a comet could hide it; a comet above the shot hides nothing, and
// the ship's own image (90 x 60, centred on it) is no comet.
export function shotPathClear(f, pressed, shipY) {
    const top = muzzleY - riseMode0 * (f.ticks - pressed + 1) - 10;
    return !f.rock.some(([rockTop, rockBottom]) => rockBottom >= top && rockTop < shipY - 30);
}

// One press of button 1 in mode 0 (`press`, a click or a touch), held over
// the whole flight until `release`, with every frame the page draws watched
// in the ship's column. What the frames say:
// "one" (exactly one shot, rising), "more" (a second disc, or a shot lower
// than the one before: a second shot), "none" (frames that had a clear view
// of the shot's path showed no shot), or "unseen" (no frame had a clear view:
// the page drew too few frames of the flight, or comets stood in the way).
async function pressAndWatch(session, [x, y], press, release) {
    const { page } = session;
    await page.evaluate((column) => window.watchColumn(column), x);
    const pressesBefore = await page.evaluate(() => window.pressTicks.length);
    await press();
    await waitUntil(() => page.evaluate((n) => window.pressTicks.length > n, pressesBefore), "the page to get the press");
    // The ticks written when the page got the press: the game takes it in
    // its next pass, after at most the few ticks it still owes (pressSlack).
    const pressed = await page.evaluate(() => window.pressTicks[window.pressTicks.length - 1]);
    const end = pressed + flightTicks + pressSlack;
    await waitUntil(() => page.evaluate((t) => window.traceTimes.length > t, end), "the shot's flight to end", 60000);
    await release();
    const frames = (await page.evaluate(() => window.endWatch())).filter(
        (f) => f.ticks >= pressed && f.ticks <= end);
    frames.sort((a, b) => a.frame - b.frame);
    const sightings = frames.filter((f) => f.discs.length > 0);
    // A frame that must show the shot: drawn when the shot has flown at
    // least one tick however late the game took the press, and is not yet
    // gone; with no rock in the column from as high as the shot may be down
    // to the ship, where a comet could hide it.
    const clearView = (f) => {
        const flown = f.ticks - pressed;
        if (flown - pressSlack < 1 || flown > flightTicks - 2) return false;
        return shotPathClear(f, pressed, y);
    };
    const viewed = frames.filter(clearView).length;
    const ys = sightings.map((f) => f.discs.join("+"));
    const path = ys.length ? `y ${ys[0]} to ${ys[ys.length - 1]}` : "-";
    const detail = `${frames.length} frames drawn in the flight, ${viewed} with a clear view; ` +
        `a shot in ${sightings.length} (${path})`;
    const rising = sightings.every((f, i) => i === 0 || f.discs[0] < sightings[i - 1].discs[0]);
    if (sightings.some((f) => f.discs.length > 1) || !rising) return { seen: "more", detail };
    if (sightings.length > 0) return { seen: "one", detail };
    return { seen: viewed > 0 ? "none" : "unseen", detail };
}

// One shot in mode 0 from one press, decided by the first press whose
// flight a frame saw with a clear view: pressed again only while the flights
// go unseen, never after one that was seen, with or without its shot.
export async function firstShotSeen(session, ship, press, release) {
    const tries = [];
    for (let i = 0; i < 5; i++) {
        const watched = await pressAndWatch(session, ship, press, release);
        tries.push(`${watched.seen}: ${watched.detail}`);
        if (watched.seen !== "unseen") {
            const said = i === 0 ? "first press" : `press ${i + 1}, the ones before unseen`;
            return [watched.seen === "one", `${said}; ${tries.join(" | ")}`];
        }
        console.log(`  (flight ${i + 1} unseen: ${watched.detail}; pressing again)`);
        await noBullets(session);
    }
    return [false, `no flight seen in ${tries.length} presses; ${tries.join(" | ")}`];
}

// How far the comets fall per tick, after `press` (when given: a click or a
// tap that toggles slow comets) has reached the page: where the topmost
// comet of each column ends, in two frames the game drew 12 to 36 ticks
// apart, each read with the ticks it shows, both drawn well after the game
// must have taken the press (the ticks are the page's own: the trace reaches
// this process late on a busy machine). The median over the columns whose
// comet moved down: blocks stand still, and a column may gain or lose its
// topmost comet in between.
export async function cometFall(session, press) {
    const { page } = session;
    let from = 0;
    if (press) {
        const pressesBefore = await page.evaluate(() => window.pressTicks.length);
        await press();
        await waitUntil(() => page.evaluate((n) => window.pressTicks.length > n, pressesBefore),
            "the page to get the press");
        from = (await page.evaluate((n) => window.pressTicks[n], pressesBefore)) + 3 * pressSlack;
    }
    let first = null;
    let second = null;
    await waitUntil(async () => {
        const read = await probe(page, "comets");
        if (read.ticks < from) return false;
        // A first frame too long ago is replaced by the one just read.
        if (first === null || read.ticks > first.ticks + 36) first = read;
        else if (read.ticks >= first.ticks + 12) second = read;
        return second !== null;
    }, "two frames drawn 12 to 36 ticks apart");
    const elapsed = second.ticks - first.ticks;
    const falls = [];
    for (let c = 0; c < 20; c++) {
        const [a, b] = [first.tops[c], second.tops[c]];
        if (a !== null && b !== null && b > a) falls.push((b - a) / elapsed);
    }
    falls.sort((p, q) => p - q);
    return falls.length ? Number(falls[Math.floor(falls.length / 2)].toFixed(2)) : NaN;
}

export default async function controlCases(browser) {
    const session = await openPlaying(browser);
    const { page, origin } = session;
    const x = shipX;

    await check("a real pointer motion moves the ship", async () => {
        await moveShip(session, 300, 450);
        await moveShip(session, 610, 222);
        return [true, "trace showed 300:450, then 610:222"];
    });

    await check("the first click of a page fires one shot in mode 0, and holding fires no more", async () => {
        await moveShip(session, x, 560);
        return firstShotSeen(session, [x, 560], () => page.mouse.down({ button: "left" }),
            () => page.mouse.up({ button: "left" }));
    });

    await check("button 1 fires, button 2 cycles the weapon mode", async () => {
        await moveShip(session, x, 560);
        await noBullets(session);
        const before = await whiteOver(session, 18);
        // Button 2 once: mode 1, a stream while held.
        await page.mouse.click(origin.x + x, origin.y + 560, { button: "right" });
        await page.mouse.down({ button: "left" });
        const held1 = await whiteOver(session, 30);
        await page.mouse.up({ button: "left" });
        await noBullets(session);
        // Twice more: mode 3, two discs beside x and none on it.
        await page.mouse.click(origin.x + x, origin.y + 560, { button: "right" });
        await page.mouse.click(origin.x + x, origin.y + 560, { button: "right" });
        await page.mouse.down({ button: "left" });
        const held3 = await whiteOver(session, 30);
        await page.mouse.up({ button: "left" });
        await page.mouse.click(origin.x + x, origin.y + 560, { button: "right" }); // back to 0
        const seen = {
            before: before.flat().length,
            mode1: mostDiscs(held1, x),
            mode3: [mostDiscs(held3, x - 15), mostDiscs(held3, x), mostDiscs(held3, x + 15)],
        };
        const ok =
            seen.before === 0 &&
            seen.mode1 >= 3 &&
            seen.mode3[0] >= 3 &&
            seen.mode3[1] === 0 &&
            seen.mode3[2] >= 3;
        return [ok, JSON.stringify(seen)];
    }, ["right and middle buttons"]);

    await check("button 3 slows the comets, and again brings them back", async () => {
        const button3 = () => page.mouse.click(origin.x + 400, origin.y + 560, { button: "middle" });
        const normal = await cometFall(session);
        const slow = await cometFall(session, button3);
        const again = await cometFall(session, button3);
        // Full speed is 5 px a tick, slow 1; a read may pair two different
        // comets in a column, so the figures only need to fall on each side.
        const ok = normal >= 2.5 && slow <= 1.5 && again >= 2.5;
        return [ok, `fall per tick: ${normal}, slow ${slow}, again ${again}`];
    }, ["right and middle buttons"]);

    await page.close();
}
