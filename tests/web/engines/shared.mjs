// What the two engines driven by puppeteer do alike.

// Hides a page of puppeteer's as a player does, by bringing another tab to
// the front of its window; the function returned shows it again.
export async function hideBehindTab(browser, page) {
    const other = await browser.newPage();
    await other.bringToFront();
    return async () => {
        await page.bringToFront();
        await other.close();
    };
}
