#pragma once

#include <string>
#include <string_view>

#include "config/settings.h"

// The fixed parts of the update record page around its views.

// Everything from the document type to the opened container: head, style sheet and the
// html2canvas script tag with its integrity hash. Ends with "<main class=\"container\">\n".
std::string pageHead();

// The controls under the views: the view switch (only when a timeline view is enabled), the
// search field, layout editing with its hint, and saving as a picture (one picture, pieces, or a
// copy). The panel is left out of the picture.
std::string buildControlPanel(const ReportOptions& options);

// The page script. `pictureName` is the download name of the saved picture.
std::string pageScript(std::string_view pictureName);

// The script that draws the views written as data (appendItemView); it follows the
// page script, whose picture saving it extends to the items not drawn yet.
std::string itemDataScript();

// The html2canvas script tag with its integrity hash, on a line of its own, for any page that saves
// itself as a picture.
std::string_view pictureLibraryTag();

// The picture saving script: savePicture(container) draws the element with html2canvas and offers
// it as a PNG download named `pictureName`, refusing with an alert when the picture would be too
// large for the browser or the library is missing.
std::string pictureScript(std::string_view pictureName);

// A script element on lines of its own.
std::string scriptElement(std::string_view script);

// The end of the document.
std::string_view pageEnd();
