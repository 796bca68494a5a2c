#pragma once

class QApplication;

// Qt's own dialogs (the file dialog where no desktop offers one) as a user
// should meet them: their keys with the icon theme's pictures, and the file
// dialog large enough for its columns, within the screen, its sizes and
// dates in the interface's language.
void prepareQtDialogs(QApplication *app);
