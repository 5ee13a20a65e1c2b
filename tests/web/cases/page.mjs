// The game's page as a player meets it: it loads and plays, its clock keeps
// 60 ticks a second, it never shows a cleared canvas, and a hidden page
// stops the clock.
import { check, decodePng, engine, grab, isBlack, openPlaying, waitTicks, waitUntil } from "../lib.mjs";

// Ticks over which the rate is judged: long enough that a slow moment of a
// busy machine, whose ticks the game then plays late, moves the figure little.
const rateWindow = 1200;

export default async function pageCases(browser) {
    let session = null;

    await check("the page loads and plays, with no error in the console", async () => {
        session = await openPlaying(browser);
        await waitTicks(session, 120, "2 s of play, for any error to show");
        const layout = await session.page.evaluate(() => {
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

    await check(`60 ticks a second, within 2, over ${rateWindow / 60} s`, async () => {
        // The page's own clock when it wrote the first and the last tick.
        const first = await session.page.evaluate(() => window.traceTimes.length);
        await waitUntil(() => session.page.evaluate((n) => window.traceTimes.length > n, first + rateWindow),
            `${rateWindow} ticks`, 120000);
        const [from, to] = await session.page.evaluate(
            (a, b) => [window.traceTimes[a], window.traceTimes[b]], first, first + rateWindow);
        const rate = rateWindow / ((to - from) / 1000);
        return [Math.abs(rate - 60) <= 2, `${rate.toFixed(2)} ticks/s over ${((to - from) / 1000).toFixed(2)} s`];
    });

    await check("no cleared canvas is ever shown in 10 s of play", async () => {
        const { page, origin } = session;
        // Keep the ship moving meanwhile, a step every few ticks.
        let moving = true;
        let stuck = null;
        const mover = (async () => {
            for (let i = 0; moving; i++) {
                await page.mouse.move(origin.x + 100 + ((i * 37) % 600), origin.y + 300 + ((i * 23) % 250));
                await waitTicks(session, 3);
            }
        })().catch((error) => (stuck = error));
        // Every frame the compositor makes, as the screencast delivers them,
        // where the engine has one (Chromium's). Half size: quicker to make,
        // and a black canvas is black at any scale.
        const viewport = page.viewport();
        const recording = engine.recordScreen ? await engine.recordScreen(page, 0.5) : null;
        let frames = [];
        try {
            // 10 s of play in the game's ticks, and frames enough to judge.
            await waitTicks(session, 600, "10 s of play");
            if (recording) await waitUntil(() => recording.frames.length >= 20, "20 screencast frames");
        } finally {
            if (recording) frames = await recording.stop();
            moving = false;
            await mover;
        }
        if (stuck) throw stuck;
        let black = 0;
        for (const data of frames) {
            const image = decodePng(data);
            const s = image.width / viewport.width;
            if (isBlack(image, Math.round(origin.x * s), Math.round(origin.y * s), s)) black++;
        }
        const sampled = { frames: frames.length, black };
        // And ten screenshots of the canvas.
        let blackShots = 0;
        for (let i = 0; i < 10; i++) {
            if (isBlack(await grab(page, origin))) blackShots++;
            await waitTicks(session, 5);
        }
        const ok = sampled.black === 0 && blackShots === 0;
        const screencast = recording ? `${sampled.black} black of ${sampled.frames} screencast frames`
            : "no screencast in this engine";
        return [ok, `${screencast}, ${blackShots} black of 10 screenshots`];
    }, ["moving pointer"]);

    await check("a hidden page stops the clock, and no burst of ticks follows", async () => {
        const { page } = session;
        const show = await engine.hide(browser, page);
        const state = await page.evaluate(() => document.visibilityState);
        if (state !== "hidden") {
            await show();
            return [false, `the page did not become hidden (${state})`];
        }
        // Hidden for 10 s of the wall clock: a hidden page writes nothing,
        // so nothing in it can count this time.
        await new Promise((resolve) => setTimeout(resolve, 10000));
        await show();
        await waitUntil(() => page.evaluate(() => document.visibilityState === "visible"), "the page shown again");
        // When the page itself saw the changes.
        const changes = await page.evaluate(() => window.visibilityTimes);
        const hiddenAt = changes.findLast(([state]) => state === "hidden")[1];
        const shownAt = changes.findLast(([state]) => state === "visible")[1];
        // The next 180 ticks after it was shown: 3 s of a clock that
        // restarted, or a fraction of a second of a burst of the hidden
        // time's 600.
        const ticksAfter = (from) => window.traceTimes.filter((t) => t >= from).length;
        await waitUntil(async () => (await page.evaluate(ticksAfter, shownAt)) >= 180, "180 ticks after the show");
        const times = await page.evaluate(() => window.traceTimes);
        const between = (from, to) => times.filter((t) => t >= from && t < to).length;
        const whileHidden = between(hiddenAt, shownAt);
        // The ticks owed for the visible time up to the hide are still played
        // after it: as many as the game was behind then, a few on a quiet
        // machine, more on a busy one. The clock keeps 60 a second, so every
        // tick of the 20 s before the hide tells how many ticks were due at
        // the hide, and the one written the least late tells best.
        const writtenBefore = between(0, hiddenAt);
        let due = writtenBefore;
        times.forEach((t, k) => {
            if (t >= hiddenAt - 20000 && t < hiddenAt) due = Math.max(due, k + 1 + ((hiddenAt - t) * 60) / 1000);
        });
        const owed = Math.round(due - writtenBefore);
        // The first wake-up of a hidden page may come a second late.
        const late = between(hiddenAt + 1500, shownAt);
        const after = times.filter((t) => t >= shownAt);
        const seconds = (after[179] - shownAt) / 1000;
        // Hidden: the owed ticks and at most half a second more (a running
        // clock would give 600), and none after the first wake-up. Shown:
        // ticks no faster than 60 a second (a busy machine makes them later,
        // never sooner).
        const ok = late === 0 && whileHidden - owed <= 30 && seconds >= 2.5;
        return [ok, `${whileHidden} ticks while hidden, ${owed} owed at the hide, ` +
            `${late} after its first 1.5 s; then 180 ticks in ${seconds.toFixed(2)} s`];
    }, ["hide"]);

    if (session) await session.page.close();
}
