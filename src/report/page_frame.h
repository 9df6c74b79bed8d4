#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "config/settings.h"

// The fixed parts of the update record page around its views.

// Everything from the document type to the opened container: head and style sheet. Ends with
// "<main class=\"container\">\n".
std::string pageHead();

// A key to the lamps' colours: each of `lamps` (codes, in the order shown) with its swatch and name.
std::string lampLegend(std::span<const std::int32_t> lamps);

// The controls under the views, kept in reach at the bottom of the screen: the view switch (only
// when a timeline view is enabled), the search field, the EX score numbers of the score rows (only
// with the score section), layout editing with its hint, and saving as a picture (one picture,
// pieces, or a copy). The panel is left out of the picture.
std::string buildControlPanel(const ReportOptions& options);

// The choices of saving as a picture: one picture, pieces at most 2,000 pixels tall, or the first
// piece copied to the clipboard; the page script's takeScreenshot(form) saves.
std::string_view saveMenu();

// The page script. `pictureName` is the download name of the saved picture, `pictureCaption` the
// page's name and period that head each piece of a split picture after the first.
std::string pageScript(std::string_view pictureName, std::string_view pictureCaption);

// The script that draws the views written as data (appendItemView); it follows the
// page script, whose picture saving it extends to the items not drawn yet.
std::string itemDataScript();

// html2canvas 1.4.1 with its licence, as a script element for the end of any page that saves
// itself as a picture: the page draws its pictures without a network.
std::string pictureLibraryScript();

// The picture saving script: savePicture(element, form) draws the element with html2canvas and
// offers it as a PNG download named `pictureName` (or as pieces, each after the first headed by
// `pictureCaption`), refusing with an alert when the picture would be too large for the browser
// or the library cannot run.
std::string pictureScript(std::string_view pictureName, std::string_view pictureCaption);

// A script element on lines of its own.
std::string scriptElement(std::string_view script);

// The end of the document.
std::string_view pageEnd();
