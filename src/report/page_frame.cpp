#include "report/page_frame.h"

namespace {

// The CDN serves the npm package's dist/html2canvas.min.js byte for byte; the hash is of that
// file, so the browser refuses any other script under this address. "defer" lets the page paint
// while the script is still on its way.
// Blocks that are wider than the window are centred with auto margins, which fall back to the
// left edge where alignment would push them past it, out of reach of the scroll bar.
// The BP and score rows colour their new values inline; a highlighted row darkens those colours
// (matched by their inline style) so that they stay readable on the yellow. html2canvas rewrites
// the inline styles of the copy it draws, which then spell the colours as rgb(): both spellings
// are matched.
constexpr std::string_view kHead = R"html(<!DOCTYPE html>
<html lang="ja">
<head>
    <meta charset="UTF-8">
    <meta name="viewport" content="width=device-width, initial-scale=1.0">
    <title>更新記録</title>
    <script defer src="https://cdnjs.cloudflare.com/ajax/libs/html2canvas/1.4.1/html2canvas.min.js" integrity="sha512-BNaRQnYJYiPSqHHDb58B0yaPfCu+Wgds8Gp/gU33kqBtgNS4tSPHuGibyoeqMV/TJlSKda6FXzoEyYGjTe+vXA==" crossorigin="anonymous" referrerpolicy="no-referrer"></script>
    <style>
        body { font-family: Arial, sans-serif; background-color: #f9f9f9; color: #333; margin: 0; padding: 0; display: flex; justify-content: center; }
        .container { display: flex; flex-direction: column; align-items: center; padding: 10px 20px 40px 20px; width: 100%; box-sizing: border-box; margin-left: auto; margin-right: auto; }
        .content { width: auto; margin-bottom: 10px; }
        .content2 { width: auto; }
        .content_score_rank { width: auto; }
        .container > *, #diffView > * { margin-left: auto; margin-right: auto; }
        h1, h2 { text-align: center; color: #555; margin: 0; }
        h1 { font-size: 1.2em; margin-top: 0; margin-bottom: 5px; }
        h2 { font-size: 0.9em; margin-bottom: 15px; }
        .section { margin-bottom: 12px; border-radius: 4px; padding: 8px; font-size: 0.9em; }
        .max { background: linear-gradient(135deg, rgba(255,182,193,0.2), rgba(255,223,186,0.2), rgba(186,255,201,0.2)); }
        .pfc { background: linear-gradient(135deg, rgba(255,182,193,0.2), rgba(255,223,186,0.2), rgba(186,255,201,0.2)); }
        .fc { background: linear-gradient(135deg, rgba(255,182,193,0.2), rgba(255,223,186,0.2), rgba(186,255,201,0.2)); }
        .exh { background-color: #fff4e6; }
        .hc { background-color: #ffebeb; }
        .nc { background-color: #e6f7ff; }
        .ec { background-color: #ebffeb; }
        .a-ec { background-color: #ffedfe; }
        .failed { background-color: #eeeeee; }
        .bp { background-color: #eeeeee; }
        .score { background-color: #eeeeee; }
        .s_max_minus { background: linear-gradient(135deg, rgba(255,182,193,0.2), rgba(255,223,186,0.2), rgba(186,255,201,0.2)); }
        .s_aaa { background: linear-gradient(135deg, #FFF9E6, #FFF2C6); }
        .s_aa { background: linear-gradient(135deg, #F5F5F5, #E8E8E8); }
        .s_a { background-color: #FFEAE0; }
        .section h3 { background-color: #ffffff; padding: 5px; margin: 0; font-size: 1em; text-align: center; color: #333; border-radius: 4px; }
        ul { list-style-type: none; padding: 0; margin: 5px 0; }
        li { background-color: #fff; margin: 5px 0; padding: 4px 6px; border-radius: 4px; box-shadow: 0 1px 2px rgba(0, 0, 0, 0.1); display: flex; align-items: center; }
        li.highlighted { background-color: #ffff00 !important; font-weight: bold; }
        .timeline-item.highlighted .timeline-content { background-color: #ffff00; font-weight: bold; }
        .timeline-item.highlighted .timeline-content::before { border-right-color: #ffff00; }
        .highlighted [style*="color:#ffbb66"], .highlighted [style*="color: rgb(255, 187, 102)"], .highlighted .diff-plus { color: #a65200 !important; }
        .highlighted [style*="color:#8888ff"], .highlighted [style*="color: rgb(136, 136, 255)"], .highlighted .diff-minus { color: #3333cc !important; }
        .levels { font-weight: bold; color: #333; width: 160px; text-align: left; white-space: nowrap; overflow: hidden; text-overflow: ellipsis; max-width: 160px; flex-shrink: 0; }
        .change { color: #333; width: 160px; text-align: left; white-space: nowrap; flex-shrink: 0; }
        .delta { color: #333; width: 60px; text-align: left; white-space: nowrap; flex-shrink: 0; }
        .title { color: #333; text-align: left; white-space: nowrap; overflow: hidden; text-overflow: ellipsis; max-width: 400px; min-width: 0; }
        .right-info { margin-left: auto; display: flex; align-items: center; gap: 8px; flex-shrink: 0; padding-left: 10px; font-size: 0.9em; }
        .lamp-change { display: flex; align-items: center; justify-content: center; gap: 4px; color: #666; width: 45px; flex-shrink: 0; }
        .lamp-box { width: 14px; height: 14px; border-radius: 2px; box-sizing: border-box; display: inline-block; }
        .lamp-bp { color: #444; background-color: #f0f0f0; padding: 2px 6px; border-radius: 4px; border: 1px solid #ddd; width: 80px; text-align: center; box-sizing: border-box; flex-shrink: 0; }
        .lamp-score { color: #444; background-color: #e6f7ff; padding: 2px 6px; border-radius: 4px; border: 1px solid #b3e5fc; width: 120px; text-align: center; box-sizing: border-box; flex-shrink: 0; }
        .control-panel { text-align: center; margin-bottom: 20px; }
        .control-btn { padding: 8px 16px; margin: 0 10px; font-size: 14px; cursor: pointer; border: 1px solid #ccc; border-radius: 4px; background-color: #fff; }
        .control-btn:hover { background-color: #f0f0f0; }
        .row-checkbox { display: none; margin-right: 10px; cursor: pointer; flex-shrink: 0; }
        .hidden-row { display: none !important; }
        .hidden-section { display: none !important; }
        .hidden-count { text-align: center; font-weight: bold; padding-top: 4px; display: none; }
        .edit-mode .row-checkbox { display: inline-block; }
        .edit-mode .marked-for-deletion { opacity: 0.4; background-color: #ffe6e6; }
        .edit-mode li { cursor: pointer; transition: background-color 0.2s; }
        .edit-mode li:hover { background-color: #f0f8ff; }
        .screenshot-mode { padding: 5px !important; width: max-content !important; background-color: #f9f9f9; }
        .screenshot-mode .spacer { display: none !important; }
        .screenshot-mode .control-panel { display: none !important; }
        .timeline-wrapper { width: max-content; min-width: 600px; display: none; margin-top: 10px; }
        .timeline { position: relative; padding: 10px 0; width: 100%; }
        .timeline::before { content: ''; position: absolute; top: 0; bottom: 0; left: 108px; width: 4px; background: #dcdcdc; border-radius: 2px; }
        .timeline-item { display: flex; align-items: center; position: relative; margin: 5px 0; width: 100%; font-size: 0.9em; transition: background-color 0.2s; border-radius: 4px; padding: 2px 0; }
        .timeline-item .row-checkbox { position: absolute; left: -25px; margin: 0; }
        .edit-mode .timeline-item { cursor: pointer; }
        .edit-mode .timeline-item:hover { background-color: #f0f8ff; }
        .time-label { width: 85px; text-align: right; padding-right: 28px; font-size: 0.85em; color: #777; font-weight: bold; flex-shrink: 0; line-height: 1.3; }
        .timeline-dot { position: absolute; left: 100px; width: 14px; height: 14px; border-radius: 50%; border: 3px solid #f9f9f9; box-shadow: 0 0 0 2px #dcdcdc, 0 2px 4px rgba(0,0,0,0.2); z-index: 1; }
        .rainbow-dot { background: linear-gradient(135deg, #ffb6c1, #ffdfba, #baffc9) !important; }
        .timeline-content { flex-grow: 1; background-color: #fff; border-radius: 4px; padding: 4px 6px; box-shadow: 0 1px 2px rgba(0, 0, 0, 0.1); display: flex; align-items: center; margin-left: 10px; margin-right: 8px; position: relative; min-width: 0; box-sizing: border-box; height: 31px; }
        .timeline-content::before { content: ''; position: absolute; left: -8px; top: 50%; transform: translateY(-50%); width: 0; height: 0; border-top: 6px solid transparent; border-bottom: 6px solid transparent; border-right: 6px solid #fff; }
        .song-info-row { display: flex; align-items: center; width: 100%; min-width: 0; }
        .stat-group { display: flex; align-items: center; gap: 15px; flex-shrink: 0; margin-left: 8px; }
        .stat-text { color: #444; font-size: 0.9em; white-space: nowrap; }
        .bp-text { width: 95px; flex-shrink: 0; text-align: left; }
        .sc-text { width: 200px; flex-shrink: 0; text-align: left; }
        .diff-minus { color: #8888ff; font-weight: bold; font-size: 0.9em; margin-left: 4px; }
        .diff-plus { color: #ffbb66; font-weight: bold; font-size: 0.9em; margin-left: 4px; }
    </style>
</head>
<body>
<div class="container">
)html";

constexpr std::string_view kScriptBeforePictureName = R"html(<script>
    let isEditMode = false;
    let currentViewIndex = 0;

    // The views present in the page, in toggle order, each with the label the button shows
    // while it is on screen: the name of the view that comes next.
    function presentViews() {
        const hasTimeline = document.getElementById('timelineView') !== null;
        const hasHistory = document.getElementById('historyTimelineView') !== null;
        const back = '差分リスト表示に戻す';
        const views = [
            { id: 'diffView', display: 'flex',
              label: hasTimeline ? '差分タイムライン表示' : (hasHistory ? '全件タイムライン表示' : back) },
            { id: 'timelineView', display: 'block', label: hasHistory ? '全件タイムライン表示' : back },
            { id: 'historyTimelineView', display: 'block', label: back }
        ];
        return views.filter(function (view) { return document.getElementById(view.id) !== null; });
    }

    function toggleView() {
        const views = presentViews();
        if (views.length < 2) return;
        currentViewIndex = (currentViewIndex + 1) % views.length;
        views.forEach(function (view) { document.getElementById(view.id).style.display = 'none'; });
        const shown = views[currentViewIndex];
        document.getElementById(shown.id).style.display = shown.display;
        const button = document.getElementById('viewToggleBtn');
        if (button) button.textContent = shown.label;
    }

    function toggleMode() {
        isEditMode = !isEditMode;
        document.body.classList.toggle('edit-mode', isEditMode);
        document.querySelectorAll('.section').forEach(function (section) {
            let hiddenRows = 0;
            section.querySelectorAll('li').forEach(function (row) {
                const checkbox = row.querySelector('.row-checkbox');
                if (isEditMode) {
                    row.classList.remove('hidden-row');
                } else if (checkbox && checkbox.checked) {
                    row.classList.add('hidden-row');
                    hiddenRows++;
                } else {
                    row.classList.remove('hidden-row');
                }
            });
            // A section stays in place even with every row hidden; its counter tells what is gone.
            section.classList.remove('hidden-section');
            const counter = section.querySelector('.hidden-count');
            if (!counter) return;
            if (!isEditMode && hiddenRows > 0) {
                counter.textContent = '+' + hiddenRows + '件';
                counter.style.display = 'block';
            } else {
                counter.style.display = 'none';
            }
        });
        document.querySelectorAll('.timeline-item').forEach(function (item) {
            const checkbox = item.querySelector('.row-checkbox');
            item.classList.toggle('hidden-row', !isEditMode && checkbox !== null && checkbox.checked);
        });
    }

    function updateRowStyle(checkbox) {
        checkbox.parentElement.classList.toggle('marked-for-deletion', checkbox.checked);
    }

    function toggleRowSelection(liElement, event) {
        if (!isEditMode) return;
        // A click on the box itself has already flipped it.
        if (event.target.type === 'checkbox') return;
        const checkbox = liElement.querySelector('.row-checkbox');
        if (!checkbox) return;
        checkbox.checked = !checkbox.checked;
        updateRowStyle(checkbox);
    }

    function toggleHighlight(liElement, event) {
        event.preventDefault();
        liElement.classList.toggle('highlighted');
    }

    // The largest canvas the common desktop browsers draw; smaller limits (phones) show in the probe.
    const maxCanvasSide = 32767;
    const maxCanvasArea = 268435456;
    const pictureTooLong = '表示中の内容が長すぎるため、1枚の画像として保存できません。' +
        'レイアウト編集で行を非表示にするか、期間を短くして出力し直してください。';
    const pictureLibraryMissing = '画像の保存に必要なスクリプトを読み込めませんでした。' +
        '画像として保存するにはインターネット接続が必要です。接続を確認してから、ページを再読み込みしてください。';
    const pictureFailed = '画像を作成できませんでした。';

    // A reason the picture cannot be made that the user is told as it stands.
    class PictureRefusal extends Error {}

    // html2canvas is loaded with "defer": until the document is complete it may still be on its way.
    let documentLoaded = false;
    document.addEventListener('DOMContentLoaded', function () { documentLoaded = true; });

    function whenDocumentLoaded() {
        if (documentLoaded) return Promise.resolve();
        return new Promise(function (resolve) {
            document.addEventListener('DOMContentLoaded', function () { resolve(); }, { once: true });
        });
    }

    // Whether this browser can really draw a canvas this large: beyond its limit it hands out a
    // canvas that stays blank (or throws) instead of failing.
    function canvasCanHold(width, height) {
        if (width > maxCanvasSide || height > maxCanvasSide || width * height > maxCanvasArea) return false;
        const canvas = document.createElement('canvas');
        canvas.width = width;
        canvas.height = height;
        try {
            const context = canvas.getContext('2d');
            if (!context) return false;
            context.fillRect(width - 1, height - 1, 1, 1);
            return context.getImageData(width - 1, height - 1, 1, 1).data[3] !== 0;
        } catch (error) {
            return false;
        } finally {
            // Gives the memory back before the real picture needs it.
            canvas.width = 0;
            canvas.height = 0;
        }
    }

    // Twice the page's size where the browser allows it, less for a long view, never under one
    // pixel per pixel; 0 when even that is too large. html2canvas rounds the element's size up.
    function pictureScale(bounds) {
        const width = Math.ceil(bounds.width);
        const height = Math.ceil(bounds.height);
        const largest = Math.min(2, maxCanvasSide / width, maxCanvasSide / height,
                                 Math.sqrt(maxCanvasArea / (width * height)));
        const scales = largest > 1 ? [Math.floor(largest * 100) / 100, 1] : [1];
        for (const scale of scales) {
            if (canvasCanHold(Math.floor(width * scale), Math.floor(height * scale))) return scale;
        }
        return 0;
    }

    // html2canvas draws neither the ellipsis of a cut text nor the parts of letters that reach
    // below a clipping box. In its copy of the page a cut level label or title therefore ends in
    // a real "…", keeps the width it had, and nothing clips. All widths are read before the first
    // text changes, so the copy is laid out once.
    function fitTextsForPicture(copy) {
        const measure = copy.createElement('canvas').getContext('2d');
        const cut = [];
        copy.querySelectorAll('.levels, .title').forEach(function (element) {
            if (element.scrollWidth > element.clientWidth) {
                const style = copy.defaultView.getComputedStyle(element);
                cut.push({ element: element, width: element.getBoundingClientRect().width,
                           font: [style.fontStyle, style.fontWeight, style.fontSize, style.fontFamily].join(' ') });
            }
        });
        cut.forEach(function (text) {
            measure.font = text.font;
            text.element.textContent = textFitting(text.element.textContent, text.width, measure);
            text.element.style.width = text.width + 'px';
        });
        copy.querySelectorAll('.levels, .title').forEach(function (element) {
            element.style.overflow = 'visible';
        });
    }

    // The longest start of `text` that fits `width` pixels together with "…", as the browser cuts it.
    function textFitting(text, width, measure) {
        const characters = Array.from(text);
        let fitting = 0;
        let tooMany = characters.length;
        while (tooMany - fitting > 1) {
            const middle = Math.floor((fitting + tooMany) / 2);
            if (measure.measureText(characters.slice(0, middle).join('') + '…').width <= width) {
                fitting = middle;
            } else {
                tooMany = middle;
            }
        }
        return characters.slice(0, fitting).join('') + '…';
    }

    function drawPicture(container) {
        return whenDocumentLoaded().then(function () {
            // Offline, or refused by its integrity check.
            if (typeof html2canvas !== 'function') throw new PictureRefusal(pictureLibraryMissing);
            const scale = pictureScale(container.getBoundingClientRect());
            if (scale === 0) throw new PictureRefusal(pictureTooLong);
            return html2canvas(container, {
                backgroundColor: '#f9f9f9',
                scale: scale,
                scrollY: -window.scrollY,
                windowWidth: container.scrollWidth,
                useCORS: true,
                onclone: fitTextsForPicture
            });
        });
    }

    // A canvas the browser could not draw encodes to nothing: that is a failure, never an empty file.
    function pngOf(canvas) {
        return new Promise(function (resolve, reject) {
            if (!canvas || canvas.width === 0 || canvas.height === 0) {
                reject(new Error('html2canvas gave an empty canvas'));
                return;
            }
            canvas.toBlob(function (png) {
                if (png && png.size > 0) {
                    resolve(png);
                } else {
                    reject(new Error('the canvas could not be encoded as PNG'));
                }
            }, 'image/png');
        });
    }

    function takeScreenshot() {
        if (isEditMode) toggleMode();
        const container = document.querySelector('.container');
        if (!container) return;
        container.classList.add('screenshot-mode');
        // Give the layout a moment to settle into the picture's width before it is measured.
        setTimeout(function () {
            drawPicture(container).then(function (canvas) {
                container.classList.remove('screenshot-mode');
                return pngOf(canvas);
            }).then(function (png) {
                const link = document.createElement('a');
                link.download = ")html";

constexpr std::string_view kScriptAfterPictureName = R"html(";
                link.href = URL.createObjectURL(png);
                link.click();
                // The download may still be reading it.
                setTimeout(function () { URL.revokeObjectURL(link.href); }, 60000);
            }).catch(function (error) {
                container.classList.remove('screenshot-mode');
                console.error('Screenshot failed:', error);
                alert(error instanceof PictureRefusal ? error.message : pictureFailed);
            });
        }, 150);
    }
</script>
)html";

constexpr std::string_view kItemDataScript = R"html(<script>
    // Views too long to be held as markup (a timeline, the rows of a list section) carry their
    // items as data; they are drawn in chunks of the same markup whenever the end of what is drawn
    // comes near the screen, so that a view is laid out only as far as the reader goes.
    (function () {
        const chunkItems = 100;
        const nearScreen = 2000;
        const views = [];

        // The next index of the item text: base 32, the last digit from the first half of the digits.
        function nextIndex(view) {
            let index = 0;
            for (;;) {
                const digit = view.digitValues[view.items.charCodeAt(view.position++)];
                if (digit < 32) return index * 32 + digit;
                index = index * 32 + digit - 32;
            }
        }

        function drawChunk(view, items) {
            const parts = view.parts;
            const values = view.values;
            const slots = parts.length - 1;
            const end = Math.min(view.drawn + items, view.count);
            const markup = [];
            for (let item = view.drawn; item < end; item++) {
                let text = parts[0];
                for (let slot = 0; slot < slots; slot++) text += values[slot][nextIndex(view)] + parts[slot + 1];
                markup.push(text);
            }
            view.end.insertAdjacentHTML('beforebegin', markup.join(''));
            view.drawn = end;
            if (view.drawn === view.count) observer.unobserve(view.end);
        }

        // Items are counted by their last digits.
        function itemCount(data, digitValues) {
            let lastDigits = 0;
            for (let at = 0; at < data.items.length; at++) {
                if (digitValues[data.items.charCodeAt(at)] < 32) lastDigits++;
            }
            return lastDigits / (data.parts.length - 1);
        }

        function shownWithItemsLeft(view) {
            return view.drawn < view.count && view.end.getClientRects().length > 0;
        }

        function wantsMore(view) {
            return shownWithItemsLeft(view) &&
                view.end.getBoundingClientRect().top < window.innerHeight + nearScreen;
        }

        // A chunk moves every end after it down the page, so the ends are looked at anew after each.
        function drawNearScreen() {
            for (let view = views.find(wantsMore); view; view = views.find(wantsMore)) {
                drawChunk(view, chunkItems);
            }
        }

        const observer = new IntersectionObserver(function (entries) {
            if (entries.some(function (entry) { return entry.isIntersecting; })) drawNearScreen();
        }, { rootMargin: '0px 0px ' + nearScreen + 'px 0px' });

        document.querySelectorAll('script.item-data').forEach(function (block) {
            const data = JSON.parse(block.textContent);
            const digitValues = new Uint8Array(128);
            for (let digit = 0; digit < data.digits.length; digit++) digitValues[data.digits.charCodeAt(digit)] = digit;
            const view = {
                parts: data.parts, values: data.values, items: data.items, digitValues: digitValues,
                position: 0, count: itemCount(data, digitValues), drawn: 0, end: block.nextElementSibling
            };
            // The text is no longer needed, and the picture's copy of the page need not carry it.
            block.remove();
            views.push(view);
            if (view.count > 0) observer.observe(view.end);
        });
        drawNearScreen();

        // A view just shown is drawn as far as the screen reaches before it is painted.
        const showNextView = toggleView;
        toggleView = function () {
            showNextView();
            drawNearScreen();
        };

        // The height a drawn item takes in its view, the space between items included; the view
        // holds nothing but its items and its end.
        function drawnItemHeight(view) {
            const first = view.end.parentElement.firstElementChild;
            return (view.end.getBoundingClientRect().top - first.getBoundingClientRect().top) / view.drawn;
        }

        // The picture shows the whole of every view on screen: the items not drawn yet are drawn
        // first, unless the page would then be too long for a picture even at one pixel per
        // pixel, which is told before the rest is drawn.
        const saveDrawnView = takeScreenshot;
        takeScreenshot = function () {
            if (isEditMode) toggleMode();
            const unfinished = views.filter(shownWithItemsLeft);
            if (unfinished.length > 0) {
                // A view without a drawn item has no height to go by yet.
                unfinished.forEach(function (view) {
                    if (view.drawn === 0) drawChunk(view, chunkItems);
                });
                const bounds = document.querySelector('.container').getBoundingClientRect();
                let height = bounds.height;
                unfinished.forEach(function (view) {
                    height += (view.count - view.drawn) * drawnItemHeight(view);
                });
                if (height > maxCanvasSide || bounds.width * height > maxCanvasArea) {
                    alert(pictureTooLong);
                    return;
                }
                unfinished.forEach(function (view) { drawChunk(view, view.count - view.drawn); });
            }
            saveDrawnView();
        };
    })();
</script>
)html";

constexpr std::string_view kPageEnd = "</body>\n</html>\n";

// The text as the content of a double-quoted script string: no quote, backslash or line break
// can end it early and no "</script>" can close the element.
std::string scriptStringContent(std::string_view text) {
    std::string content;
    content.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '\\':
                content += "\\\\";
                break;
            case '"':
                content += "\\\"";
                break;
            case '<':
                content += "\\x3c";
                break;
            case '\n':
                content += "\\n";
                break;
            case '\r':
                content += "\\r";
                break;
            default:
                content += c;
                break;
        }
    }
    return content;
}

}  // namespace

std::string_view pageHead() {
    return kHead;
}

std::string_view itemDataScript() {
    return kItemDataScript;
}

std::string_view pageEnd() {
    return kPageEnd;
}

std::string buildControlPanel(const ReportOptions& options) {
    std::string panel =
        "\n    <div class=\"control-panel\" id=\"controlPanel\" data-html2canvas-ignore=\"true\">\n";
    if (options.diffTimeline || options.historyTimeline) {
        panel.append("        <button class=\"control-btn\" id=\"viewToggleBtn\" onclick=\"toggleView()\">")
            .append(options.diffTimeline ? "差分タイムライン表示" : "全件タイムライン表示")
            .append("</button>\n");
    }
    panel.append(
        "        <button class=\"control-btn\" onclick=\"toggleMode()\">レイアウト編集</button>\n"
        "        <button class=\"control-btn\" onclick=\"takeScreenshot()\">画像として保存</button>\n"
        "    </div>\n");
    return panel;
}

std::string pageScript(std::string_view pictureName) {
    const std::string name = scriptStringContent(pictureName);
    std::string script;
    script.reserve(kScriptBeforePictureName.size() + name.size() + kScriptAfterPictureName.size());
    script.append(kScriptBeforePictureName).append(name).append(kScriptAfterPictureName);
    return script;
}
