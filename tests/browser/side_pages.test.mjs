// The keystroke calendar and the playcount ranking in headless Chromium. Both pages come from the
// real page writers (SAMPLE_SIDE_PAGES), run on a small made-up player; they load nothing from the
// network, so every request but the page's own is refused.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { launchChromium } from './chromium.mjs';

const sidePagesWriter = process.env.SAMPLE_SIDE_PAGES;

assert.ok(sidePagesWriter, 'SAMPLE_SIDE_PAGES must name the side page writer (run through ctest)');

const workFolder = mkdtempSync(path.join(tmpdir(), 'lampwright-side-pages-'));
let browser;

async function openPage(fileName) {
    const context = await browser.newContext({ viewport: { width: 1100, height: 900 } });
    await context.route('**/*', (route) => (route.request().url().startsWith('file:') ? route.continue() : route.abort()));
    const page = await context.newPage();
    await page.goto(pathToFileURL(path.join(workFolder, fileName)).href, { waitUntil: 'load' });
    return page;
}

// Where each month's cells stand: the distinct row and column offsets and the cell count.
const monthLayouts = (page, year) => page.evaluate((wanted) => {
    const section = [...document.querySelectorAll('.year-section')]
        .find((element) => element.querySelector('h2').textContent.startsWith(`${wanted}年`));
    return [...section.querySelectorAll('.month-wrapper')].map((month) => {
        const cells = [...month.querySelectorAll('.calendar-grid > div')];
        return {
            name: month.querySelector('.month-name').textContent,
            cells: cells.length,
            rows: new Set(cells.map((cell) => cell.getBoundingClientRect().top)).size,
            columns: new Set(cells.map((cell) => cell.getBoundingClientRect().left)).size,
        };
    });
}, year);

before(async () => {
    execFileSync(sidePagesWriter, [], { cwd: workFolder, stdio: ['ignore', 'ignore', 'inherit'] });
    browser = await launchChromium();
});

after(async () => {
    await browser?.close();
    rmSync(workFolder, { recursive: true, force: true });
});

describe('keystroke calendar', () => {
    test('shows one block per year, newest first, with its title', async () => {
        const page = await openPage('calendar.html');
        assert.equal(await page.title(), '打鍵カレンダー');
        assert.deepEqual(await page.locator('.year-section h2').allTextContents(), ['2024年 ', '2023年 ']);
        await page.context().close();
    });

    test('lays every month out as a grid of seven rows, one column per week', async () => {
        const page = await openPage('calendar.html');
        for (const year of [2024, 2023]) {
            const months = await monthLayouts(page, year);
            assert.equal(months.length, 12);
            for (const month of months) {
                assert.equal(month.rows, 7, `${year} ${month.name}`);
                assert.equal(month.columns, Math.ceil(month.cells / 7), `${year} ${month.name}`);
            }
        }
        await page.context().close();
    });

    test('puts a month that begins on a Sunday in the last row of its first column', async () => {
        const page = await openPage('calendar.html');
        const [sunday, monday] = await page.evaluate(() => ['2024-09-01', '2024-09-02'].map((key) => {
            const box = document.querySelector(`[title^="${key}"]`).getBoundingClientRect();
            return { top: box.top, left: box.left };
        }));
        const firstPlaceholder = await page.evaluate(() => {
            const month = [...document.querySelectorAll('.month-wrapper')]
                .find((element) => element.querySelector('.month-name').textContent === '9月');
            const box = month.querySelector('.placeholder').getBoundingClientRect();
            return { top: box.top, left: box.left };
        });
        assert.equal(sunday.left, firstPlaceholder.left);
        assert.ok(sunday.top > firstPlaceholder.top);
        assert.equal(monday.top, firstPlaceholder.top);
        assert.ok(monday.left > sunday.left);
        await page.context().close();
    });

    test('draws 16-pixel squares coloured by level, with the busiest day darkest', async () => {
        const page = await openPage('calendar.html');
        const busiest = page.locator('[title^="2024-09-02"]');
        assert.equal(await busiest.getAttribute('title'), '2024-09-02\nノーツ数: 4000');
        assert.equal(await busiest.evaluate((element) => getComputedStyle(element).backgroundColor), 'rgb(29, 78, 216)');
        const box = await busiest.boundingBox();
        assert.equal(box.width, 16);
        assert.equal(box.height, 16);
        const idle = page.locator('[title^="2024-09-03"]');
        assert.equal(await idle.evaluate((element) => getComputedStyle(element).backgroundColor), 'rgb(235, 237, 240)');
        assert.ok(await page.getByText('Lv1: 1 ~ 1000, Lv2: 1001 ~ 2000, Lv3: 2001 ~ 3000, Lv4: >3000').isVisible());
        await page.context().close();
    });
});

describe('playcount ranking', () => {
    test('lists every chart in a table under its header', async () => {
        const page = await openPage('playcount.html');
        assert.equal(await page.title(), 'プレイ回数ランキング');
        assert.equal(await page.locator('h1').textContent(), 'プレイ回数ランキング');
        assert.deepEqual(await page.locator('thead th').allTextContents(), ['', '難易度', 'タイトル', 'プレイ回数']);
        assert.equal(await page.locator('tbody tr').count(), 12);
        assert.ok(await page.locator('table').isVisible());
        await page.context().close();
    });

    test('shows ranks, levels, escaped titles and counts as text', async () => {
        const page = await openPage('playcount.html');
        const cells = (row) => page.locator('tbody tr').nth(row).locator('td').allTextContents();
        assert.deepEqual(await cells(0), ['1', '★12', 'Rock & <Roll> "Live"', '190']);
        assert.deepEqual(await cells(2), ['3', '★12', '譜面 3 [ANOTHER]', '170']);
        assert.deepEqual(await cells(6), ['7', '', 'Unknown Song', '130']);
        assert.equal(await page.locator('tbody td b').count(), 0);
        await page.context().close();
    });
});
