// The update record page's script in headless Chromium. Pages come from the real page writer
// (SAMPLE_REPORT_PAGE); they carry html2canvas themselves, and every request that leaves the page's
// own file is refused and counted: the pages work offline.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import axe from 'axe-core';
import { launchChromium } from './chromium.mjs';
import { closestLook } from './colour_distance.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const samplePageWriter = process.env.SAMPLE_REPORT_PAGE;
const html2canvasSource = readFileSync(path.join(here, 'node_modules/html2canvas/dist/html2canvas.min.js'), 'utf8');
const html2canvasLicence = readFileSync(path.join(here, 'node_modules/html2canvas/LICENSE'), 'utf8');
const outputName = '更新記録_テスト';

assert.ok(samplePageWriter, 'SAMPLE_REPORT_PAGE must name the sample page writer (run through ctest)');

const workFolder = mkdtempSync(path.join(tmpdir(), 'lampwright-browser-'));
let browser;

function writeSamplePage(variant, name) {
    const folder = mkdtempSync(path.join(workFolder, `${variant}-`));
    execFileSync(samplePageWriter, [variant, name], { cwd: folder, stdio: ['ignore', 'ignore', 'inherit'] });
    return path.join(folder, `${name}.html`);
}

const fullPage = () => writeSamplePage('full', outputName);

const desktop = { viewport: { width: 1100, height: 900 } };
const phone = { viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true, deviceScaleFactor: 3 };

// The requests of the pages opened that left their own file, all refused.
const requestsOut = [];

// A page with every request but its own file refused, so nothing leaves the machine.
async function openPage(file, { device = desktop } = {}) {
    const context = await browser.newContext({ acceptDownloads: true, ...device });
    await context.route('**/*', (route) => {
        const url = route.request().url();
        if (url.startsWith('file:')) return route.continue();
        requestsOut.push(url);
        return route.abort();
    });
    const page = await context.newPage();
    await page.goto(pathToFileURL(file).href, { waitUntil: 'load' });
    return page;
}

// Counts html2canvas's drawings from now on in window.drawings.
const countDrawings = (page) => page.evaluate(() => {
    window.drawings = 0;
    const draw = window.html2canvas;
    window.html2canvas = (...args) => { window.drawings++; return draw(...args); };
});
const display = (page, id) => page.evaluate((elementId) => getComputedStyle(document.getElementById(elementId)).display, id);
const hasClass = (locator, name) => locator.evaluate((element, className) => element.classList.contains(className), name);
const sectionNamed = (page, heading) => page.locator('.section', { has: page.locator('h3', { hasText: heading }) });
const rowTitled = (page, title) => page.locator('li', { has: page.locator('.title', { hasText: title }) });
const viewButton = (page, name) => page.locator('.view-btn', { hasText: name });
// Pressed where it stands: on a phone the panel floats over the rows, and a long view moves a
// button it has to scroll to.
const showTimeline = (page) => viewButton(page, '差分タイムライン').dispatchEvent('click');
const pressSave = async (page, choice) => {
    await page.locator('#saveBtn').dispatchEvent('click');
    await page.locator('.save-choices .control-btn', { hasText: choice }).dispatchEvent('click');
};

before(async () => {
    browser = await launchChromium();
});

after(async () => {
    await browser?.close();
    rmSync(workFolder, { recursive: true, force: true });
});

describe('html2canvas in the page', () => {
    test('is the npm package\'s html2canvas 1.4.1, byte for byte, with its licence, at the end of the page', () => {
        // The page ends its lines with CR LF.
        const html = readFileSync(fullPage(), 'utf8').replaceAll('\r\n', '\n');
        const packageJson = JSON.parse(readFileSync(path.join(here, 'node_modules/html2canvas/package.json'), 'utf8'));
        assert.equal(packageJson.version, '1.4.1');
        const element = `<script>\n/*\n${html2canvasLicence.trimEnd()}\n*/\n${html2canvasSource.trimEnd()}\n</script>\n`;
        assert.ok(html.endsWith(`${element}</body>\n</html>\n`), 'the library and its licence close the page');
        assert.doesNotMatch(html, /<script[^>]*\ssrc=/, 'no script is fetched');
    });

    test('saves a picture with no network at all, and the page asks nothing of it', async () => {
        const before = requestsOut.length;
        const page = await openPage(fullPage());
        assert.equal(await page.evaluate(() => typeof html2canvas), 'function');
        pngSize(await savedPicture(page));
        assert.deepEqual(requestsOut.slice(before), []);
        await page.context().close();
    });
});

describe('view switch', () => {
    const pressed = (page) => page.locator('.view-btn').evaluateAll((buttons) => buttons
        .map((button) => `${button.textContent}:${button.getAttribute('aria-pressed')}`));

    test('names every view, marks the one shown, and shows the one pressed', async () => {
        const page = await openPage(fullPage());
        assert.deepEqual(await pressed(page), ['差分リスト:true', '差分タイムライン:false']);
        assert.equal(await display(page, 'diffView'), 'flex');
        assert.equal(await display(page, 'timelineView'), 'none');

        await viewButton(page, '差分タイムライン').click();
        assert.deepEqual(await pressed(page), ['差分リスト:false', '差分タイムライン:true']);
        assert.equal(await display(page, 'diffView'), 'none');
        assert.equal(await display(page, 'timelineView'), 'block');
        assert.ok(await page.locator('.timeline-item').first().isVisible());
        // The current view is told apart by more than a word: its button is filled.
        const colours = await page.locator('.view-btn').evaluateAll((buttons) => buttons
            .map((button) => getComputedStyle(button).backgroundColor));
        assert.notEqual(colours[0], colours[1]);

        await viewButton(page, '差分リスト').click();
        assert.deepEqual(await pressed(page), ['差分リスト:true', '差分タイムライン:false']);
        assert.equal(await display(page, 'diffView'), 'flex');
        assert.equal(await display(page, 'timelineView'), 'none');
        await page.context().close();
    });

    test('leaves out the switch when the options asked for a timeline that came out empty', async () => {
        const page = await openPage(writeSamplePage('single-view', outputName));
        assert.equal(await page.locator('#timelineView').count(), 0);
        assert.equal(await page.locator('#viewSwitch').count(), 0);
        assert.equal(await display(page, 'diffView'), 'flex');
        await page.context().close();
    });
});

