// The page on a phone's home screen and without the network: its manifest,
// its service worker keeping one build's files, a new build deployed over an
// old one, and the page where service workers are unavailable. Each case in
// a browser of its own, whose profile starts with no worker and no cache.
import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import { appendFileSync, cpSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { check, grab, isBlack, launch, openGame, openPlaying, waitTicks, waitUntil } from "../lib.mjs";

const webDir = process.env.COMETFALL_WEB_DIR;
const workerScript = join(webDir, "../../tools/web/worker.sh");

// The files the worker keeps, by its own list in sw.js.
const keptFiles = (dir) => Object.keys(JSON.parse(
    /const files = (\{[^}]*\});/.exec(readFileSync(join(dir, "sw.js"), "utf8"))[1]));
const buildName = (dir) => /const build = "([0-9a-f]+)";/.exec(readFileSync(join(dir, "sw.js"), "utf8"))[1];
const sha256 = (file) => createHash("sha256").update(readFileSync(file)).digest("hex");

// A copy of the built site in build/web/NAME, served at the same address.
function deploy(name, from = join(webDir, "site")) {
    const dir = join(webDir, name);
    rmSync(dir, { recursive: true, force: true });
    cpSync(from, dir, { recursive: true });
    return dir;
}

// The page's service worker once it is active, and the caches it sees.
const workerActive = (page) => page.evaluate(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    return Boolean(registration && registration.active && registration.active.state === "activated");
});
const cacheNames = (page) => page.evaluate(() => caches.keys());

// Waits for the page's first trace line; its ticks from then are the game's.
async function waitPlaying(session, what) {
    await waitUntil(() => session.ticks > 0, `${what}: the first trace line`, 60000);
    await waitTicks(session, 60, `${what}: a second of play`);
}

// Ticks a second by the page's own clock, over 10 s of play after its first
// two seconds (a busy machine's start-up may leave ticks to catch up).
async function tickRate(page) {
    const [skip, count] = [120, 600];
    await waitUntil(() => page.evaluate((n) => window.traceTimes.length > n, skip + count),
        `${(skip + count) / 60} s of play`, 120000);
    return page.evaluate((a, n) => (n * 1000) / (window.traceTimes[a + n] - window.traceTimes[a]), skip, count);
}

