#pragma once

#include <string>
#include <string_view>

#include "config/settings.h"

// The fixed parts of the update record page around its views.

// Everything from the document type to the opened container: head, style sheet and the
// html2canvas script tag with its integrity hash. Ends with "<div class=\"container\">\n".
std::string pageHead();

// The buttons under the views: the view toggle (only when a timeline view is enabled), layout
// editing and saving as a picture. The panel is left out of the picture.
std::string buildControlPanel(const ReportOptions& options);

// The page script. `pictureName` is the download name of the saved picture.
std::string pageScript(std::string_view pictureName);

// The script that draws the views written as data (appendItemView); it follows the
// page script, whose picture saving it extends to the items not drawn yet.
std::string itemDataScript();

// The end of the document.
std::string_view pageEnd();
