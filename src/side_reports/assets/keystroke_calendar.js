// A tapped (or clicked) day shows its date and notes under its year and stays marked.
document.addEventListener('click', function (event) {
    const day = event.target.closest('.calendar-grid .day:not(.placeholder)');
    if (!day) return;
    const year = day.closest('.year-section');
    year.querySelectorAll('.day.selected').forEach(function (marked) { marked.classList.remove('selected'); });
    day.classList.add('selected');
    year.querySelector('.day-value').textContent = day.title.replace('\n', '  ');
});
