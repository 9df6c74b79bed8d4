// The keystroke calendar, the playcount ranking and the clear status in headless Chromium. The
// pages come from the real page writers (SAMPLE_SIDE_PAGES), run on a small made-up player. The
// clear status carries html2canvas itself; every request but the page's own is refused.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import axe from 'axe-core';
import { launchChromium } from './chromium.mjs';
import { closestLook } from './colour_distance.mjs';

const sidePagesWriter = process.env.SAMPLE_SIDE_PAGES;

assert.ok(sidePagesWriter, 'SAMPLE_SIDE_PAGES must name the side page writer (run through ctest)');

const workFolder = mkdtempSync(path.join(tmpdir(), 'lampwright-side-pages-'));
let browser;

// The requests of the pages opened that left their own file, all refused.
const requestsOut = [];

async function openPage(fileName, device = { viewport: { width: 1100, height: 900 } }) {
    const context = await browser.newContext({ acceptDownloads: true, ...device });
    await context.route('**/*', (route) => {
        const url = route.request().url();
        if (url.startsWith('file:')) return route.continue();
        requestsOut.push(url);
        return route.abort();
    });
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
        assert.equal(await busiest.getAttribute('title'), '2024-09-02\nノーツ数: 4,000');
        assert.equal(await busiest.evaluate((element) => getComputedStyle(element).backgroundColor), 'rgb(29, 78, 216)');
        const box = await busiest.boundingBox();
        assert.equal(box.width, 16);
        assert.equal(box.height, 16);
        const idle = page.locator('[title^="2024-09-03"]');
        assert.equal(await idle.evaluate((element) => getComputedStyle(element).backgroundColor), 'rgb(235, 237, 240)');
        assert.ok(await page.getByText('Lv1: 1 ~ 1,000, Lv2: 1,001 ~ 2,000, Lv3: 2,001 ~ 3,000, Lv4: >3,000').isVisible());
        await page.context().close();
    });
});

// The calendar and the ranking as a desktop and as a phone show them.
const sideSizes = [
    { name: 'desktop', device: { viewport: { width: 1366, height: 768 } } },
    { name: 'phone', device: { viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true, deviceScaleFactor: 3 } },
    { name: 'small phone', device: { viewport: { width: 360, height: 740 }, isMobile: true, hasTouch: true, deviceScaleFactor: 3 } },
];

const axeViolations = async (page) => {
    await page.addScriptTag({ content: axe.source });
    return page.evaluate(async () => (await window.axe.run(document)).violations
        .map((violation) => ({ id: violation.id, nodes: violation.nodes.map((node) => node.target.join(' ')) })));
};

