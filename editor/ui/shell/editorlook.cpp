/*
 * Reads the panel style sheet once, keeping an empty string if the resource can't be opened, and
 * tags tool buttons by position so that a style sheet can join them.
 */
#include "editor/ui/shell/editorlook.h"

#include <QApplication>
#include <QFile>
#include <QStyle>
#include <QToolButton>

QString editorPanelStyleSheet()
{
    static const QString sheet = [] {
        QFile f(QStringLiteral(":/ui/panel.qss"));
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }();
    return sheet;
}

void editorStyleSheet(QApplication *app)
{
    if (!app)
        return;
    app->setStyleSheet(app->styleSheet() + editorPanelStyleSheet());
}

void setSegments(const QList<QToolButton *> &buttons)
{
    const qsizetype n = buttons.size();
    for (qsizetype i = 0; i < n; ++i) {
        QToolButton *b = buttons[i];
        if (!b)
            continue;
        QString seg;
        if (n > 1)
            seg = i == 0 ? QStringLiteral("first") : i == n - 1 ? QStringLiteral("last") : QStringLiteral("mid");
        b->setProperty("seg", seg);
        // Changing a dynamic property does not restyle a widget; unpolish and polish make the
        // style match its rules again.
        b->style()->unpolish(b);
        b->style()->polish(b);
    }
}
