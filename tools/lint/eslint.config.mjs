// ESLint for the pages' scripts and the browser tests, run from the source folder:
//     eslint --config tools/lint/eslint.config.mjs src tests tools
import js from '@eslint/js';
import globals from 'globals';

// Names the update record page's scripts (page.js and picture.js) declare at the top level, which the item-data
// script and the browser tests' code running in the page use. The item-data script wraps the view
// switch, the search and the picture saving.
const pageScriptNames = {
    currentViewIndex: 'readonly',
    cutPositions: 'readonly',
    filterRows: 'readonly',
    hideSectionsWithoutMatches: 'readonly',
    isEditMode: 'readonly',
    maxCanvasArea: 'readonly',
    maxCanvasSide: 'readonly',
    pictureTooLong: 'readonly',
    presentViews: 'readonly',
    searchQuery: 'readonly',
    searchRows: 'writable',
    showView: 'writable',
    takeScreenshot: 'writable',
    tellSearchMisses: 'readonly',
    toggleMode: 'readonly',
    uncuttableSpans: 'readonly',
};

export default [
    js.configs.recommended,
    {
        // The pages' scripts: classic scripts in the browser, html2canvas from its own script tag.
        files: ['src/**/assets/*.js'],
        languageOptions: {
            sourceType: 'script',
            globals: { ...globals.browser, html2canvas: 'readonly' },
        },
    },
    {
        // The scripts that stand beside the picture saving script in one script element.
        files: ['src/report/assets/page.js', 'src/side_reports/assets/clear_status.js'],
        languageOptions: { globals: { savePicture: 'readonly', closeSaveMenu: 'readonly' } },
    },
    {
        files: ['src/report/assets/page.js', 'src/report/assets/picture.js', 'src/side_reports/assets/clear_status.js'],
        rules: {
            // Its top-level functions are called from the markup's onclick attributes and from the
            // item-data script; a catch that only falls back names its error all the same.
            'no-unused-vars': ['error', { vars: 'local', caughtErrors: 'none' }],
        },
    },
    {
        files: ['src/report/assets/item_data.js'],
        languageOptions: { globals: pageScriptNames },
    },
    {
        // Node modules, whose functions given to page.evaluate() run in the page, with its names
        // and those the tests install there.
        files: ['tests/browser/*.mjs'],
        languageOptions: {
            globals: {
                ...globals.node,
                ...globals.browser,
                ...pageScriptNames,
                poorContrast: 'readonly',
                reportPictureCopy: 'readonly',
            },
        },
    },
];