describe('layout editing', () => {
    test('shows check boxes, marks clicked rows, and hides them with a count on leaving', async () => {
        const page = await openPage(fullPage());
        const hardSection = sectionNamed(page, '新規 HC');
        const bpSection = sectionNamed(page, 'BP更新');
        const firstRow = rowTitled(page, 'ありふれた☆ハードクリア').first();
        assert.equal(await firstRow.locator('.row-checkbox').isVisible(), false);

        // Outside edit mode a click on a row selects nothing.
        await firstRow.click();
        assert.equal(await firstRow.locator('.row-checkbox').isChecked(), false);

        await page.getByRole('button', { name: 'レイアウト編集' }).click();
        assert.equal(await hasClass(page.locator('body'), 'edit-mode'), true);
        assert.equal(await firstRow.locator('.row-checkbox').isVisible(), true);

        // A click on the row flips its box; a click on the box itself flips it once.
        await firstRow.locator('.title').click();
        assert.equal(await firstRow.locator('.row-checkbox').isChecked(), true);
        assert.equal(await hasClass(firstRow, 'marked-for-deletion'), true);
        const bpRows = bpSection.locator('li');
        await bpRows.nth(0).locator('.row-checkbox').click();
        await bpRows.nth(1).locator('.levels').click();
        await bpRows.nth(2).locator('.title').click();
        await bpRows.nth(2).locator('.title').click();
        assert.deepEqual(await bpRows.evaluateAll((rows) => rows.slice(0, 3).map((row) => row.querySelector('.row-checkbox').checked)),
            [true, true, false]);
        assert.equal(await hasClass(bpRows.nth(2), 'marked-for-deletion'), false);

        await page.getByRole('button', { name: 'レイアウト編集' }).click();
        assert.equal(await hasClass(page.locator('body'), 'edit-mode'), false);
        assert.equal(await firstRow.isVisible(), false);
        assert.equal(await bpRows.nth(0).isVisible(), false);
        assert.equal(await bpRows.nth(2).isVisible(), true);
        assert.equal(await hardSection.isVisible(), true, 'a section with every row hidden stays');
        const hardCount = hardSection.locator('.hidden-count');
        assert.equal(await hardCount.textContent(), '+1件');
        assert.equal(await hardCount.isVisible(), true);
        assert.equal(await bpSection.locator('.hidden-count').textContent(), '+2件');
        assert.equal(await sectionNamed(page, '新規 NC').locator('.hidden-count').isVisible(), false);

        // Back in edit mode every row is shown again for a new choice, without counts.
        await page.getByRole('button', { name: 'レイアウト編集' }).click();
        assert.equal(await firstRow.isVisible(), true);
        assert.equal(await hardCount.isVisible(), false);
        await page.context().close();
    });

    test('hides checked timeline items on leaving edit mode', async () => {
        const page = await openPage(fullPage());
        await showTimeline(page);
        await page.getByRole('button', { name: 'レイアウト編集' }).click();
        const items = page.locator('.timeline-item');
        const total = await items.count();
        assert.ok(total > 3);
        await items.nth(1).locator('.title').click();
        assert.equal(await hasClass(items.nth(1), 'marked-for-deletion'), true);
        await page.getByRole('button', { name: 'レイアウト編集' }).click();
        assert.equal(await items.nth(1).isVisible(), false);
        assert.equal(await hasClass(items.nth(1), 'hidden-row'), true);
        assert.equal(await items.nth(0).isVisible(), true);
        await page.context().close();
    });
});

describe('highlight', () => {
    test('the context menu toggles a yellow highlight instead of opening, in both modes', async () => {
        const page = await openPage(fullPage());
        const row = rowTitled(page, '夜桜の詩').first();
        const prevented = page.evaluate(() => new Promise((resolve) => {
            document.addEventListener('contextmenu', (event) => resolve(event.defaultPrevented), { once: true });
        }));
        await row.click({ button: 'right' });
        assert.equal(await prevented, true);
        assert.equal(await hasClass(row, 'highlighted'), true);
        assert.equal(await row.evaluate((element) => getComputedStyle(element).backgroundColor), 'rgb(255, 255, 0)');
        assert.equal(await row.evaluate((element) => getComputedStyle(element).fontWeight), '700');

        await page.getByRole('button', { name: 'レイアウト編集' }).click();
        await row.click({ button: 'right' });
        assert.equal(await hasClass(row, 'highlighted'), false);
        assert.equal(await row.locator('.row-checkbox').isChecked(), false, 'a right click selects nothing');
        await page.context().close();
    });

    test('a highlighted timeline item turns the same yellow as a list row', async () => {
        const page = await openPage(fullPage());
        await showTimeline(page);
        const bubble = page.locator('.timeline-item').nth(3).locator('.timeline-content');
        const background = () => bubble.evaluate((element) => getComputedStyle(element).backgroundColor);
        assert.equal(await background(), 'rgb(255, 255, 255)');
        await page.locator('.timeline-item').nth(3).click({ button: 'right' });
        assert.equal(await background(), 'rgb(255, 255, 0)');
        await page.locator('.timeline-item').nth(3).click({ button: 'right' });
        assert.equal(await background(), 'rgb(255, 255, 255)');
        await page.context().close();
    });

    test('every text of a highlighted row stays readable (contrast of at least 4.5 to 1); the picture shows no highlight', async () => {
        const page = await openPage(fullPage());
        await page.evaluate(installContrastCheck);
        const highlightAll = (selector) => page.evaluate((rows) => document.querySelectorAll(rows).forEach((row) => {
            row.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true }));
        }), selector);
        await highlightAll('.section li');
        assert.deepEqual(await page.evaluate(() => poorContrast(document, '.section li')), []);

        // The highlight is the reader's mark for reading, not part of the page's picture.
        const inPicture = [];
        await inspectPictureCopy(page, (copy) => ({
            highlighted: copy.querySelectorAll('.highlighted').length,
            backgrounds: [...new Set([...copy.querySelectorAll('.section li')]
                .map((row) => copy.defaultView.getComputedStyle(row).backgroundColor))],
        }), (found) => inPicture.push(found));
        await savedPicture(page);
        assert.deepEqual(inPicture, [{ highlighted: 0, backgrounds: ['rgb(255, 255, 255)'] }]);

        await showTimeline(page);
        await highlightAll('.timeline-item');
        assert.deepEqual(await page.evaluate(() => poorContrast(document, '.timeline-item .timeline-content')), []);
        await page.context().close();
    });
});

// Installs poorContrast(document, rowSelector) in the page: the texts under the rows that stand
// out too little from the background they are drawn on (WCAG contrast ratio under 4.5), and the
// rows that are not highlighted.
function installContrastCheck() {
    window.poorContrast = (doc, selector) => {
        const style = (element) => doc.defaultView.getComputedStyle(element);
        const channels = (colour) => colour.match(/[\d.]+/g).map(Number);
        const transparent = (colour) => { const c = channels(colour); return c.length === 4 && c[3] === 0; };
        const luminance = (colour) => {
            const [r, g, b] = channels(colour).map((value) => {
                const c = value / 255;
                return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
            });
            return 0.2126 * r + 0.7152 * g + 0.0722 * b;
        };
        const backgroundBehind = (element, row) => {
            for (let e = element; e !== row.parentElement; e = e.parentElement) {
                const colour = style(e).backgroundColor;
                if (!transparent(colour)) return colour;
            }
            return 'rgb(255, 255, 255)';
        };
        const problems = [];
        doc.querySelectorAll(selector).forEach((row) => {
            if (!row.closest('.highlighted')) problems.push({ row: row.textContent.trim(), problem: 'not highlighted' });
            [row, ...row.querySelectorAll('*')].forEach((element) => {
                const ownText = [...element.childNodes].filter((node) => node.nodeType === 3)
                    .map((node) => node.textContent).join('').trim();
                if (!ownText || element.getClientRects().length === 0) return;
                const [light, dark] = [luminance(style(element).color),
                    luminance(backgroundBehind(element, row))].sort((a, b) => b - a);
                const ratio = (light + 0.05) / (dark + 0.05);
                if (ratio < 4.5) problems.push({ text: ownText, ratio: Math.round(ratio * 100) / 100 });
            });
        });
        return problems;
    };
}

