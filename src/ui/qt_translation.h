#pragma once

class QCoreApplication;

// Qt's own texts (the standard buttons of every box, the folder picker) in Japanese whatever the
// system's language, as the rest of the dialog is. False when Qt's Japanese translation is not
// installed; Qt's texts then stay English.
bool useJapaneseQtTexts(QCoreApplication& application);
