#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

// A name title (lower third) in one of 20 animated styles. A kind-14 source
// keeps the key text in its path, the name and role in its text and the
// accent in its colour.
struct TitleLook
{
    static constexpr int kStyleCount = 20;
    static constexpr qint64 kLeaveMs = 650;

    int style = 0;
    QString name;
    QString title;
    QString tag;
    QColor accent{214, 31, 44};
    QColor panel{14, 20, 33};
    QColor ink{Qt::white};

    // The key "lt|style|panel|ink|tag"; the text's first line is the name,
    // the rest the title. An invalid accent keeps the default.
    static TitleLook make(const QString &key, const QString &text, const QColor &accent);
    QString key() const;
    // elapsed: ms on air (while leaving, its value when the leave began);
    // leave: ms since the leave began, negative while not leaving.
    void paint(QPainter &painter, const QRectF &rect, double elapsed, double leave) const;
    // As paint, but every part drawn afresh as while the title enters, never
    // put down from the kept picture of a settled title.
    void paintAfresh(QPainter &painter, const QRectF &rect, double elapsed, double leave) const;

private:
    void paint(QPainter &painter, const QRectF &rect, double elapsed, double leave, bool keep) const;
};

// The fixed English name of a style (index clamped to 0..19).
QString titleStyleName(int index);