// The two screens every page is tried on.
const screens = [
    { name: 'phone', device: { ...phone } },
    { name: 'small phone', device: { ...phone, viewport: { width: 360, height: 740 } } },
    { name: 'desktop', device: { viewport: { width: 1366, height: 768 } } },
];

describe('layout', () => {
    // Gives the first row of each kind in the shown view the widest texts its boxes are made for.
    const widestTexts = (page) => page.evaluate(() => {
        const fill = (row, selector, text) => row.querySelectorAll(selector).forEach((box) => {
            if (box.firstChild && box.firstChild.nodeType === 3) box.firstChild.textContent = text;
        });
        document.querySelectorAll('.section ul, .timeline').forEach((list) => {
            const row = list.querySelector('li:not(.items-more), .timeline-item');
            if (!row) return;
            fill(row, '.lamp-score, .sc-text', 'AAA+1234 / 100.0%');
            fill(row, '.lamp-bp, .bp-text', 'BP:99999');
            fill(row, '.levels', '★★12, sl12, st12, ★★★25');
        });
    });

    // The rows of the shown view with a part outside the row, and the boxes whose text takes
    // more than one line.
    const misfits = (page) => page.evaluate(() => {
        const shown = (element) => element.getClientRects().length > 0;
        const lines = (element) => {
            const range = document.createRange();
            range.selectNodeContents(element);
            const rects = [...range.getClientRects()];
            // A smaller difference beside a value sits lower on the same line; a second line starts below the first.
            return 1 + rects.filter((rect) => rect.top >= rects[0].bottom - 1).length;
        };
        const rows = [...document.querySelectorAll('.section li:not(.items-more), .timeline-content')].filter(shown);
        const outside = [];
        rows.forEach((row) => {
            const frame = row.getBoundingClientRect();
            row.querySelectorAll('.levels, .title, .lamp-change, .lamp-bp, .lamp-score, .stat-text, .change, .delta')
                .forEach((part) => {
                    const box = part.getBoundingClientRect();
                    if (shown(part) && (box.left < frame.left - 0.5 || box.right > frame.right + 0.5
                        || box.top < frame.top - 0.5 || box.bottom > frame.bottom + 0.5)) {
                        outside.push(`${part.className} of ${row.textContent.trim().slice(0, 30)}`);
                    }
                });
        });
        const wrapped = [...document.querySelectorAll('.lamp-bp, .lamp-score, .stat-text, .levels')]
            .filter((box) => shown(box) && box.textContent.trim() !== '' && lines(box) > 1)
            .map((box) => box.textContent);
        return { rows: rows.length, outside, wrapped };
    });

    for (const { name, device } of screens) {
        test(`${name}: every row's boxes hold their text inside the row, in both views, without sideways scrolling`, async () => {
            const page = await openPage(fullPage(), { device });
            for (const view of ['差分リスト', '差分タイムライン']) {
                await viewButton(page, view).dispatchEvent('click');
                await widestTexts(page);
                const found = await misfits(page);
                assert.ok(found.rows > 10, `${view}: ${found.rows} rows`);
                assert.deepEqual(found.outside, [], view);
                assert.deepEqual(found.wrapped, [], view);
                // Measured against the screen's width: a phone zooms out to fit content that
                // overflows, and innerWidth grows along with it.
                const width = await page.evaluate(() => document.documentElement.scrollWidth);
                assert.ok(width <= device.viewport.width, `${view}: ${width} px on a ${device.viewport.width} px screen`);
            }
            await page.context().close();
        });
    }

    test('phone: the panel stays on screen while the reader scrolls, and a list row wraps onto two lines', async () => {
        const page = await openPage(fullPage(), { device: phone });
        const panelOnScreen = () => page.locator('#controlPanel').evaluate((panel) => {
            const box = panel.getBoundingClientRect();
            return box.top >= 0 && box.bottom <= innerHeight + 0.5;
        });
        assert.equal(await panelOnScreen(), true);
        await page.evaluate(() => window.scrollTo(0, document.scrollingElement.scrollHeight / 2));
        assert.equal(await panelOnScreen(), true);
        const row = rowTitled(page, '夜桜の詩').first();
        const [title, score] = await Promise.all(['.title', '.lamp-score'].map((part) => row.locator(part).first().boundingBox()));
        assert.ok(score.y >= title.y + title.height - 1, 'the boxes stand under the title');
        await page.context().close();
    });

    test('on a desktop the views stay centred without sideways scrolling', async () => {
        const page = await openPage(fullPage(), { device: { viewport: { width: 1366, height: 768 } } });
        // The gaps left and right of each block inside the view that holds it.
        const offCentre = (blocks) => page.evaluate((selector) => [...document.querySelectorAll(selector)]
            .filter((block) => block.getClientRects().length > 0)
            .map((block) => {
                const outer = block.parentElement.getBoundingClientRect();
                const inner = block.getBoundingClientRect();
                const style = getComputedStyle(block.parentElement);
                return (inner.left - outer.left - parseFloat(style.paddingLeft))
                    - (outer.right - inner.right - parseFloat(style.paddingRight));
            })
            .filter((difference) => Math.abs(difference) > 1), blocks);
        const scrollsSideways = () => page.evaluate(() => document.scrollingElement.scrollWidth > innerWidth);
        assert.equal(await scrollsSideways(), false);
        assert.deepEqual(await offCentre('#diffView > div'), []);
        await showTimeline(page);
        assert.equal(await scrollsSideways(), false);
        assert.deepEqual(await offCentre('#timelineView'), []);
        await page.context().close();
    });
});

describe('touch and edit mode', () => {
    // Holds a finger on `locator` for `milliseconds`, as a phone sends it.
    async function hold(page, locator, milliseconds) {
        const box = await locator.boundingBox();
        const point = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
        const session = await page.context().newCDPSession(page);
        await session.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [point] });
        await page.waitForTimeout(milliseconds);
        await session.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    }

    test('phone: a long press highlights a row and a short tap does not; in edit mode the press selects nothing', async () => {
        const page = await openPage(fullPage(), { device: phone });
        const row = rowTitled(page, '夜桜の詩').first();
        await hold(page, row.locator('.title'), 100);
        assert.equal(await hasClass(row, 'highlighted'), false);
        await hold(page, row.locator('.title'), 800);
        assert.equal(await hasClass(row, 'highlighted'), true);

        await page.locator('#editBtn').dispatchEvent('click');
        await hold(page, row.locator('.title'), 800);
        assert.equal(await hasClass(row, 'highlighted'), false);
        assert.equal(await row.locator('.row-checkbox').isChecked(), false);
        await page.context().close();
    });

    test('edit mode shows a one-line hint and marks its button', async () => {
        const page = await openPage(fullPage());
        const hint = page.locator('.edit-hint');
        assert.equal(await hint.isVisible(), false);
        await page.getByRole('button', { name: 'レイアウト編集' }).click();
        assert.equal(await hint.isVisible(), true);
        assert.match(await hint.textContent(), /レイアウト編集/);
        assert.equal(await page.locator('#editBtn').getAttribute('aria-pressed'), 'true');
        await page.context().close();
    });
});

