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
            const lastBefore = view.end.previousElementSibling;
            view.end.insertAdjacentHTML('beforebegin', markup.join(''));
            view.drawn = end;
            filterRows(itemsAfter(lastBefore, view.end));
            if (view.drawn === view.count) {
                observer.unobserve(view.end);
                view.end.classList.add('all-drawn');
            }
        }

        // The elements between `first` (exclusive; null: the start of the list) and `end`.
        function itemsAfter(first, end) {
            const items = [];
            for (let item = first ? first.nextElementSibling : end.parentElement.firstElementChild;
                item !== end; item = item.nextElementSibling) {
                items.push(item);
            }
            return items;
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
            if (searchQuery !== '') {
                hideSectionsWithoutMatches();
                tellSearchMisses();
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

        // A view just shown is drawn as far as the screen reaches before it is painted, and so is
        // a view whose rows a search has thinned out; a section's rows drawn later may yet match.
        const showDrawnView = showView;
        showView = function (id) {
            showDrawnView(id);
            drawNearScreen();
        };
        const searchDrawnRows = searchRows;
        searchRows = function (query) {
            searchDrawnRows(query);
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
        takeScreenshot = function (form) {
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
            saveDrawnView(form);
        };
    })();
