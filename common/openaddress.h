#pragma once

#include <QUrl>

class QWidget;

// Opens a web page, or a folder, as the desktop does. Where nothing opens it
// (no browser, no file manager) a small window beside `parent` shows the
// address, selected, with a key that copies it. Returns whether the desktop
// took it.
bool openAddress(const QUrl &url, QWidget *parent);