describe('search', () => {
    const shownTitles = (page, selector) => page.locator(selector).evaluateAll((rows) => rows
        .filter((row) => row.getClientRects().length > 0)
        .map((row) => row.querySelector('.title').textContent.trim()));
    const search = (page, text) => page.locator('#searchField').fill(text);

    test('keeps the rows whose title or level matches as the reader types, and leaves out sections without any', async () => {
        const page = await openPage(fullPage());
        const all = (await shownTitles(page, '.section li')).length;
        await search(page, '夜桜');
        const titles = await shownTitles(page, '.section li');
        assert.ok(titles.length > 0 && titles.every((title) => title.includes('夜桜')), JSON.stringify(titles));
        const sections = await page.locator('.section').evaluateAll((list) => list
            .filter((section) => section.getClientRects().length > 0).length);
        assert.ok(sections < await page.locator('.section').count());

        // A level, typed with full-width digits as a phone keyboard may give them.
        await search(page, '★１２');
        const levels = await page.locator('.section li').evaluateAll((rows) => rows
            .filter((row) => row.getClientRects().length > 0).map((row) => row.querySelector('.levels').textContent));
        assert.ok(levels.length > 0 && levels.every((text) => text.includes('★12')), JSON.stringify(levels));

        await showTimeline(page);
        const items = await shownTitles(page, '.timeline-item');
        assert.ok(items.length > 0 && items.length < await page.locator('.timeline-item').count());

        await search(page, '');
        await viewButton(page, '差分リスト').click();
        assert.equal((await shownTitles(page, '.section li')).length, all);
        await page.context().close();
    });

    test('the first play shown of a day names the day when the play that named it is left out', async () => {
        const page = await openPage(fullPage());
        await showTimeline(page);
        // A play that is not its day's first: its day, and its title to search for.
        const later = await page.locator('#timelineView .timeline-item').evaluateAll((items) => {
            let day = '';
            for (const item of items) {
                const lineBreak = item.querySelector('.time-label br');
                if (lineBreak) {
                    day = lineBreak.previousSibling.textContent;
                } else if (day !== '') {
                    return { day, title: item.querySelector('.title').textContent.trim() };
                }
            }
            return null;
        });
        assert.ok(later, 'the sample has a day with more than one play');
        await search(page, later.title);
        const firstShown = await page.locator('#timelineView .timeline-item').evaluateAll((items) => {
            const item = items.find((each) => each.getClientRects().length > 0);
            return { day: item.querySelector('.time-label').dataset.searchDay, title: item.querySelector('.title').textContent.trim() };
        });
        assert.deepEqual(firstShown, later);
        await search(page, '');
        assert.equal(await page.locator('.time-label[data-search-day]').count(), 0);
        await page.context().close();
    });

    test('finds rows the page has not drawn yet, in a long list and a long timeline', async () => {
        const cases = [
            // The last copy of the samples lies far beyond the rows drawn at load.
            { variant: 'rows', rows: '.section li:not(.items-more)', text: '#120', matches: (title) => title.endsWith(' #120') },
            { variant: 'data', rows: '.timeline-item', text: '夜桜', matches: (title) => title.includes('夜桜') },
        ];
        for (const c of cases) {
            const page = await openPage(writeSamplePage(c.variant, outputName));
            if (c.variant === 'data') await showTimeline(page);
            const drawn = await page.locator(c.rows).count();
            await search(page, c.text);
            const titles = await shownTitles(page, c.rows);
            assert.ok(titles.length > 0 && titles.every(c.matches), `${c.variant}: ${titles.slice(0, 5)}`);
            assert.ok(await page.locator(c.rows).count() > drawn, `${c.variant}: more was drawn to be searched`);
            await page.context().close();
        }
    });
});

describe('dark mode', () => {
    for (const { name, device } of screens) {
        test(`${name}: the page is dark for reading and its picture keeps the light look`, async () => {
            const page = await openPage(fullPage(), { device: { ...device, colorScheme: 'dark' } });
            const luminance = (colour) => {
                const [r, g, b] = colour.match(/[\d.]+/g).slice(0, 3).map(Number);
                return (0.2126 * r + 0.7152 * g + 0.0722 * b) / 255;
            };
            const colours = await page.evaluate(() => ({
                body: getComputedStyle(document.body).backgroundColor,
                row: getComputedStyle(document.querySelector('.section li')).backgroundColor,
                title: getComputedStyle(document.querySelector('.section li .title')).color,
            }));
            assert.ok(luminance(colours.body) < 0.15 && luminance(colours.row) < 0.2, JSON.stringify(colours));
            assert.ok(luminance(colours.title) > 0.7, JSON.stringify(colours));

            const inPicture = [];
            await inspectPictureCopy(page, (copy) => copy.defaultView.getComputedStyle(copy.querySelector('.section li')).backgroundColor,
                (found) => inPicture.push(found));
            await savedPicture(page);
            assert.deepEqual(inPicture, ['rgb(255, 255, 255)']);
            await page.context().close();
        });
    }
});

describe('accessibility', () => {
    for (const { name, device } of screens) {
        test(`${name}: axe finds no contrast, landmark, region, heading or empty-header problem, light or dark`, async () => {
            for (const colorScheme of ['light', 'dark']) {
                const page = await openPage(fullPage(), { device: { ...device, colorScheme } });
                await page.addScriptTag({ content: axe.source });
                const violations = await page.evaluate(async () => (await window.axe.run(document)).violations
                    .map((violation) => ({ id: violation.id, nodes: violation.nodes.map((node) => node.target.join(' ')) })));
                assert.deepEqual(violations, [], colorScheme);
                await page.context().close();
            }
        });
    }
});

const tooLongMessage = '表示中の内容が長すぎるため、1枚の画像として保存できません。'
    + 'レイアウト編集で行を非表示にするか、期間を短くして出力し直してください。';
const libraryMissingMessage = '画像の保存に必要なスクリプトを実行できませんでした。'
    + 'ページを再読み込みしてから、もう一度お試しください。';
const failedMessage = '画像を作成できませんでした。';