describe('calendar and ranking on both screens', () => {
    for (const { name, device } of sideSizes) {
        for (const file of ['calendar.html', 'playcount.html']) {
            test(`${name}: ${file} fits the screen and axe finds nothing, light or dark`, async () => {
                for (const colorScheme of ['light', 'dark']) {
                    const page = await openPage(file, { ...device, colorScheme });
                    const width = await page.evaluate(() => document.documentElement.scrollWidth);
                    assert.ok(width <= device.viewport.width, `${colorScheme}: ${width} px on a ${device.viewport.width} px screen`);
                    assert.deepEqual(await axeViolations(page), [], colorScheme);
                    const background = await page.evaluate(() => getComputedStyle(document.body).backgroundColor);
                    assert.equal(background === 'rgb(21, 23, 26)', colorScheme === 'dark', background);
                    await page.context().close();
                }
            });
        }

        test(`${name}: every month has its weekday labels beside its own grid`, async () => {
            const page = await openPage('calendar.html', device);
            const labelled = await page.locator('.month-wrapper').evaluateAll((months) => months.map((month) => {
                const labels = month.querySelector('.week-labels').getBoundingClientRect();
                const grid = month.querySelector('.calendar-grid').getBoundingClientRect();
                return labels.right <= grid.left && Math.abs(labels.top - grid.top) < 1;
            }));
            assert.equal(labelled.length, 24);
            assert.ok(labelled.every(Boolean));
            await page.context().close();
        });
    }

    test('phone: a tapped day shows its notes under its year; each year says its total and longest run', async () => {
        const page = await openPage('calendar.html', sideSizes[1].device);
        await page.locator('[title^="2024-09-02"]').tap();
        const year = page.locator('.year-section').first();
        assert.equal(await year.locator('.day-value').textContent(), '2024-09-02  ノーツ数: 4,000');
        assert.equal(await hasSelected(page.locator('[title^="2024-09-02"]')), true);
        assert.match(await year.locator('.year-summary').textContent(), /^合計 [\d,]+ ノーツ \/ 最長連続プレイ \d+日$/);
        await page.context().close();
    });

    test('phone: the ranking cuts long titles with an ellipsis inside the screen', async () => {
        const page = await openPage('playcount.html', sideSizes[1].device);
        const cells = await page.locator('tbody td').evaluateAll((list) => list.map((cell) => {
            const box = cell.getBoundingClientRect();
            return { right: box.right, overflow: getComputedStyle(cell).textOverflow };
        }));
        assert.ok(cells.every((cell) => cell.right <= 390), JSON.stringify(cells.slice(0, 4)));
        assert.equal(cells[2].overflow, 'ellipsis');
        await page.context().close();
    });
});

const hasSelected = (locator) => locator.evaluate((element) => element.classList.contains('selected'));

