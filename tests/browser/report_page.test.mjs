// The update record page's script in headless Chromium. Pages come from the real page writer
// (SAMPLE_REPORT_PAGE); the html2canvas request is answered with the npm package's file, so the
// browser's integrity check runs against the real library.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { launchChromium } from './chromium.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const samplePageWriter = process.env.SAMPLE_REPORT_PAGE;
const html2canvasPath = path.join(here, 'node_modules/html2canvas/dist/html2canvas.min.js');
const html2canvasSource = readFileSync(html2canvasPath);
const html2canvasUrl = 'https://cdnjs.cloudflare.com/ajax/libs/html2canvas/1.4.1/html2canvas.min.js';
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

const answerLibrary = (route, body = html2canvasSource) => route.fulfill({
    status: 200,
    contentType: 'application/javascript',
    headers: { 'Access-Control-Allow-Origin': '*' },
    body,
});

// A page with the CDN answered from the npm package (or with `scriptBody`, or by `libraryReply`)
// and every other request refused, so nothing leaves the machine.
async function openPage(file, {
    scriptBody = html2canvasSource,
    libraryReply = (route) => answerLibrary(route, scriptBody),
    device = desktop,
    waitUntil = 'load',
} = {}) {
    const context = await browser.newContext({ acceptDownloads: true, ...device });
    await context.route('**/*', (route) => {
        const url = route.request().url();
        if (url.startsWith('file:')) return route.continue();
        if (url === html2canvasUrl) return libraryReply(route);
        return route.abort();
    });
    const page = await context.newPage();
    await page.goto(pathToFileURL(file).href, { waitUntil });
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

before(async () => {
    browser = await launchChromium();
});

after(async () => {
    await browser?.close();
    rmSync(workFolder, { recursive: true, force: true });
});

describe('html2canvas script tag', () => {
    test('carries the SHA-512 of the npm package file html2canvas 1.4.1 dist/html2canvas.min.js', () => {
        const html = readFileSync(fullPage(), 'utf8');
        const tag = html.match(/<script defer src="([^"]+)" integrity="([^"]+)" crossorigin="anonymous" referrerpolicy="no-referrer"><\/script>/);
        assert.ok(tag, 'script tag with integrity, crossorigin and referrerpolicy');
        assert.equal(tag[1], html2canvasUrl);
        const expected = `sha512-${createHash('sha512').update(html2canvasSource).digest('base64')}`;
        assert.equal(tag[2], expected);
        const packageJson = JSON.parse(readFileSync(path.join(here, 'node_modules/html2canvas/package.json'), 'utf8'));
        assert.equal(packageJson.version, '1.4.1');
    });

    test('the page paints before the script arrives, and saving waits for it', async () => {
        let arrive;
        const arrival = new Promise((resolve) => { arrive = resolve; });
        const page = await openPage(fullPage(), {
            waitUntil: 'commit',
            libraryReply: async (route) => { await arrival; return answerLibrary(route); },
        });
        await page.waitForFunction(() => performance.getEntriesByName('first-contentful-paint').length > 0,
            null, { timeout: 10000 });
        assert.equal(await page.evaluate(() => typeof html2canvas), 'undefined');

        const download = page.waitForEvent('download');
        await page.getByRole('button', { name: '画像として保存' }).click();
        // Past the button's own 150 ms pause, with the script still held back.
        await page.waitForTimeout(400);
        arrive();
        assert.equal((await download).suggestedFilename(), `${outputName}.png`);
        await page.context().close();
    });

    test('the genuine file passes the integrity check and loads', async () => {
        const page = await openPage(fullPage());
        assert.equal(await page.evaluate(() => typeof html2canvas), 'function');
        await page.context().close();
    });

    test('an altered file is refused, and saving the picture then fails politely', async () => {
        const altered = Buffer.concat([html2canvasSource, Buffer.from('\n/* altered */\n')]);
        const page = await openPage(fullPage(), { scriptBody: altered });
        assert.equal(await page.evaluate(() => typeof html2canvas), 'undefined');
        // Each step waits for the event it expects, however long a loaded machine takes (the
        // test runner's own limit still ends a run that never gets there).
        const failureLogged = page.waitForEvent('console', {
            predicate: (message) => message.type() === 'error' && message.text().startsWith('Screenshot failed:'),
            timeout: 0,
        });
        const { message, downloads } = await refusedSave(page);
        assert.match(message, /インターネット接続が必要です/);
        assert.equal(downloads, 0);
        await failureLogged;
        await page.context().close();
    });
});

describe('view toggle', () => {
    test('cycles the difference view and the update timeline and relabels its button', async () => {
        const page = await openPage(fullPage());
        const button = page.locator('#viewToggleBtn');
        assert.equal(await display(page, 'diffView'), 'flex');
        assert.equal(await display(page, 'timelineView'), 'none');
        assert.equal(await button.textContent(), '差分タイムライン表示');

        await button.click();
        assert.equal(await display(page, 'diffView'), 'none');
        assert.equal(await display(page, 'timelineView'), 'block');
        assert.equal(await button.textContent(), '差分リスト表示に戻す');
        assert.ok(await page.locator('.timeline-item').first().isVisible());

        await button.click();
        assert.equal(await display(page, 'diffView'), 'flex');
        assert.equal(await display(page, 'timelineView'), 'none');
        assert.equal(await button.textContent(), '差分タイムライン表示');
        await page.context().close();
    });

    test('takes a full-history view into the cycle when the page has one', async () => {
        const page = await openPage(fullPage());
        await page.evaluate(() => {
            const history = document.getElementById('timelineView').cloneNode(true);
            history.id = 'historyTimelineView';
            history.style.display = 'none';
            document.getElementById('timelineView').after(history);
        });
        const button = page.locator('#viewToggleBtn');
        const expected = [
            ['timelineView', '全件タイムライン表示'],
            ['historyTimelineView', '差分リスト表示に戻す'],
            ['diffView', '差分タイムライン表示'],
        ];
        for (const [shown, label] of expected) {
            await button.click();
            for (const id of ['diffView', 'timelineView', 'historyTimelineView']) {
                assert.equal(await display(page, id), id === shown ? (id === 'diffView' ? 'flex' : 'block') : 'none', `${id} after showing ${shown}`);
            }
            assert.equal(await button.textContent(), label);
        }
        await page.context().close();
    });

    test('changes nothing when the difference view is the only view', async () => {
        const page = await openPage(writeSamplePage('single-view', outputName));
        assert.equal(await page.locator('#timelineView').count(), 0);
        const button = page.locator('#viewToggleBtn');
        await button.click();
        await button.click();
        assert.equal(await display(page, 'diffView'), 'flex');
        assert.equal(await button.textContent(), '差分タイムライン表示');
        assert.equal(await page.evaluate(() => currentViewIndex), 0);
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
        await page.locator('#viewToggleBtn').click();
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
        await page.locator('#viewToggleBtn').click();
        const bubble = page.locator('.timeline-item').nth(3).locator('.timeline-content');
        const background = () => bubble.evaluate((element) => getComputedStyle(element).backgroundColor);
        assert.equal(await background(), 'rgb(255, 255, 255)');
        await page.locator('.timeline-item').nth(3).click({ button: 'right' });
        assert.equal(await background(), 'rgb(255, 255, 0)');
        await page.locator('.timeline-item').nth(3).click({ button: 'right' });
        assert.equal(await background(), 'rgb(255, 255, 255)');
        await page.context().close();
    });

    test('every text of a highlighted row stays readable (contrast of at least 4.5 to 1), in the picture too', async () => {
        const page = await openPage(fullPage());
        await page.evaluate(installContrastCheck);
        const highlightAll = (selector) => page.evaluate((rows) => document.querySelectorAll(rows).forEach((row) => {
            row.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true }));
        }), selector);
        await highlightAll('li');
        assert.deepEqual(await page.evaluate(() => poorContrast(document, 'li')), []);

        // html2canvas draws a copy of the page whose inline styles it rewrites.
        const inPicture = [];
        await inspectPictureCopy(page, (copy) => poorContrast(copy, 'li'), (found) => inPicture.push(found));
        await savedPicture(page);
        assert.deepEqual(inPicture, [[]]);

        await page.locator('#viewToggleBtn').click();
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

describe('layout', () => {
    // Bounding boxes of the visible level labels and titles that reach outside the area the
    // page can be scrolled over (in page coordinates).
    const unreachable = (page) => page.evaluate(() => {
        const { scrollWidth, scrollHeight } = document.scrollingElement;
        const boxes = [...document.querySelectorAll('.levels, .title')]
            .filter((element) => element.getClientRects().length > 0)
            .map((element) => {
                const box = element.getBoundingClientRect();
                return { text: element.textContent, left: box.left + scrollX, right: box.right + scrollX,
                    top: box.top + scrollY, bottom: box.bottom + scrollY };
            });
        return {
            count: boxes.length,
            outside: boxes.filter((box) => box.left < 0 || box.top < 0
                || box.right > scrollWidth + 0.5 || box.bottom > scrollHeight + 0.5),
        };
    });

    test('on a phone every level label and title can be scrolled to, in both views', async () => {
        const page = await openPage(fullPage(), { device: phone });
        const diff = await unreachable(page);
        assert.ok(diff.count > 40, `${diff.count} labels and titles`);
        assert.deepEqual(diff.outside, []);

        // Chrome's phone emulation widens the layout viewport to the page, which puts Playwright's
        // pointer off the button; the button itself is under the views, as the picture shows.
        await page.locator('#viewToggleBtn').dispatchEvent('click');
        const timeline = await unreachable(page);
        assert.ok(timeline.count > 20, `${timeline.count} labels and titles`);
        assert.deepEqual(timeline.outside, []);
        // Each title is shown whole, or as wide as the title column gets (400 px).
        const cramped = await page.locator('.timeline-item .title').evaluateAll((titles) => titles
            .filter((title) => title.clientWidth < Math.min(title.scrollWidth, 400) - 1)
            .map((title) => `${title.textContent}: ${title.clientWidth}px`));
        assert.deepEqual(cramped, []);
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
        await page.locator('#viewToggleBtn').click();
        assert.equal(await scrollsSideways(), false);
        assert.deepEqual(await offCentre('#timelineView'), []);
        await page.context().close();
    });
});

const tooLongMessage = '表示中の内容が長すぎるため、1枚の画像として保存できません。'
    + 'レイアウト編集で行を非表示にするか、期間を短くして出力し直してください。';
const libraryMissingMessage = '画像の保存に必要なスクリプトを読み込めませんでした。'
    + '画像として保存するにはインターネット接続が必要です。接続を確認してから、ページを再読み込みしてください。';
const failedMessage = '画像を作成できませんでした。';

// Width and height of a PNG file.
const pngSize = (png) => {
    assert.deepEqual([...png.subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
    return { width: png.readUInt32BE(16), height: png.readUInt32BE(20) };
};

// The size of the container as the picture takes it, in screenshot mode.
const pictureBounds = (page) => page.evaluate(() => {
    const container = document.querySelector('.container');
    container.classList.add('screenshot-mode');
    const { width, height } = container.getBoundingClientRect();
    container.classList.remove('screenshot-mode');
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
    await page.getByRole('button', { name: '画像として保存' }).click();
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
    await page.getByRole('button', { name: '画像として保存' }).dispatchEvent('click');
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

        const { width, height } = pngSize(await savedPicture(page));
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

    test('saves a view too tall for twice its size at a smaller scale', async () => {
        const page = await openPage(writeSamplePage('long', outputName));
        await page.locator('#viewToggleBtn').click();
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
        await page.locator('#viewToggleBtn').click();
        await countDrawings(page);
        assert.deepEqual(await refusedSave(page), { message: tooLongMessage, downloads: 0 });
        assert.equal(await page.evaluate(() => window.drawings), 0);
        await page.context().close();
    });

    test('tells in Japanese why no picture came, and downloads nothing', async () => {
        const cases = [
            { name: 'offline', libraryReply: (route) => route.abort(), message: libraryMissingMessage },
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
            const page = await openPage(fullPage(), c.libraryReply ? { libraryReply: c.libraryReply } : {});
            if (c.replace) await page.evaluate(c.replace);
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
        await page.evaluate(() => toggleView());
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
        await page.locator('#viewToggleBtn').click();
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
        await page.locator('#viewToggleBtn').click();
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