// Width and height of a PNG file.
const pngSize = (png) => {
    assert.deepEqual([...png.subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
    return { width: png.readUInt32BE(16), height: png.readUInt32BE(20) };
};

// The size of the container as the picture takes it, in screenshot mode and without the counts of
// hidden rows, which the picture leaves out.
const pictureBounds = (page) => page.evaluate(() => {
    const container = document.querySelector('.container');
    const counts = [...document.querySelectorAll('.hidden-count')].map((count) => [count, count.style.display]);
    counts.forEach(([count]) => { count.style.display = 'none'; });
    container.classList.add('screenshot-mode');
    const { width, height } = container.getBoundingClientRect();
    container.classList.remove('screenshot-mode');
    counts.forEach(([count, display]) => { count.style.display = display; });
    return { width, height };
});

// Runs `inspect(copy)` in the page on the copy of the page html2canvas draws, once the page
// script has prepared it, and hands its result to `collect`.
async function inspectPictureCopy(page, inspect, collect) {
    await page.exposeFunction('reportPictureCopy', collect);
    await page.evaluate((source) => {
        const inspectCopy = new Function('copy', `return (${source})(copy);`);
        const draw = window.html2canvas;
        window.html2canvas = (element, options) => draw(element, { ...options, onclone: (copy, ...rest) => {
            options.onclone(copy, ...rest);
            reportPictureCopy(inspectCopy(copy));
        } });
    }, inspect.toString());
}

async function savedPicture(page) {
    const downloadPromise = page.waitForEvent('download', { timeout: 120000 });
    await pressSave(page, '1枚の画像');
    const download = await downloadPromise;
    assert.equal(download.suggestedFilename(), `${outputName}.png`);
    const saved = path.join(mkdtempSync(path.join(workFolder, 'picture-')), download.suggestedFilename());
    await download.saveAs(saved);
    return readFileSync(saved);
}

// Presses the save button where no picture can come: returns the alert's text and the downloads
// the page started.
async function refusedSave(page) {
    const downloads = [];
    page.on('download', (download) => downloads.push(download));
    // Accepted as it opens: an open alert blocks the page, and with it the click that opened it.
    const message = new Promise((resolve) => {
        page.once('dialog', (alert) => {
            resolve(alert.message());
            return alert.accept();
        });
    });
    // Pressed where it stands: scrolling down to the button would draw the long views' rows as they
    // come near, moving the button on and on.
    await pressSave(page, '1枚の画像');
    const text = await message;
    await page.waitForFunction(
        () => !document.querySelector('.container').classList.contains('screenshot-mode'), null, { timeout: 0 });
    return { message: text, downloads: downloads.length };
}

describe('save as picture', () => {
    test('downloads a PNG as wide as the content, named after the output name, leaving edit mode first', async () => {
        const page = await openPage(fullPage());
        await page.getByRole('button', { name: 'レイアウト編集' }).click();
        const row = rowTitled(page, 'ノーマルの音色').first();
        await row.locator('.title').click();

        const inPicture = [];
        await inspectPictureCopy(page, (copy) => copy.querySelectorAll('.hidden-count').length, (found) => inPicture.push(found));
        const { width, height } = pngSize(await savedPicture(page));
        // The count of rows hidden is the reader's note, not the page's.
        assert.deepEqual(inPicture, [0]);
        const bounds = await pictureBounds(page);
        assert.ok(bounds.width < 1000, `content of ${bounds.width} px in a window of 1100 px`);
        // html2canvas rounds the element's size up to whole pixels before scaling it.
        assert.deepEqual({ width, height }, { width: Math.ceil(bounds.width) * 2, height: Math.ceil(bounds.height) * 2 });

        assert.equal(await page.evaluate(() => isEditMode), false);
        assert.equal(await row.isVisible(), false);
        await page.waitForFunction(() => !document.querySelector('.container').classList.contains('screenshot-mode'));
        await page.context().close();
    });

    test('a cut title keeps its ellipsis and nothing clips its letters in the picture', async () => {
        const page = await openPage(fullPage());
        const texts = [];
        await inspectPictureCopy(page, (copy) => [...copy.querySelectorAll('.title')]
            .filter((title) => title.textContent.includes('Gypsy') && title.getClientRects().length > 0)
            .map((title) => ({ text: title.textContent, overflow: copy.defaultView.getComputedStyle(title).overflowY,
                fits: title.scrollWidth <= title.clientWidth + 1 })), (found) => texts.push(...found));
        await savedPicture(page);
        assert.ok(texts.length >= 2, JSON.stringify(texts));
        for (const title of texts) {
            assert.match(title.text, /^.Gypsy Jiggy Quietly Playing .*\S…$/u);
            assert.equal(title.overflow, 'visible');
            assert.equal(title.fits, true, title.text);
        }
        await page.context().close();
    });

    test('split: cuts the picture between rows into numbered pieces at most 2,000 pixels tall, each after the first headed by the page and its period', async () => {
        const page = await openPage(fullPage());
        // The texts drawn on the pieces' canvases: html2canvas draws its own with another context.
        await page.evaluate(() => {
            window.captions = [];
            const fillText = CanvasRenderingContext2D.prototype.fillText;
            CanvasRenderingContext2D.prototype.fillText = function (text, ...rest) {
                if (this.canvas.isConnected === false && text.startsWith('更新記録 ')) window.captions.push(text);
                return fillText.call(this, text, ...rest);
            };
        });
        const bounds = await pictureBounds(page);
        const total = Math.ceil(bounds.height) * 2;
        assert.ok(total > 2000, `${total} px in all`);
        // Where the page cuts, and whether any cut runs through a row, measured as the picture lays it out.
        const planned = await page.evaluate((height) => {
            const container = document.querySelector('.container');
            container.classList.add('screenshot-mode');
            const spans = uncuttableSpans(container);
            container.classList.remove('screenshot-mode');
            const cuts = cutPositions(spans, height, 2);
            const throughRows = cuts.filter((cut) => spans.some((span) => cut / 2 > span.top + 0.5 && cut / 2 < span.bottom - 0.5));
            return { cuts, throughRows };
        }, total);
        assert.deepEqual(planned.throughRows, []);

        const pieces = [];
        page.on('download', (download) => pieces.push(download));
        await pressSave(page, '分割した画像');
        while (pieces.length < planned.cuts.length - 1) await page.waitForTimeout(100);
        const heights = [];
        for (const [index, download] of pieces.entries()) {
            assert.equal(download.suggestedFilename(), `${outputName}-${index + 1}.png`);
            const saved = path.join(mkdtempSync(path.join(workFolder, 'piece-')), download.suggestedFilename());
            await download.saveAs(saved);
            const { width, height } = pngSize(readFileSync(saved));
            assert.equal(width, Math.ceil(bounds.width) * 2);
            assert.ok(height <= 2000, `piece ${index + 1}: ${height} px`);
            heights.push(height);
        }
        // Twice the 28 pixels of the caption's band above each piece after the first.
        const band = 56;
        assert.deepEqual(heights, planned.cuts.slice(1).map((cut, index) => cut - planned.cuts[index] + (index > 0 ? band : 0)));
        assert.equal(heights.reduce((sum, height) => sum + height, 0), total + band * (pieces.length - 1));
        assert.deepEqual(await page.evaluate(() => window.captions),
            pieces.slice(1).map((piece, index) => `更新記録 2026/12/13 ~ 2026/12/14 (${index + 2}/${pieces.length})`));
        await page.context().close();
    });

    test('copy: puts the first piece on the clipboard where the browser can', async () => {
        const page = await openPage(fullPage());
        assert.equal(await page.locator('#copyPictureBtn').evaluate((button) => button.hidden), false);
        await page.evaluate(() => {
            navigator.clipboard.write = async (items) => {
                const png = new DataView(await (await items[0].getType('image/png')).arrayBuffer());
                window.copied = { width: png.getUint32(16), height: png.getUint32(20) };
            };
        });
        await pressSave(page, 'クリップボードにコピー');
        await page.waitForFunction(() => window.copied !== undefined, null, { timeout: 0 });
        const bounds = await pictureBounds(page);
        const copied = await page.evaluate(() => window.copied);
        assert.equal(copied.width, Math.ceil(bounds.width) * 2);
        assert.ok(copied.height <= 2000 && copied.height > 1000, JSON.stringify(copied));
        await page.context().close();
    });

    test('saves a view too tall for twice its size at a smaller scale', async () => {
        const page = await openPage(writeSamplePage('long', outputName));
        await showTimeline(page);
        // About 18,000 pixels: beyond 32,767 at twice the size, within it at a little less.
        await page.evaluate(() => document.querySelectorAll('.timeline-item').forEach((item, index) => {
            if (index >= 450) item.remove();
        }));
        const bounds = await pictureBounds(page);
        assert.ok(bounds.height * 2 > 32767 && bounds.height < 32767, `${bounds.height} px tall`);
        const { width, height } = pngSize(await savedPicture(page));
        const scale = height / Math.ceil(bounds.height);
        assert.ok(height <= 32767 && scale > 1.5 && scale < 2, `${width}x${height}`);
        assert.ok(Math.abs(width - Math.ceil(bounds.width) * scale) <= 1, `${width}x${height} for ${bounds.width}x${bounds.height}`);
        await page.context().close();
    });

    test('refuses a view too tall for one picture with a message, before drawing, without a download', async () => {
        const page = await openPage(writeSamplePage('long', outputName));
        await showTimeline(page);
        await countDrawings(page);
        assert.deepEqual(await refusedSave(page), { message: tooLongMessage, downloads: 0 });
        assert.equal(await page.evaluate(() => window.drawings), 0);
        await page.context().close();
    });

    test('tells in Japanese why no picture came, and downloads nothing', async () => {
        const cases = [
            { name: 'the library could not run', message: libraryMissingMessage,
                replace: () => { delete window.html2canvas; } },
            { name: 'html2canvas fails', message: failedMessage,
                replace: () => { window.html2canvas = () => Promise.reject(new Error('drawing failed')); } },
            { name: 'an empty canvas', message: failedMessage,
                replace: () => {
                    window.html2canvas = () => {
                        const canvas = document.createElement('canvas');
                        canvas.width = 0;
                        return Promise.resolve(canvas);
                    };
                } },
            { name: 'a canvas beyond the browser\'s limits', message: failedMessage,
                replace: () => {
                    window.html2canvas = () => {
                        const canvas = document.createElement('canvas');
                        canvas.width = 60000;
                        canvas.height = 60000;
                        return Promise.resolve(canvas);
                    };
                } },
        ];
        for (const c of cases) {
            const page = await openPage(fullPage());
            await page.evaluate(c.replace);
            assert.deepEqual(await refusedSave(page), { message: c.message, downloads: 0 }, c.name);
            await page.context().close();
        }
    });
});

describe('a timeline too long to be written as markup', () => {
    const drawnItems = (page) => page.locator('#timelineView .timeline-item').count();

    test('draws nothing while hidden, its first chunk as it is shown, the same markup as a written page, and more on scrolling', async () => {
        const page = await openPage(writeSamplePage('data', outputName));
        assert.equal(await page.locator('script.item-data').count(), 0, 'the data is dropped once read');
        assert.equal(await drawnItems(page), 0, 'a hidden view is not drawn');
        await page.evaluate(() => showView('timelineView'));
        assert.equal(await display(page, 'timelineView'), 'block');
        const first = await drawnItems(page);
        assert.ok(first > 0 && first < 1000, `${first} items drawn as the view is shown`);

        const written = await openPage(writeSamplePage('long', outputName));
        const markupOf = (p, count) => p.evaluate((n) => [...document.querySelectorAll('#timelineView .timeline-item')]
            .slice(0, n).map((item) => item.outerHTML), count);
        assert.deepEqual(await markupOf(page, first), await markupOf(written, first));
        await written.context().close();

        await page.evaluate(() => window.scrollTo(0, document.scrollingElement.scrollHeight));
        await page.waitForFunction((n) => document.querySelectorAll('#timelineView .timeline-item').length > n, first);
        const more = await drawnItems(page);
        assert.ok(more < 5000, `${more} items drawn after one scroll`);
        await page.context().close();
    });

    test('edit mode and highlight work on items drawn from the data', async () => {
        const page = await openPage(writeSamplePage('data', outputName));
        await showTimeline(page);
        const first = await drawnItems(page);
        await page.evaluate(() => window.scrollTo(0, document.scrollingElement.scrollHeight));
        await page.waitForFunction((n) => document.querySelectorAll('#timelineView .timeline-item').length > n, first);
        const drawnLater = page.locator('#timelineView .timeline-item').nth(first + 3);

        await page.getByRole('button', { name: 'レイアウト編集' }).dispatchEvent('click');
        await drawnLater.locator('.title').click();
        assert.equal(await drawnLater.locator('.row-checkbox').isChecked(), true);
        assert.equal(await hasClass(drawnLater, 'marked-for-deletion'), true);
        await page.getByRole('button', { name: 'レイアウト編集' }).dispatchEvent('click');
        assert.equal(await hasClass(drawnLater, 'hidden-row'), true);
        assert.equal(await drawnLater.isVisible(), false);

        const other = page.locator('#timelineView .timeline-item').nth(first + 5);
        const background = () => other.locator('.timeline-content').evaluate((element) => getComputedStyle(element).backgroundColor);
        assert.equal(await background(), 'rgb(255, 255, 255)');
        await other.click({ button: 'right' });
        assert.equal(await background(), 'rgb(255, 255, 0)');
        await page.context().close();
    });

    test('saving the view as a picture is refused before drawing, with the items not drawn yet counted', async () => {
        const page = await openPage(writeSamplePage('data', outputName));
        await showTimeline(page);
        await countDrawings(page);
        assert.deepEqual(await refusedSave(page), { message: tooLongMessage, downloads: 0 });
        assert.equal(await page.evaluate(() => window.drawings), 0);
        assert.ok(await drawnItems(page) < 5000, 'the rest is not drawn for a picture that cannot be made');
        await page.context().close();
    });
});

describe('a difference view too long to be written as markup', () => {
    const rows = (page) => page.locator('#diffView li:not(.items-more)');
    const rowCount = (page) => rows(page).count();
    // 120 copies of the samples: 1,920 charts, listed 4,920 times over the sections.
    const listedRows = 4920;

    test('draws the rows near the screen at load and the rest as the reader scrolls down', async () => {
        const page = await openPage(writeSamplePage('rows', outputName));
        assert.equal(await page.locator('script.item-data').count(), 0, 'the data is dropped once read');
        const first = await rowCount(page);
        assert.ok(first > 0 && first <= 400, `${first} rows drawn at load`);
        assert.match(await sectionNamed(page, '新規 MAX').locator('li').first().locator('.title').textContent(),
            /^\u3000天空の夜明け -MAX- #\d+$/);
        // The end of each list is no row: no box, no height.
        const end = await page.locator('#diffView li.items-more').first().evaluate((element) => {
            const style = getComputedStyle(element);
            return { height: element.getBoundingClientRect().height, shadow: style.boxShadow };
        });
        assert.deepEqual(end, { height: 0, shadow: 'none' });

        for (let drawn = first; drawn < listedRows;) {
            await page.evaluate(() => window.scrollTo(0, document.scrollingElement.scrollHeight));
            await page.waitForFunction((n) => document.querySelectorAll('#diffView li:not(.items-more)').length > n, drawn);
            const now = await rowCount(page);
            assert.ok(now - drawn <= 2000, `${now - drawn} rows drawn by one scroll`);
            drawn = now;
        }
        assert.equal(await rowCount(page), listedRows);
        await page.context().close();
    });

    test('edit mode, hidden-row counts and highlight work on rows drawn from the data', async () => {
        const page = await openPage(writeSamplePage('rows', outputName));
        const first = await rowCount(page);
        await page.evaluate(() => window.scrollTo(0, document.scrollingElement.scrollHeight));
        await page.waitForFunction((n) => document.querySelectorAll('#diffView li:not(.items-more)').length > n, first);
        const drawnLater = rows(page).nth(first + 3);

        await page.getByRole('button', { name: 'レイアウト編集' }).dispatchEvent('click');
        await drawnLater.locator('.title').click();
        assert.equal(await drawnLater.locator('.row-checkbox').isChecked(), true);
        await page.getByRole('button', { name: 'レイアウト編集' }).dispatchEvent('click');
        assert.equal(await drawnLater.isVisible(), false);
        const counter = await drawnLater.evaluate((row) => row.closest('.section').querySelector('.hidden-count').textContent);
        assert.equal(counter, '+1件');

        const other = rows(page).nth(first + 5);
        await other.click({ button: 'right' });
        assert.equal(await other.evaluate((row) => getComputedStyle(row).backgroundColor), 'rgb(255, 255, 0)');
        await page.context().close();
    });

    test('saving is refused before drawing, with the rows not drawn yet counted', async () => {
        const page = await openPage(writeSamplePage('rows', outputName));
        await countDrawings(page);
        const first = await rowCount(page);
        assert.deepEqual(await refusedSave(page), { message: tooLongMessage, downloads: 0 });
        assert.equal(await page.evaluate(() => window.drawings), 0);
        assert.ok(await rowCount(page) < listedRows, 'the rest is not drawn for a picture that cannot be made');
        assert.ok(first > 0);
        await page.context().close();
    });
});

const narrowPhone = screens[1].device;

describe('rows on a phone', () => {
    // Per list row of the difference view: its section, the boxes of its texts, and where its title starts.
    const rowGeometry = (page) => page.locator('#diffView .section li:not(.items-more)').evaluateAll((rows) => rows.map((row) => {
        const box = (element) => {
            const bounds = element.getBoundingClientRect();
            return { left: bounds.left, right: bounds.right, top: bounds.top, bottom: bounds.bottom };
        };
        // Each text of the row at the size the text itself takes.
        const texts = [...row.querySelectorAll('.levels, .title, .lamp-change, .lamp-bp, .lamp-score, .old-rank, .delta, .change:not(.score-change) > span, .score-change > span')]
            .filter((part) => part.getClientRects().length > 0 && part.textContent.trim() !== '' || part.classList.contains('lamp-change'))
            .filter((part) => part.getClientRects().length > 0)
            .map((part) => {
                const range = document.createRange();
                range.selectNodeContents(part);
                // A badge is its box; a text is where its letters stand.
                const bounds = part.matches('.lamp-change, .lamp-bp, .lamp-score') ? part.getBoundingClientRect() : range.getBoundingClientRect();
                return { name: part.className || part.textContent, left: bounds.left, right: bounds.right, top: bounds.top, bottom: bounds.bottom };
            });
        const title = box(row.querySelector('.title'));
        const levels = box(row.querySelector('.levels'));
        // The boxes of the second line, which hold its texts in their columns.
        const second = [...row.querySelectorAll('.right-info, .change, .delta')].map(box)
            .filter((part) => part.top >= title.bottom - 1);
        return {
            section: row.closest('.section').querySelector('h3').firstChild.textContent.trim(),
            title: row.querySelector('.title').textContent.trim(),
            titleLeft: title.left,
            // An empty level box (a course's) is no taller than the line it stands on.
            firstLineTogether: levels.top >= title.top - 1 && levels.bottom <= title.bottom + 1,
            secondLineLeft: second.length > 0 ? Math.min(...second.map((text) => text.left)) : null,
            // Texts whose heights overlap stand on one line.
            lines: [...texts].sort((a, b) => a.top - b.top).reduce((found, text) => {
                if (found.bottom === null || text.top >= found.bottom - 1) return { count: found.count + 1, bottom: text.bottom };
                return { count: found.count, bottom: Math.max(found.bottom, text.bottom) };
            }, { count: 0, bottom: null }).count,
            texts,
        };
    }));
    const overlaps = (texts) => {
        const found = [];
        texts.forEach((a, i) => texts.slice(i + 1).forEach((b) => {
            if (a.left < b.right - 0.5 && b.left < a.right - 0.5 && a.top < b.bottom - 0.5 && b.top < a.bottom - 0.5) {
                found.push(`${a.name} / ${b.name}`);
            }
        }));
        return found;
    };

    for (const { name, device } of [{ name: '390 px', device: phone }, { name: '360 px', device: narrowPhone }]) {
        for (const colorScheme of ['light', 'dark']) {
            test(`${name}, ${colorScheme}: every row kind reads on two lines, levels and title above the change, titles aligned, nothing overlapping`, async () => {
                const page = await openPage(fullPage(), { device: { ...device, colorScheme } });
                const rows = await rowGeometry(page);
                const kinds = new Set(rows.map((row) => row.section));
                for (const kind of ['新規 MAX', '新規 HC', '新規 Failed', '新規 AA', 'BP更新', 'スコア更新']) assert.ok(kinds.has(kind), kind);
                // Courses have no level and still line up.
                assert.ok(rows.some((row) => row.title === '発狂皆伝' && row.section === 'BP更新'));
                const titleLefts = new Set(rows.map((row) => Math.round(row.titleLeft)));
                assert.equal(titleLefts.size, 1, JSON.stringify([...titleLefts]));
                for (const row of rows) {
                    const where = `${row.section}: ${row.title}`;
                    assert.ok(row.firstLineTogether, where);
                    assert.equal(row.lines, 2, `${where}: ${JSON.stringify(row.texts)}`);
                    assert.deepEqual(overlaps(row.texts), [], where);
                }
                // The second lines start at the same place in every row of a section.
                for (const kind of kinds) {
                    const starts = new Set(rows.filter((row) => row.section === kind).map((row) => Math.round(row.secondLineLeft)));
                    assert.equal(starts.size, 1, `${kind}: ${[...starts]}`);
                }
                const width = await page.evaluate(() => document.documentElement.scrollWidth);
                assert.ok(width <= device.viewport.width, `${width} px on a ${device.viewport.width} px screen`);
                await page.context().close();
            });
        }
    }

    test('desktop: each row keeps its one line with the levels, changes and titles in their columns', async () => {
        const page = await openPage(fullPage(), { device: screens[2].device });
        const rows = await rowGeometry(page);
        for (const row of rows) assert.equal(row.lines, 1, `${row.section}: ${row.title}`);
        const columns = await page.locator('#diffView .section li:not(.items-more)').evaluateAll((items) => items.map((row) => {
            const left = (selector) => row.querySelector(selector)?.getBoundingClientRect().left;
            return { levels: left('.levels'), change: left('.change'), arrowAfter: left('.old-rank') };
        }));
        for (const column of columns) {
            if (column.change !== undefined) assert.equal(Math.round(column.change - column.levels), 160);
        }
        await page.context().close();
    });
});

describe('controls in reach', () => {
    test('desktop: the panel stays on screen from the top of the page to its end, on one line, and never lies over the last rows', async () => {
        const page = await openPage(fullPage(), { device: screens[2].device });
        const panel = () => page.locator('#controlPanel').evaluate((element) => {
            const box = element.getBoundingClientRect();
            return { top: box.top, bottom: box.bottom, height: box.height };
        });
        for (const at of [0, 0.5, 1]) {
            await page.evaluate((share) => window.scrollTo(0, document.scrollingElement.scrollHeight * share), at);
            const box = await panel();
            assert.ok(box.top >= 0 && box.bottom <= 768.5, `${at}: ${JSON.stringify(box)}`);
            assert.ok(box.height < 60, `${at}: ${box.height} px tall`);
        }
        const lastRow = await page.locator('#diffView .section li').last().evaluate((row) => row.getBoundingClientRect().bottom);
        assert.ok(lastRow <= (await panel()).top, `the last row ends at ${lastRow}`);
        // A view switch from the panel needs no scrolling back.
        await viewButton(page, '差分タイムライン').click();
        assert.equal(await display(page, 'timelineView'), 'block');
        await page.context().close();
    });
});

describe('score rows with numbers', () => {
    const numbersShown = (page) => page.locator('.section.score li .ex-score').first().isVisible();

    test('show the new EX score and rate and the old and new EX score where the page has room, and the button turns them off and on', async () => {
        const page = await openPage(fullPage(), { device: screens[2].device });
        assert.equal(await numbersShown(page), true);
        const button = page.locator('#scoreNumbersBtn');
        assert.equal(await button.getAttribute('aria-pressed'), 'true');
        const row = rowTitled(page, '夜桜の詩').last();
        assert.equal((await row.locator('.ex-score').textContent()), '1600 (80.0%)');
        assert.equal((await row.locator('.delta').textContent()), '1500 → 1600 (+100)');
        await button.click();
        assert.equal(await numbersShown(page), false);
        assert.equal(await button.getAttribute('aria-pressed'), 'false');
        assert.equal((await row.locator('.delta').innerText()).trim(), '(+100)');
        await page.context().close();
    });

    for (const { name, device } of [{ name: 'phone', device: phone }, { name: 'a narrower window', device: desktop }]) {
        test(`${name}: start without the numbers, which the rows have no room for`, async () => {
            const page = await openPage(fullPage(), { device });
            assert.equal(await numbersShown(page), false);
            assert.equal(await page.locator('#scoreNumbersBtn').getAttribute('aria-pressed'), 'false');
            await page.context().close();
        });
    }

    test('the button is left out of a page without score rows', async () => {
        const page = await openPage(writeSamplePage('single-view', outputName));
        assert.equal(await page.locator('.section.score').count() > 0, await page.locator('#scoreNumbersBtn').count() > 0);
        await page.context().close();
    });
});

describe('search by whole level labels', () => {
    const shownLevels = (page) => page.locator('#diffView .section li').evaluateAll((rows) => rows
        .filter((row) => row.getClientRects().length > 0).map((row) => row.querySelector('.levels').textContent));
    const searchNone = (page) => page.locator('#searchNone');

    test('a level matches only a whole label, a title any part; no match says 該当なし in every view', async () => {
        const page = await openPage(fullPage());
        await page.locator('#searchField').fill('sl12');
        const levels = await shownLevels(page);
        assert.ok(levels.length > 0 && levels.every((text) => text.split(', ').includes('sl12')), JSON.stringify(levels));
        assert.equal(await searchNone(page).isVisible(), false);

        for (const query of ['sl1', '★1', 'SL1']) {
            await page.locator('#searchField').fill(query);
            assert.deepEqual(await shownLevels(page), [], query);
            assert.equal(await searchNone(page).isVisible(), true, query);
            assert.equal(await searchNone(page).textContent(), '該当なし');
        }
        await showTimeline(page);
        assert.equal(await searchNone(page).isVisible(), true, 'the timeline has no match either');

        await page.locator('#searchField').fill('ハード');
        assert.equal(await searchNone(page).isVisible(), false);
        await viewButton(page, '差分リスト').click();
        const titles = await page.locator('#diffView .section li').evaluateAll((rows) => rows
            .filter((row) => row.getClientRects().length > 0).map((row) => row.querySelector('.title').textContent));
        assert.ok(titles.length > 0 && titles.every((title) => title.includes('ハード')), JSON.stringify(titles));
        await page.locator('#searchField').fill('');
        assert.equal(await searchNone(page).isVisible(), false);
        await page.context().close();
    });

    test('the field says how it matches while it is in use', async () => {
        const page = await openPage(fullPage());
        const hint = page.locator('#searchHint');
        assert.equal(await hint.isVisible(), false);
        await page.locator('#searchField').focus();
        assert.equal(await hint.isVisible(), true);
        assert.match(await hint.textContent(), /曲名は一部.*難易度は表記がすべて/);
        assert.equal(await page.locator('#searchField').getAttribute('aria-describedby'), 'searchHint');
        await page.context().close();
    });
});

describe('lamps explain themselves', () => {
    const lampNames = ['MAX', 'PERFECT', 'FULL COMBO', 'EX HARD', 'HARD', 'CLEAR', 'EASY', 'LIGHT ASSIST', 'ASSIST', 'FAILED', 'NO PLAY'];
    // The legend's colours by lamp name.
    const legendColours = (page) => page.locator('.lamp-legend li').evaluateAll((items) => Object.fromEntries(items
        .map((item) => [item.textContent.trim(), getComputedStyle(item.querySelector('.swatch')).backgroundColor])));

    test('a legend names every lamp, and every box and dot carries its lamp\'s name and the legend\'s colour', async () => {
        const page = await openPage(fullPage());
        assert.deepEqual(await page.locator('.lamp-legend li').allTextContents(), lampNames);
        const legend = await legendColours(page);
        await showTimeline(page);
        const marks = await page.locator('.lamp-box, .timeline-dot').evaluateAll((elements) => elements
            .filter((element) => element.getClientRects().length > 0 || element.closest('#diffView'))
            .map((element) => ({ role: element.getAttribute('role'), label: element.getAttribute('aria-label'),
                title: element.getAttribute('title'), colour: getComputedStyle(element).backgroundColor,
                noPlayBox: element.matches('.lamp-box.lamp-noplay') })));
        assert.ok(marks.length > 20, `${marks.length} boxes and dots`);
        for (const mark of marks) {
            assert.equal(mark.role, 'img');
            assert.ok(lampNames.includes(mark.label), mark.label);
            assert.equal(mark.title, mark.label);
            if (!mark.noPlayBox) assert.equal(mark.colour, legend[mark.label], mark.label);
        }
        await page.context().close();
    });

    for (const colorScheme of ['light', 'dark']) {
        test(`${colorScheme}: the lamps that are easily confused stay far apart, also for protan, deutan and tritan readers`, async () => {
            const page = await openPage(fullPage(), { device: { ...screens[2].device, colorScheme } });
            const legend = await legendColours(page);
            // CIEDE2000: about 2 is a difference a reader just notices.
            for (const [first, second] of [['FULL COMBO', 'HARD'], ['MAX', 'EASY'], ['ASSIST', 'LIGHT ASSIST']]) {
                const look = closestLook(legend[first], legend[second]);
                assert.ok(look.difference >= 20, `${first} / ${second}: ${look.difference.toFixed(1)} for ${look.vision}`);
            }
            const names = Object.keys(legend);
            for (const [index, first] of names.entries()) {
                for (const second of names.slice(index + 1)) {
                    const look = closestLook(legend[first], legend[second]);
                    assert.ok(look.difference >= 10, `${first} / ${second}: ${look.difference.toFixed(1)} for ${look.vision}`);
                }
            }
            await page.context().close();
        });
    }
});
