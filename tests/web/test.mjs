// The browser build in one engine (COMETFALL_WEB_ENGINE: chromium, firefox
// or webkit): every file of cases in turn, each case printing PASS, FAIL or
// SKIP (with the reason the engine cannot run it) with what it saw; the last
// line counts them, and any failure ends with status 1. tools/web/test.sh
// runs this once per engine (lib.mjs says with what).
//
// A file of cases exports one function, given a browser to open its pages
// in (it may launch its own); it reports each case through check(). A new
// file joins the run by its name in this list.
import { counts, engine, launch, report } from "./lib.mjs";

const files = ["page", "controls", "screens", "boards", "failures", "offline"];
// COMETFALL_WEB_FILES, when set, names the files to run (by commas).
const chosen = process.env.COMETFALL_WEB_FILES ? process.env.COMETFALL_WEB_FILES.split(",") : files;

const summary = (failed) =>
    `${engine.name}: ${counts.passed} passed, ${failed} failed, ${counts.skipped} skipped`;

async function main() {
    const suites = [];
    for (const name of chosen) suites.push((await import(`./cases/${name}.mjs`)).default);
    const browser = await launch();
    try {
        for (const [i, suite] of suites.entries()) {
            // A file that fails outside its cases counts once, and the next runs.
            await suite(browser).catch((error) =>
                report(`the ${chosen[i]} cases ran to their end`, false, String(error)));
        }
    } finally {
        await browser.close();
    }
    console.log(summary(counts.failed));
    process.exit(counts.failed === 0 ? 0 : 1);
}

main().catch((error) => {
    console.log(`FAIL [${engine.name}] the test driver itself (${error})`);
    console.log(summary(counts.failed + 1));
    process.exit(1);
});
