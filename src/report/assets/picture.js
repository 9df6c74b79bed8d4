    // The largest canvas the common desktop browsers draw; smaller limits (phones) show in the probe.
    const maxCanvasSide = 32767;
    const maxCanvasArea = 268435456;
    const pictureTooLong = '表示中の内容が長すぎるため、1枚の画像として保存できません。' +
        'レイアウト編集で行を非表示にするか、期間を短くして出力し直してください。';
    const pictureLibraryMissing = '画像の保存に必要なスクリプトを読み込めませんでした。' +
        '画像として保存するにはインターネット接続が必要です。接続を確認してから、ページを再読み込みしてください。';
    const pictureFailed = '画像を作成できませんでした。';
    const pictureName = "@pictureName@";
    const pictureNotCopied = '画像をクリップボードにコピーできませんでした。';
    // Social media shrink or crop taller pictures; a split picture is cut into pieces this tall at most.
    const maxPieceHeight = 2000;
    // What a cut must not go through: a row, an item, a heading, a chart list's row.
    const uncuttable = 'li, .timeline-item, h1, h2, h3, p, tr, .hidden-count, .level-head, .bar';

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

    // html2canvas draws what a closed <details> hides, over the rows below it: in the picture's
    // copy a closed list is left out, as the reader sees the page.
    // The copy is drawn in the light colours whatever the reader's setting.
    function preparePictureCopy(copy) {
        copy.documentElement.classList.add('picture-copy');
        copy.querySelectorAll('details:not([open])').forEach(function (details) { details.remove(); });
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
    // maxPieceHeight pixels: as low as possible above each limit, outside every span. A span too
    // tall for a piece is cut at the limit.
    function cutPositions(spans, height, scale) {
        const reach = maxPieceHeight / scale;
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

    // Resolves to the canvas and the spans of the copy it was drawn from (uncuttableSpans).
    function drawPicture(container) {
        return whenDocumentLoaded().then(function () {
            // Offline, or refused by its integrity check.
            if (typeof html2canvas !== 'function') throw new PictureRefusal(pictureLibraryMissing);
            const scale = pictureScale(container.getBoundingClientRect());
            if (scale === 0) throw new PictureRefusal(pictureTooLong);
            let spans = [];
            return html2canvas(container, {
                backgroundColor: '#f9f9f9',
                scale: scale,
                scrollY: -window.scrollY,
                windowWidth: container.scrollWidth,
                useCORS: true,
                onclone: function (copy, copiedContainer) {
                    preparePictureCopy(copy);
                    spans = uncuttableSpans(copiedContainer);
                }
            }).then(function (canvas) {
                return { canvas: canvas, pieces: function () { return cutCanvas(canvas, cutPositions(spans, canvas.height, scale)); } };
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

    // The download name of piece `number` of a split picture: "name-1.png", "name-2.png", ...
    function pieceName(number) {
        const stem = pictureName.endsWith('.png') ? pictureName.slice(0, -4) : pictureName;
        return stem + '-' + number + '.png';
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
                offerDownload(png, pieceName(index + 1));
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

    // Draws `container` as a PNG picture and, by `form`, offers it as one download ('single', the
    // default), as numbered pieces cut between rows ('split'), or copies the first of those pieces
    // to the clipboard ('copy'); a refusal or failure is told in an alert.
    function savePicture(container, form) {
        container.classList.add('screenshot-mode');
        // Give the layout a moment to settle into the picture's width before it is measured.
        setTimeout(function () {
            drawPicture(container).then(function (picture) {
                container.classList.remove('screenshot-mode');
                if (form === 'split') return offerPieces(picture.pieces());
                if (form === 'copy') return pngOf(picture.pieces()[0]).then(copyToClipboard);
                return pngOf(picture.canvas).then(function (png) { offerDownload(png, pictureName); });
            }).catch(function (error) {
                container.classList.remove('screenshot-mode');
                console.error('Screenshot failed:', error);
                alert(error instanceof PictureRefusal ? error.message : pictureFailed);
            });
        }, 150);
    }
