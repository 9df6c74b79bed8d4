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

    // Saving as a picture leaves edit mode first, so the picture shows the page as it reads.
    function takeScreenshot() {
        if (isEditMode) toggleMode();
        const container = document.querySelector('.container');
        if (container) savePicture(container);
    }
