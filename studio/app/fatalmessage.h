#pragma once

#include <QString>

// A start-up failure the operator must see. On the "offscreen" and "minimal"
// platforms nobody could close a box, so the text goes to standard error.
void showFatalMessage(const QString &title, const QString &text);
