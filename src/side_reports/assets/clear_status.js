    // The whole page as a picture, in the `form` savePicture takes.
    function takeScreenshot(form) {
        closeSaveMenu();
        savePicture(document.querySelector('.container'), form);
    }

    // The table of `button` as a picture of its own, named after its place on the page ("table2").
    function saveTablePicture(button) {
        const table = button.closest('section.table');
        savePicture(table, 'single', table.querySelector('h2').id);
    }
