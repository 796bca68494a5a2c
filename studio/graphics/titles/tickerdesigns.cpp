/*
 * Keeps the built-in colour sets of the ticker and draws one of them as a small icon. The preview
 * looks its entry up by index, copies the colours into a TickerLook and leaves the strap itself to
 * paintTickerSample. The index travels along as the design number, so list position and strap
 * shape belong together.
 */
#include "studio/graphics/titles/tickerdesigns.h"

#include "studio/engine/compositorticker.h"

#include <QLinearGradient>
#include <QPainter>

const QList<TickerDesign> &tickerDesigns()
{
    // An entry's position is its design number, so inserting or moving one pairs colours with
    // another shape. QT_TRANSLATE_NOOP only marks the name for translation; the stored text stays
    // untranslated.
    static const QList<TickerDesign> designs = {
        {QT_TRANSLATE_NOOP("TickerWindow", "Classic"), QColor(183, 28, 28), QColor(110, 12, 12), QColor(242, 183, 5),
         Qt::white, true},
        {QT_TRANSLATE_NOOP("TickerWindow", "Block"), QColor(21, 101, 192), QColor(21, 101, 192), Qt::white, Qt::white,
         false},
        {QT_TRANSLATE_NOOP("TickerWindow", "Ruled"), QColor(16, 32, 56), QColor(8, 18, 34), QColor(64, 196, 255),
         Qt::white, false},
        {QT_TRANSLATE_NOOP("TickerWindow", "Glass"), QColor(12, 16, 24, 170), QColor(12, 16, 24, 170),
         QColor(0, 200, 170), Qt::white, true},
        {QT_TRANSLATE_NOOP("TickerWindow", "Capsule"), QColor(38, 50, 72), QColor(22, 30, 46), QColor(255, 112, 67),
         Qt::white, true},
        {QT_TRANSLATE_NOOP("TickerWindow", "Chevron"), QColor(0, 77, 64), QColor(0, 48, 40), QColor(255, 202, 40),
         Qt::white, false},
        {QT_TRANSLATE_NOOP("TickerWindow", "Breaking"), QColor(211, 18, 18), QColor(150, 8, 8), Qt::white, Qt::white,
         false},
        {QT_TRANSLATE_NOOP("TickerWindow", "Minimal"), QColor(0, 0, 0, 190), QColor(0, 0, 0, 190),
         QColor(255, 235, 59), Qt::white, false},
        {QT_TRANSLATE_NOOP("TickerWindow", "Angled"), QColor(74, 20, 140), QColor(40, 10, 84), QColor(0, 229, 255),
         Qt::white, true},
        {QT_TRANSLATE_NOOP("TickerWindow", "Gold"), QColor(26, 24, 20), QColor(8, 8, 6), QColor(212, 175, 55),
         QColor(245, 235, 205), true},
    };
    return designs;
}

QImage tickerDesignPreview(int index, const QString &label, const QString &sample)
{
    QImage picture(228, 40, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing, true);
    // A new QImage holds undefined pixels, so this opaque gradient has to cover the whole picture
    // first. It also shows through the designs with translucent backgrounds, such as alpha 170.
    QLinearGradient g(0, 0, 228, 0);
    g.setColorAt(0, QColor(70, 96, 120));
    g.setColorAt(1, QColor(120, 104, 84));
    p.fillRect(picture.rect(), g);
    const QList<TickerDesign> &designs = tickerDesigns();
    // An unknown index yields the bare gradient rather than a null image.
    if (index < 0 || index >= designs.size())
        return picture;
    const TickerDesign &d = designs.at(index);
    TickerLook look;
    look.label = label;
    look.background = d.background;
    look.background2 = d.background2;
    look.labelColor = d.labelColor;
    look.speed = 180;
    look.entrance = 0;
    look.entranceMs = 700;
    look.shine = true;
    look.design = index;
    // The strap fills rows 4 to 35, which leaves 4 px of backdrop above and below.
    paintTickerSample(p, look, QRect(0, 4, 228, 32), sample, d.textColor);
    return picture;
}
