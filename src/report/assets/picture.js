    // The largest canvas the common desktop browsers draw; smaller limits (phones) show in the probe.
    const maxCanvasSide = 32767;
    const maxCanvasArea = 268435456;
    const pictureTooLong = '表示中の内容が長すぎるため、1枚の画像として保存できません。' +
        'レイアウト編集で行を非表示にするか、期間を短くして出力し直してください。';
    const pictureLibraryMissing = '画像の保存に必要なスクリプトを実行できませんでした。' +
        'ページを再読み込みしてから、もう一度お試しください。';
    const pictureFailed = '画像を作成できませんでした。';
    const pictureName = "@pictureName@";
    // The page's name and period, heading every piece that does not begin with the page's own heading.
    const pictureCaption = "@pictureCaption@";
    // The height of that heading's band, in CSS pixels.
    const captionHeight = 28;
    const pictureNotCopied = '画像をクリップボードにコピーできませんでした。';
    // Social media shrink or crop taller pictures; a split picture is cut into pieces this tall at most.
    const maxPieceHeight = 2000;
    // What a cut must not go through: a row, an item, a heading, a chart list's row.
    const uncuttable = 'li, .timeline-item, h1, h2, h3, p, tr, .hidden-count, .level-head, .bar';

    // A reason the picture cannot be made that the user is told as it stands.
    class PictureRefusal extends Error {}

    // html2canvas stands at the end of the page: until the document is parsed it may not be there yet.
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
    // pixel per pixel; 0 when even that is too large. html2canvas rounds the element's size up;
    // `extraHeight` is drawn above it.
    function pictureScale(bounds, extraHeight) {
        const width = Math.ceil(bounds.width);
        const height = Math.ceil(bounds.height) + extraHeight;
        const largest = Math.min(2, maxCanvasSide / width, maxCanvasSide / height,
                                 Math.sqrt(maxCanvasArea / (width * height)));
        const scales = largest > 1 ? [Math.floor(largest * 100) / 100, 1] : [1];
        for (const scale of scales) {
            if (canvasCanHold(Math.floor(width * scale), Math.floor(height * scale))) return scale;
        }
        return 0;
    }

    // html2canvas draws what a closed <details> hides, over the rows below it: in the picture's
    // copy a closed list is left out, as the reader sees the page. The counts of rows hidden by
    // layout editing and the rows highlighted for reading are the reader's own marks, not the
    // page's: the copy leaves them out.
    // The copy is drawn in the light colours whatever the reader's setting.
    function preparePictureCopy(copy) {
        copy.documentElement.classList.add('picture-copy');
        copy.querySelectorAll('details:not([open]), .hidden-count').forEach(function (element) { element.remove(); });
        copy.querySelectorAll('.highlighted').forEach(function (row) { row.classList.remove('highlighted'); });
        fitTextsForPicture(copy);
    }

    // The heights (CSS pixels from the top of `element`) of the spans a cut must not go through.
    function uncuttableSpans(element) {
        const top = element.getBoundingClientRect().top;
        const spans = [];
        element.querySelectorAll(uncuttable).forEach(function (part) {
            const bounds = part.getBoundingClientRect();
            if (bounds.height > 0) spans.push({ top: bounds.top - top, bottom: bounds.bottom - top });
        });
        return spans;
    }

    // Where to cut a picture `height` pixels tall, drawn at `scale`, into pieces of at most
    // maxPieceHeight pixels with their caption: as low as possible above each limit, outside every
    // span. A span too tall for a piece is cut at the limit.
    function cutPositions(spans, height, scale) {
        const reach = maxPieceHeight / scale - captionHeight;
        const edges = [];
        spans.forEach(function (span) { edges.push(span.top, span.bottom); });
        const clear = function (y) {
            return spans.every(function (span) { return y <= span.top || y >= span.bottom; });
        };
        const cuts = [0];
        for (let start = 0; height / scale - start > reach;) {
            const fitting = edges.filter(function (y) { return y > start && y <= start + reach && clear(y); });
            const cut = fitting.length > 0 ? Math.max.apply(null, fitting) : start + reach;
            cuts.push(cut);
            start = cut;
        }
        return cuts.map(function (cut) { return Math.round(cut * scale); }).concat([height]);
    }

    // The pieces of `canvas` between the `cuts`, each a canvas of its own.
    function cutCanvas(canvas, cuts) {
        const pieces = [];
        for (let at = 1; at < cuts.length; at++) {
            const piece = document.createElement('canvas');
            piece.width = canvas.width;
            piece.height = Math.min(cuts[at], canvas.height) - cuts[at - 1];
            piece.getContext('2d').drawImage(canvas, 0, -cuts[at - 1]);
            pieces.push(piece);
        }
        return pieces;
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

    // `canvas` drawn at `scale` below a band that names the page and its period, and `numbering`
    // (e.g. "(2/3)") when it is one piece of several.
    function captioned(canvas, scale, numbering) {
        const headed = document.createElement('canvas');
        const band = Math.round(captionHeight * scale);
        headed.width = canvas.width;
        headed.height = canvas.height + band;
        const context = headed.getContext('2d');
        context.fillStyle = '#f9f9f9';
        context.fillRect(0, 0, headed.width, band);
        context.fillStyle = '#555555';
        context.font = 'bold ' + 14 * scale + 'px Arial, "Liberation Sans", Arimo, Helvetica, sans-serif';
        context.textBaseline = 'middle';
        context.fillText(numbering ? pictureCaption + ' ' + numbering : pictureCaption, 8 * scale, band / 2);
        context.drawImage(canvas, 0, band);
        return headed;
    }

    // Resolves to the canvas of `element`, the scale it was drawn at and the spans of the copy it
    // was drawn from (uncuttableSpans); the picture is laid out as wide as the page's container.
    // `extraHeight` is room the picture must leave for a caption.
    function drawPicture(element, extraHeight) {
        return whenDocumentLoaded().then(function () {
            // The library could not run in this browser.
            if (typeof html2canvas !== 'function') throw new PictureRefusal(pictureLibraryMissing);
            const scale = pictureScale(element.getBoundingClientRect(), extraHeight);
            if (scale === 0) throw new PictureRefusal(pictureTooLong);
            let spans = [];
            return html2canvas(element, {
                backgroundColor: '#f9f9f9',
                scale: scale,
                scrollY: -window.scrollY,
                windowWidth: document.querySelector('.container').scrollWidth,
                useCORS: true,
                onclone: function (copy, copiedElement) {
                    preparePictureCopy(copy);
                    spans = uncuttableSpans(copiedElement);
                }
            }).then(function (canvas) {
                return { canvas: canvas, scale: scale, spans: spans };
            });
        });
    }

    // The pieces of a split picture; each after the first, which begins with the page's own
    // heading, is headed by the caption and its number (all are when `captionFirst`).
    function picturePieces(picture, captionFirst) {
        const pieces = cutCanvas(picture.canvas, cutPositions(picture.spans, picture.canvas.height, picture.scale));
        return pieces.map(function (piece, index) {
            if (index === 0 && !captionFirst) return piece;
            return captioned(piece, picture.scale, pieces.length > 1 ? '(' + (index + 1) + '/' + pieces.length + ')' : '');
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

    // The download name of a part of the page: "name-1.png", "name-2.png" for the pieces of a
    // split picture, "name-table1.png" for a table of its own.
    function partPictureName(part) {
        const stem = pictureName.endsWith('.png') ? pictureName.slice(0, -4) : pictureName;
        return stem + '-' + part + '.png';
    }

    function offerDownload(png, name) {
        const link = document.createElement('a');
        link.download = name;
        link.href = URL.createObjectURL(png);
        link.click();
        // The download may still be reading it.
        setTimeout(function () { URL.revokeObjectURL(link.href); }, 60000);
    }

    // Browsers drop downloads that start in the same moment: the pieces go one after another.
    function offerPieces(pieces) {
        return pieces.reduce(function (previous, piece, index) {
            return previous.then(function () { return pngOf(piece); }).then(function (png) {
                offerDownload(png, partPictureName(index + 1));
                return new Promise(function (resolve) { setTimeout(resolve, 250); });
            });
        }, Promise.resolve());
    }

    function copyToClipboard(png) {
        return navigator.clipboard.write([new ClipboardItem({ 'image/png': png })]).catch(function (error) {
            console.error('Copy failed:', error);
            throw new PictureRefusal(pictureNotCopied);
        });
    }

    // Draws `element` (a part of the page's container, or all of it) as a PNG picture and, by
    // `form`, offers it as one download ('single', the default), as numbered pieces cut between
    // rows ('split'), or copies the first of those pieces to the clipboard ('copy'); a refusal or
    // failure is told in an alert. A part that does not begin with the page's heading (`part`, the
    // suffix of its download name) is headed by the caption.
    function savePicture(element, form, part) {
        const container = document.querySelector('.container');
        const captionFirst = part !== undefined;
        container.classList.add('screenshot-mode');
        // Give the layout a moment to settle into the picture's width before it is measured.
        setTimeout(function () {
            drawPicture(element, captionFirst ? captionHeight : 0).then(function (picture) {
                container.classList.remove('screenshot-mode');
                if (form === 'split') return offerPieces(picturePieces(picture, captionFirst));
                if (form === 'copy') return pngOf(picturePieces(picture, captionFirst)[0]).then(copyToClipboard);
                const whole = captionFirst ? captioned(picture.canvas, picture.scale, '') : picture.canvas;
                return pngOf(whole).then(function (png) {
                    offerDownload(png, captionFirst ? partPictureName(part) : pictureName);
                });
            }).catch(function (error) {
                container.classList.remove('screenshot-mode');
                console.error('Screenshot failed:', error);
                alert(error instanceof PictureRefusal ? error.message : pictureFailed);
            });
        }, 150);
    }

    function toggleSaveMenu() {
        const choices = document.getElementById('saveChoices');
        const button = document.getElementById('saveBtn');
        if (!choices || !button) return;
        choices.hidden = !choices.hidden;
        button.setAttribute('aria-expanded', String(!choices.hidden));
    }

    function closeSaveMenu() {
        const choices = document.getElementById('saveChoices');
        if (choices && !choices.hidden) toggleSaveMenu();
    }

    if (navigator.clipboard && navigator.clipboard.write && window.ClipboardItem) {
        const copyButton = document.getElementById('copyPictureBtn');
        if (copyButton) copyButton.hidden = false;
    }
