    let isEditMode = false;
    let currentViewIndex = 0;
    let searchQuery = '';

    // The views present in the page, in the order of the view switch.
    function presentViews() {
        const views = [
            { id: 'diffView', display: 'flex' },
            { id: 'timelineView', display: 'block' },
            { id: 'historyTimelineView', display: 'block' }
        ];
        return views.filter(function (view) { return document.getElementById(view.id) !== null; });
    }

    // The switch names every view the options asked for; one that came out empty is not in the
    // page, and with a single view there is nothing to switch.
    function pruneViewSwitch() {
        const views = presentViews();
        document.querySelectorAll('.view-btn').forEach(function (button) {
            if (document.getElementById(button.dataset.view) === null) button.remove();
        });
        const viewSwitch = document.getElementById('viewSwitch');
        if (viewSwitch && views.length < 2) viewSwitch.remove();
    }

    function showView(id) {
        const views = presentViews();
        const index = views.findIndex(function (view) { return view.id === id; });
        if (index < 0) return;
        currentViewIndex = index;
        views.forEach(function (view, at) {
            document.getElementById(view.id).style.display = at === index ? view.display : 'none';
        });
        document.querySelectorAll('.view-btn').forEach(function (button) {
            button.setAttribute('aria-pressed', String(button.dataset.view === id));
        });
        tellSearchMisses();
    }

    function toggleMode() {
        isEditMode = !isEditMode;
        document.body.classList.toggle('edit-mode', isEditMode);
        const editButton = document.getElementById('editBtn');
        if (editButton) editButton.setAttribute('aria-pressed', String(isEditMode));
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
                counter.textContent = '+' + hiddenRows.toLocaleString('en-US') + '件';
                counter.style.display = 'block';
            } else {
                counter.style.display = 'none';
            }
        });
        document.querySelectorAll('.timeline-item').forEach(function (item) {
            const checkbox = item.querySelector('.row-checkbox');
            item.classList.toggle('hidden-row', !isEditMode && checkbox !== null && checkbox.checked);
        });
        tellSearchMisses();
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

    // Touch screens have no right click: holding a row highlights it. Some phones also open a
    // context menu on a long press, which then must not toggle the row back, and the tap that
    // ends the press must not select the row in edit mode.
    (function () {
        const holdMilliseconds = 500;
        const slackPixels = 10;
        let press = null;

        function endPress() {
            if (press) clearTimeout(press.timer);
        }

        document.addEventListener('pointerdown', function (event) {
            endPress();
            press = null;
            if (event.pointerType !== 'touch') return;
            const row = event.target.closest('.section li, .timeline-item');
            if (!row) return;
            const current = { x: event.clientX, y: event.clientY, held: false };
            current.timer = setTimeout(function () {
                current.held = true;
                row.classList.toggle('highlighted');
            }, holdMilliseconds);
            press = current;
        });
        document.addEventListener('pointermove', function (event) {
            if (press && Math.hypot(event.clientX - press.x, event.clientY - press.y) > slackPixels) endPress();
        });
        document.addEventListener('pointerup', endPress);
        document.addEventListener('pointercancel', endPress);
        document.addEventListener('contextmenu', function (event) {
            if (!press) return;
            if (press.held) {
                event.preventDefault();
                event.stopPropagation();
            } else {
                // The row's own handler highlights it: the press has done its work.
                endPress();
                press.held = true;
            }
        }, true);
        document.addEventListener('click', function (event) {
            if (press && press.held) {
                event.preventDefault();
                event.stopPropagation();
            }
            press = null;
        }, true);
    })();

    // Full-width letters and digits ("★１２") read as their plain forms, and case is ignored.
    function searchable(text) {
        return text.normalize('NFKC').toLowerCase();
    }

    // A title matches by any part of it; a level only by a whole label, so that "sl1" finds sl1
    // alone and not sl10 to sl12.
    function rowMatchesSearch(row) {
        const title = row.querySelector('.title');
        if (title !== null && searchable(title.textContent).includes(searchQuery)) return true;
        const levels = row.querySelector('.levels');
        return levels !== null && searchable(levels.textContent).split(',').some(function (label) {
            return label.trim() === searchQuery;
        });
    }

    // A day's date stands on its first play only. While searching, that play may be left out, so
    // the first play shown of each day names the day itself. Each timeline's state carries over to
    // the plays drawn after it.
    let dayStates = new WeakMap();

    function dayNamedBy(label) {
        const lineBreak = label.querySelector('br');
        return lineBreak !== null && lineBreak.previousSibling ? lineBreak.previousSibling.textContent : '';
    }

    function nameShownDays(items) {
        items.forEach(function (item) {
            const label = item.querySelector('.time-label');
            if (label === null) return;
            const state = dayStates.get(item.parentElement) || { day: '', shownDay: '' };
            dayStates.set(item.parentElement, state);
            const named = dayNamedBy(label);
            if (named !== '') state.day = named;
            const shown = !item.classList.contains('search-miss');
            if (searchQuery !== '' && shown && named === '' && state.day !== state.shownDay) {
                label.dataset.searchDay = state.day;
            } else {
                delete label.dataset.searchDay;
            }
            if (shown) state.shownDay = state.day;
        });
    }

    // Marks the `rows` (list rows or timeline items, in page order) the search leaves out.
    function filterRows(rows) {
        rows.forEach(function (row) {
            row.classList.toggle('search-miss', searchQuery !== '' && !rowMatchesSearch(row));
        });
        nameShownDays(Array.from(rows).filter(function (row) { return row.classList.contains('timeline-item'); }));
    }

    // A section none of whose rows matches is left out while searching; one with rows still to be
    // drawn may yet match.
    function hideSectionsWithoutMatches() {
        document.querySelectorAll('.section').forEach(function (section) {
            const matching = section.querySelector('li:not(.search-miss):not(.items-more), li.items-more:not(.all-drawn)');
            section.classList.toggle('search-empty', searchQuery !== '' && matching === null);
        });
    }

    // "該当なし" while a search leaves the view shown without a row to read.
    function tellSearchMisses() {
        const none = document.getElementById('searchNone');
        const view = presentViews()[currentViewIndex];
        if (!none || !view) return;
        const readable = document.getElementById(view.id).querySelector(
            '.section li:not(.items-more):not(.search-miss):not(.hidden-row), .timeline-item:not(.search-miss):not(.hidden-row)');
        none.hidden = searchQuery === '' || readable !== null;
    }

    function searchRows(query) {
        searchQuery = searchable(query.trim());
        dayStates = new WeakMap();
        filterRows(document.querySelectorAll('.section li:not(.items-more), .timeline-item'));
        hideSectionsWithoutMatches();
        tellSearchMisses();
    }

    // The score rows' EX scores and rates beside their ranks: `shown`, or the other way than now.
    function toggleScoreNumbers(shown) {
        const on = typeof shown === 'boolean' ? shown : !document.body.classList.contains('score-numbers');
        document.body.classList.toggle('score-numbers', on);
        const button = document.getElementById('scoreNumbersBtn');
        if (button) button.setAttribute('aria-pressed', String(on));
    }

    // The numbers are shown at first where the score rows have room for them with their whole
    // titles; the button goes where the page has no score rows.
    function showScoreNumbersWhereRoom() {
        const button = document.getElementById('scoreNumbersBtn');
        const section = document.querySelector('.section.score');
        if (!button) return;
        if (section === null) {
            button.remove();
            return;
        }
        toggleScoreNumbers(true);
        const lists = section.parentElement;
        lists.style.width = 'max-content';
        const needed = lists.getBoundingClientRect().width;
        lists.style.width = '';
        toggleScoreNumbers(needed <= document.getElementById('diffView').clientWidth);
    }

    // Saving as a picture leaves edit mode first, so the picture shows the page as it reads.
    // `form` is 'single', 'split' or 'copy' (see savePicture).
    function takeScreenshot(form) {
        closeSaveMenu();
        if (isEditMode) toggleMode();
        const container = document.querySelector('.container');
        if (container) savePicture(container, form);
    }

    pruneViewSwitch();
    showScoreNumbersWhereRoom();
