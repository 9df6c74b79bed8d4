// Times an update record page in headless Chromium, for pages too large for the test suite:
//   node tests/browser/measure_page.mjs <page.html> [rounds]
// Prints, per round, the time from navigation to the first frame after the load event, then the
// time each switch to the next view takes until the next frame has been drawn, through every
// view and back to the first. The html2canvas request is refused: saving is not timed.
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';

const [file, roundsText = '1'] = process.argv.slice(2);
if (!file) {
    console.error('usage: node measure_page.mjs <page.html> [rounds]');
    process.exit(2);
}
const rounds = Number(roundsText);

// Resolves once the frame after the current task has been laid out and painted.
const nextFrame = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));

const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM ?? '/usr/bin/chromium',
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking',
        '--disable-component-update', '--no-first-run'],
});
try {
    for (let round = 1; round <= rounds; round++) {
        const context = await browser.newContext({ viewport: { width: 1366, height: 768 } });
        await context.route('**/*', (route) => (route.request().url().startsWith('file:') ? route.continue() : route.abort()));
        const page = await context.newPage();
        const start = Date.now();
        await page.goto(pathToFileURL(path.resolve(file)).href, { waitUntil: 'load', timeout: 600000 });
        await page.evaluate(`(${nextFrame})()`);
        const load = Date.now() - start;
        const views = await page.evaluate(() => presentViews().map((view) => view.id));
        const switches = [];
        for (const id of [...views.slice(1), views[0]]) {
            switches.push(await page.evaluate(async ({ frame, view }) => {
                const began = performance.now();
                showView(view);
                await (new Function(`return (${frame})();`))();
                return Math.round(performance.now() - began);
            }, { frame: nextFrame.toString(), view: id }));
        }
        const elements = await page.evaluate(() => document.getElementsByTagName('*').length);
        console.log(`round ${round}: load ${load} ms, view switches ${switches.join(' / ')} ms, ${elements} elements`);
        await context.close();
    }
} finally {
    await browser.close();
}