describe('playcount ranking', () => {
    test('lists every chart in a table under its header', async () => {
        const page = await openPage('playcount.html');
        assert.equal(await page.title(), 'プレイ回数ランキング');
        assert.equal(await page.locator('h1').textContent(), 'プレイ回数ランキング');
        assert.deepEqual(await page.locator('thead th').allTextContents(), ['順位', '難易度', 'タイトル', 'プレイ回数']);
        // The twelve charts and the clear status's course, which score.db counts alike.
        assert.equal(await page.locator('tbody tr').count(), 13);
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

// The clear status as a desktop and as a phone show it.
const clearSizes = sideSizes;

// The clear status with every level's chart list opened: the widest and longest the page gets.
async function openClearStatus(device) {
    const page = await openPage('clear.html', device);
    await page.locator('details').evaluateAll((lists) => lists.forEach((list) => { list.open = true; }));
    return page;
}

// Each level's shown chart count, its bar's inner width, its segments' counts and widths, and the
// rows of its chart list.
const levelBars = (page) => page.locator('.level').evaluateAll((levels) => levels.map((level) => {
    const bar = level.querySelector('.bar');
    const segments = [...bar.querySelectorAll('.segment')];
    return {
        label: level.querySelector('.level-label').textContent,
        shown: Number.parseInt(level.querySelector('.level-count').textContent, 10),
        inner: bar.clientWidth,
        counts: segments.map((segment) => Number(segment.dataset.count)),
        widths: segments.map((segment) => segment.getBoundingClientRect().width),
        rows: level.querySelectorAll('table.charts tbody tr').length,
    };
}));

const pngWidth = (png) => png.readUInt32BE(16);

describe('clear status', () => {
    for (const { name, device } of clearSizes) {
        test(`${name}: every level's bar adds up to its charts in proportion, and nothing scrolls sideways`, async () => {
            const page = await openClearStatus(device);
            assert.equal(await page.title(), 'クリア状況');
            // Measured against the screen's width, not innerWidth: a phone zooms out to fit content
            // that overflows, and innerWidth grows along with it.
            const scrollWidth = await page.evaluate(() => document.documentElement.scrollWidth);
            assert.ok(scrollWidth <= device.viewport.width, `${scrollWidth} px of content on a ${device.viewport.width} px screen`);

            const levels = await levelBars(page);
            // The Insane table's two levels; the missing table adds none.
            assert.deepEqual(levels.map((level) => level.label), ['★12', '★13']);
            for (const level of levels) {
                const total = level.counts.reduce((sum, count) => sum + count, 0);
                assert.equal(total, level.shown, level.label);
                assert.equal(level.rows, level.shown, level.label);
                const drawn = level.widths.reduce((sum, width) => sum + width, 0);
                assert.ok(Math.abs(drawn - level.inner) <= 1, `${level.label}: ${drawn} px drawn in ${level.inner} px`);
                // Each segment but the first carries a 1-pixel dividing line on top of its share.
                level.counts.forEach((count, index) => {
                    const share = (level.inner * count) / total;
                    assert.ok(Math.abs(level.widths[index] - share) <= 2,
                        `${level.label} segment ${index}: ${level.widths[index]} px for ${share} px`);
                });
            }
            await page.context().close();
        });

        test(`${name}: shows escaped titles, the course, the missing table and the day's change`, async () => {
            const page = await openClearStatus(device);
            for (const title of ['Rock & <Roll> "Live"', 'Don\'t <b>stop</b> & "go"']) {
                assert.ok(await page.getByRole('cell', { name: title, exact: true }).isVisible(), title);
            }
            assert.equal(await page.locator('td.title b').count(), 0);
            const course = page.locator('.courses tbody tr');
            assert.deepEqual((await course.locator('td').allTextContents()).slice(0, 2), ['Insane 段位 <1>', 'HARD']);

            const missing = page.locator('section.table', { has: page.getByRole('heading', { name: 'Missing' }) });
            assert.equal(await missing.locator('p.unreadable').textContent(), 'この難易度表を読み込めませんでした。');
            assert.ok(await missing.locator('p.unreadable').isVisible());

            // Chart 2 rose from EASY to HARD on the day of the newest play.
            const changed = page.locator('.level.changed');
            assert.deepEqual(await changed.locator('.level-label').allTextContents(), ['★12']);
            assert.ok(await changed.locator('.counts li', { hasText: /^HARD 1 \(\+1\)$/ }).isVisible());
            assert.ok(await changed.locator('.counts li', { hasText: /^EASY 0 \(-1\)$/ }).isVisible());
            assert.deepEqual(await changed.locator('tr.improved td.title').allTextContents(), ['譜面 2']);
            await page.context().close();
        });

        test(`${name}: axe finds no accessibility violations, light or dark, and NO PLAY stays dark in the dark`, async () => {
            for (const colorScheme of ['light', 'dark']) {
                const page = await openClearStatus({ ...device, colorScheme });
                assert.deepEqual(await axeViolations(page), [], colorScheme);
                const noPlay = await page.locator('.segment.lamp-noplay').first().evaluate((segment) => getComputedStyle(segment).backgroundColor);
                const [r, g, b] = noPlay.match(/\d+/g).map(Number);
                const luminance = (0.2126 * r + 0.7152 * g + 0.0722 * b) / 255;
                assert.ok(colorScheme === 'dark' ? luminance < 0.3 : luminance > 0.9, `${colorScheme}: NO PLAY ${noPlay}`);
                await page.context().close();
            }
        });

        test(`${name}: 画像として保存 downloads the page as a PNG twice its width`, async () => {
            const page = await openPage('clear.html', device);
            const width = await page.locator('.container').evaluate((container) => {
                container.classList.add('screenshot-mode');
                const bounds = container.getBoundingClientRect();
                container.classList.remove('screenshot-mode');
                return bounds.width;
            });
            // html2canvas would draw what a closed list hides over the rows below it: the copy it
            // draws keeps only the lists the reader opened.
            await page.locator('summary').first().click();
            await page.evaluate(() => {
                const draw = window.html2canvas;
                window.html2canvas = (element, options) => draw(element, {
                    ...options,
                    onclone: (copy, ...rest) => {
                        options.onclone(copy, ...rest);
                        window.listsInCopy = {
                            open: copy.querySelectorAll('details[open]').length,
                            closed: copy.querySelectorAll('details:not([open])').length,
                        };
                    },
                });
            });
            const downloaded = page.waitForEvent('download', { timeout: 120000 });
            await page.locator('#saveBtn').click();
            await page.getByRole('button', { name: '1枚の画像' }).click();
            const download = await downloaded;
            assert.equal(download.suggestedFilename(), 'clear.png');
            assert.deepEqual(await page.evaluate(() => window.listsInCopy), { open: 1, closed: 0 });
            const saved = path.join(mkdtempSync(path.join(workFolder, 'picture-')), 'clear.png');
            await download.saveAs(saved);
            const png = readFileSync(saved);
            assert.deepEqual([...png.subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
            // html2canvas rounds the element's size up to whole pixels before scaling it.
            assert.equal(pngWidth(png), Math.ceil(width) * 2);
            await page.context().close();
        });
    }
});

// Records in window.captions the captions the picture script draws on the pieces it makes.
const recordCaptions = (page) => page.evaluate(() => {
    window.captions = [];
    const fillText = CanvasRenderingContext2D.prototype.fillText;
    CanvasRenderingContext2D.prototype.fillText = function (text, ...rest) {
        if (text.startsWith('クリア状況 ')) window.captions.push(text);
        return fillText.call(this, text, ...rest);
    };
});

const savedPng = async (download) => {
    const saved = path.join(mkdtempSync(path.join(workFolder, 'picture-')), download.suggestedFilename());
    await download.saveAs(saved);
    const png = readFileSync(saved);
    return { width: png.readUInt32BE(16), height: png.readUInt32BE(20) };
};

describe('clear status: index, pictures and controls', () => {
    test('the index at the top names every table and jumps to it', async () => {
        // All lists open: a page far taller than the screen.
        const page = await openClearStatus(sideSizes[0].device);
        const index = page.getByRole('navigation', { name: '難易度表' });
        assert.deepEqual(await index.getByRole('link').allTextContents(), ['Insane', 'Missing']);
        await index.getByRole('link', { name: 'Missing' }).click();
        const shown = await page.locator('#table2').evaluate((heading) => {
            const table = heading.closest('section').getBoundingClientRect();
            const panel = document.getElementById('controlPanel').getBoundingClientRect();
            return { hash: location.hash, scrolled: window.scrollY > 0, inView: table.top >= 0 && table.bottom <= panel.top };
        });
        assert.deepEqual(shown, { hash: '#table2', scrolled: true, inView: true });
        await page.context().close();
    });

    test('a table saves as a picture of its own, headed by the page\'s name and period', async () => {
        const page = await openPage('clear.html', sideSizes[0].device);
        await recordCaptions(page);
        const section = page.locator('section.table').first();
        // Measured as the picture lays the table out: without its closed lists and its button.
        const bounds = await section.evaluate((table) => {
            const container = document.querySelector('.container');
            const leftOut = [...table.querySelectorAll('details:not([open]), [data-html2canvas-ignore]')];
            leftOut.forEach((element) => { element.style.display = 'none'; });
            container.classList.add('screenshot-mode');
            const box = table.getBoundingClientRect();
            container.classList.remove('screenshot-mode');
            leftOut.forEach((element) => { element.style.display = ''; });
            return { width: box.width, height: box.height };
        });
        const downloaded = page.waitForEvent('download', { timeout: 120000 });
        await section.getByRole('button', { name: 'この表を画像として保存' }).click();
        const download = await downloaded;
        assert.equal(download.suggestedFilename(), 'clear-table1.png');
        const size = await savedPng(download);
        assert.deepEqual(size, { width: Math.ceil(bounds.width) * 2, height: (Math.ceil(bounds.height) + 28) * 2 });
        const period = (await page.locator('.period').textContent()).match(/\d{4}\/\d\d\/\d\d/)[0];
        assert.deepEqual(await page.evaluate(() => window.captions), [`クリア状況 ${period}`]);
        await page.context().close();
    });

    test('split: the whole page in pieces at most 2,000 pixels tall, each after the first headed', async () => {
        const page = await openClearStatus(sideSizes[0].device);
        // Three more copies of the table make the page taller than one piece holds.
        await page.evaluate(() => {
            const table = document.querySelector('section.table');
            for (let copy = 0; copy < 3; copy++) table.after(table.cloneNode(true));
        });
        await recordCaptions(page);
        const pieces = [];
        page.on('download', (download) => pieces.push(download));
        await page.locator('#saveBtn').click();
        await page.getByRole('button', { name: '分割した画像' }).click();
        await page.waitForFunction(() => window.captions.length > 0, null, { timeout: 120000 });
        // The last piece goes a quarter of a second after the one before.
        await page.waitForTimeout(1000);
        assert.ok(pieces.length >= 2, `${pieces.length} pieces`);
        for (const [index, download] of pieces.entries()) {
            assert.equal(download.suggestedFilename(), `clear-${index + 1}.png`);
            const { height } = await savedPng(download);
            assert.ok(height <= 2000, `piece ${index + 1}: ${height} px`);
        }
        const captions = await page.evaluate(() => window.captions);
        assert.equal(captions.length, pieces.length - 1);
        captions.forEach((caption, index) => assert.match(caption, new RegExp(`^クリア状況 \\S+ \\(${index + 2}/${pieces.length}\\)$`)));
        await page.context().close();
    });

    test('desktop: the save button stays on screen while the reader scrolls, and the picture leaves the controls out', async () => {
        const page = await openClearStatus(sideSizes[0].device);
        for (const at of [0, 0.5, 1]) {
            await page.evaluate((share) => window.scrollTo(0, document.scrollingElement.scrollHeight * share), at);
            const box = await page.locator('#saveBtn').boundingBox();
            assert.ok(box.y >= 0 && box.y + box.height <= 768, `${at}: ${JSON.stringify(box)}`);
        }
        const ignored = await page.locator('#controlPanel, .table-index, .table-picture-btn').evaluateAll((elements) => elements
            .every((element) => element.dataset.html2canvasIgnore === 'true'));
        assert.equal(ignored, true);
        await page.context().close();
    });

    for (const colorScheme of ['light', 'dark']) {
        test(`${colorScheme}: the lamps that are easily confused stay far apart, also for protan, deutan and tritan readers`, async () => {
            const page = await openPage('clear.html', { ...sideSizes[0].device, colorScheme });
            const legend = await page.locator('.lamp-legend li').evaluateAll((items) => Object.fromEntries(items
                .map((item) => [item.textContent.trim(), getComputedStyle(item.querySelector('.swatch')).backgroundColor])));
            assert.deepEqual(Object.keys(legend), ['MAX', 'PERFECT', 'FULL COMBO', 'EX HARD', 'HARD', 'CLEAR', 'EASY', 'ASSIST', 'FAILED', 'NO PLAY']);
            for (const [first, second] of [['FULL COMBO', 'HARD'], ['MAX', 'EASY']]) {
                const look = closestLook(legend[first], legend[second]);
                assert.ok(look.difference >= 20, `${first} / ${second}: ${look.difference.toFixed(1)} for ${look.vision}`);
            }
            // Neighbouring segments of a bar stay apart too.
            const names = Object.keys(legend);
            for (let index = 1; index < names.length; index++) {
                const look = closestLook(legend[names[index - 1]], legend[names[index]]);
                assert.ok(look.difference >= 10, `${names[index - 1]} / ${names[index]}: ${look.difference.toFixed(1)} for ${look.vision}`);
            }
            await page.context().close();
        });
    }

    test('no page asks the network for anything', () => {
        assert.deepEqual(requestsOut, []);
    });
});
