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
import { chromium } from 'playwright-core';

const here = path.dirname(fileURLToPath(import.meta.url));
const samplePageWriter = process.env.SAMPLE_REPORT_PAGE;
const chromiumPath = process.env.CHROMIUM ?? '/usr/bin/chromium';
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

// A page with the CDN answered from the npm package (or with `scriptBody`) and every other
// request refused, so nothing leaves the machine.
async function openPage(file, { scriptBody = html2canvasSource } = {}) {
    const context = await browser.newContext({ acceptDownloads: true, viewport: { width: 1100, height: 900 } });
    await context.route('**/*', (route) => {
        const url = route.request().url();
        if (url.startsWith('file:')) return route.continue();
        if (url === html2canvasUrl) {
            return route.fulfill({
                status: 200,
                contentType: 'application/javascript',
                headers: { 'Access-Control-Allow-Origin': '*' },
                body: scriptBody,
            });
        }
        return route.abort();
    });
    const page = await context.newPage();
    await page.goto(pathToFileURL(file).href, { waitUntil: 'load' });
    return page;
}

const display = (page, id) => page.evaluate((elementId) => getComputedStyle(document.getElementById(elementId)).display, id);
const hasClass = (locator, name) => locator.evaluate((element, className) => element.classList.contains(className), name);
const sectionNamed = (page, heading) => page.locator('.section', { has: page.locator('h3', { hasText: heading }) });
const rowTitled = (page, title) => page.locator('li', { has: page.locator('.title', { hasText: title }) });

before(async () => {
    browser = await chromium.launch({
        executablePath: chromiumPath,
        args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking',
            '--disable-component-update', '--no-first-run'],
    });
});

after(async () => {
    await browser?.close();
    rmSync(workFolder, { recursive: true, force: true });
});

describe('html2canvas script tag', () => {
    test('carries the SHA-512 of the npm package file html2canvas 1.4.1 dist/html2canvas.min.js', () => {
        const html = readFileSync(fullPage(), 'utf8');
        const tag = html.match(/<script src="([^"]+)" integrity="([^"]+)" crossorigin="anonymous" referrerpolicy="no-referrer"><\/script>/);
        assert.ok(tag, 'script tag with integrity, crossorigin and referrerpolicy');
        assert.equal(tag[1], html2canvasUrl);
        const expected = `sha512-${createHash('sha512').update(html2canvasSource).digest('base64')}`;
        assert.equal(tag[2], expected);
        const packageJson = JSON.parse(readFileSync(path.join(here, 'node_modules/html2canvas/package.json'), 'utf8'));
        assert.equal(packageJson.version, '1.4.1');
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
        const dialog = page.waitForEvent('dialog', { timeout: 0 });
        await page.getByRole('button', { name: '画像として保存' }).click({ timeout: 0 });
        const alert = await dialog;
        assert.equal(alert.message(), 'Failed to take screenshot.');
        await alert.accept();
        await failureLogged;
        await page.waitForFunction(
            () => !document.querySelector('.container').classList.contains('screenshot-mode'), null, { timeout: 0 });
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
});

describe('save as picture', () => {
    test('downloads a PNG named after the output name, leaving edit mode first', async () => {
        const page = await openPage(fullPage());
        await page.getByRole('button', { name: 'レイアウト編集' }).click();
        const row = rowTitled(page, 'ノーマルの音色').first();
        await row.locator('.title').click();

        const downloadPromise = page.waitForEvent('download');
        await page.getByRole('button', { name: '画像として保存' }).click();
        const download = await downloadPromise;
        assert.equal(download.suggestedFilename(), `${outputName}.png`);
        const saved = path.join(workFolder, 'saved.png');
        await download.saveAs(saved);
        const png = readFileSync(saved);
        assert.deepEqual([...png.subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
        const width = png.readUInt32BE(16);
        const height = png.readUInt32BE(20);
        assert.ok(width >= 600 && height >= 600, `picture of ${width}x${height}`);

        assert.equal(await page.evaluate(() => isEditMode), false);
        assert.equal(await row.isVisible(), false);
        await page.waitForFunction(() => !document.querySelector('.container').classList.contains('screenshot-mode'));
        await page.context().close();
    });
});