export default async function offlineCases() {
    await check("Chromium reads the manifest with no error and finds the page installable", async () => {
        const browser = await launch();
        try {
            const session = await openPlaying(browser);
            const cdp = await session.page.createCDPSession();
            await waitUntil(() => workerActive(session.page), "the service worker to be active");
            const manifest = await cdp.send("Page.getAppManifest");
            const { installabilityErrors } = await cdp.send("Page.getInstallabilityErrors");
            const parsed = JSON.parse(manifest.data);
            const sizes = parsed.icons.map((icon) => `${icon.sizes}${icon.purpose === "maskable" ? " maskable" : ""}`);
            const ok = manifest.errors.length === 0 && installabilityErrors.length === 0 &&
                manifest.url.endsWith("/site/manifest.webmanifest") && parsed.name === "Cometfall" &&
                ["192x192", "512x512", "512x512 maskable"].every((size) => sizes.includes(size)) &&
                !/https?:/.test(manifest.data) && session.errors.length === 0;
            return [ok, JSON.stringify({ errors: manifest.errors, installabilityErrors, sizes, pageErrors: session.errors })];
        } finally {
            await browser.close();
        }
    }, ["devtools"]);

    await check("after a first visit, the page plays again with the network cut (from the zip, unpacked)", async () => {
        const browser = await launch();
        try {
            // tools/web/test.sh unpacks the zip into build/web/unzipped: the
            // site from another folder, as a game site serves the zip.
            const session = await openGame(browser, "unzipped/index.html");
            const page = session.page;
            await waitPlaying(session, "the first visit");
            await waitUntil(() => workerActive(page), "the service worker to be active");
            await page.setOfflineMode(true);
            session.errors.length = 0;
            await page.reload();
            // The reloaded page's own ticks.
            const rate = await tickRate(page);
            const drawn = !isBlack(await grab(page, await page.$eval("#canvas", (c) => c.getBoundingClientRect().toJSON())));
            const errors = [...session.errors];
            // The network is cut indeed: a file the worker does not keep cannot be had.
            const licence = await page.evaluate(() =>
                fetch("licences/zlib.txt").then(() => "fetched", () => "no network"));
            const ok = Math.abs(rate - 60) <= 2 && drawn && errors.length === 0 && licence === "no network";
            return [ok, `${rate.toFixed(2)} ticks/s over 10 s, canvas ${drawn ? "drawn" : "black"}, licence: ${licence}` +
                (errors.length ? `, errors: ${errors.join(" | ")}` : "")];
        } finally {
            await browser.close();
        }
    }, ["devtools"]);

    await check("a new build deployed over the old: the next visits play it whole, and the old cache is gone", async () => {
        // The second build: the same site with a changed page and script, and
        // its own worker, written as the build writes it.
        const second = deploy("second");
        const marker = '<meta name="cometfall-build" content="second">';
        const index = readFileSync(join(second, "index.html"), "utf8");
        writeFileSync(join(second, "index.html"), index.replace("<head>", `<head>\n${marker}`));
        appendFileSync(join(second, "cometfall.js"), '\nvar cometfallBuild = "second";\n');
        execFileSync(workerScript, [second]);
        const dir = deploy("deployed");
        const [oldName, newName] = [`cometfall-${buildName(dir)}`, `cometfall-${buildName(second)}`];
        const seen = [];
        // Which build a page runs: its page and its script, each by its marker.
        const buildOf = (page) => page.evaluate(() =>
            `page ${document.querySelector('meta[name="cometfall-build"]') ? "second" : "first"}, ` +
            `script ${typeof cometfallBuild === "undefined" ? "first" : cometfallBuild}`);
        const visit = async (browser, what) => {
            const session = await openGame(browser, "deployed/index.html");
            await waitPlaying(session, what);
            return session;
        };
        const browser = await launch();
        try {
            let session = await visit(browser, "the first visit");
            await waitUntil(() => workerActive(session.page), "the first build's worker to be active");
            seen.push(`first visit: ${await buildOf(session.page)}, caches ${await cacheNames(session.page)}`);
            const firstOk = (await cacheNames(session.page)).join() === oldName;
            await session.page.close();

            // Halfway through a deploy: the new page and worker, the old script.
            for (const name of ["index.html", "sw.js"]) cpSync(join(second, name), join(dir, name));
            session = await visit(browser, "the visit halfway through the deploy");
            // The new worker's try to install (the browser's own, on the
            // visit, may be over already: this one is then a second), and
            // how it ended.
            const halfway = await session.page.evaluate(async () => {
                const registration = await navigator.serviceWorker.getRegistration();
                const tried = registration.installing ? [registration.installing] : [];
                registration.addEventListener("updatefound", () => tried.push(registration.installing));
                await registration.update().catch(() => {});
                const end = Date.now() + 30000;
                while (tried.length === 0 || tried.some((worker) => worker.state === "installing")) {
                    if (Date.now() > end) return "still installing";
                    await new Promise((resolve) => setTimeout(resolve, 20));
                }
                return tried.map((worker) => worker.state).join();
            });
            const halfBuild = await buildOf(session.page);
            const halfCaches = (await cacheNames(session.page)).join();
            seen.push(`halfway: ${halfBuild}, new worker ${halfway}, caches ${halfCaches}`);
            const halfOk = halfBuild === "page first, script first" &&
                halfway.split(",").every((state) => state === "redundant") && halfCaches === oldName;
            await session.page.close();

            // The deploy complete: this visit still plays the old build while
            // the new one installs and takes over.
            for (const name of readdirSync(second)) cpSync(join(second, name), join(dir, name), { recursive: true });
            session = await visit(browser, "the visit after the deploy");
            await waitUntil(async () => (await cacheNames(session.page)).join() === newName,
                "the new build's cache alone", 60000);
            await waitTicks(session, 60, "play after the new build took over");
            seen.push(`after the deploy: ${await buildOf(session.page)}, plays on`);
            await session.page.close();

            session = await visit(browser, "the next visit");
            const page = session.page;
            const nextBuild = await buildOf(page);
            const names = await cacheNames(page);
            // Every file the new worker keeps is the new build's.
            const cached = await page.evaluate(async (name) => {
                const cache = await caches.open(name);
                const hex = (b) => Array.from(new Uint8Array(b), (x) => x.toString(16).padStart(2, "0")).join("");
                const sums = {};
                for (const request of await cache.keys()) {
                    const body = await (await cache.match(request)).arrayBuffer();
                    sums[new URL(request.url).pathname.split("/").pop()] = hex(await crypto.subtle.digest("SHA-256", body));
                }
                return sums;
            }, newName);
            const files = keptFiles(second);
            const stale = files.filter((name) => cached[name] !== sha256(join(second, name)));
            seen.push(`next visit: ${nextBuild}, caches ${names}, files not the new build's: ${stale.join() || "none"}`);
            const ok = firstOk && halfOk && nextBuild === "page second, script second" &&
                names.join() === newName && Object.keys(cached).length === files.length && stale.length === 0 &&
                session.errors.length === 0;
            return [ok, seen.join("; ") + (session.errors.length ? `; errors: ${session.errors.join(" | ")}` : "")];
        } finally {
            await browser.close();
        }
    }, ["devtools"]);

    // Where the browser has no service workers for the page, or refuses it one.
    const unavailable = [
        ["absent (a page over plain HTTP from another machine)",
            () => { delete Navigator.prototype.serviceWorker; }],
        ["refusing to be read (a sandboxed frame)",
            () => Object.defineProperty(Navigator.prototype, "serviceWorker", {
                get() { throw new DOMException("The document is sandboxed", "SecurityError"); },
            })],
        ["refusing to register (a frame whose storage is blocked)",
            () => { ServiceWorkerContainer.prototype.register = () => Promise.reject(new DOMException("Storage blocked", "SecurityError")); }],
        ["throwing as it is asked to register",
            () => { ServiceWorkerContainer.prototype.register = () => { throw new TypeError("no workers here"); }; }],
    ];
    await check("with service workers unavailable, the page plays as without them", async () => {
        const browser = await launch();
        try {
            const seen = [];
            let ok = true;
            for (const [what, setUp] of unavailable) {
                const session = await openGame(browser, "site/index.html", async (page) => {
                    await page.setViewport({ width: 1000, height: 900 });
                    await page.evaluateOnNewDocument(setUp);
                });
                await waitPlaying(session, what);
                await waitTicks(session, 120, `${what}: two more seconds of play`);
                const cover = await session.page.$eval("#cover", (element) => element.style.display);
                const errors = session.errors;
                const fine = cover === "none" && errors.length === 0;
                ok &&= fine;
                seen.push(`${what}: ${fine ? "plays" : `cover ${cover}, errors ${errors.join(" | ")}`}`);
                await session.page.close();
            }
            return [ok, seen.join("; ")];
        } finally {
            await browser.close();
        }
    }, ["devtools"]);
}
