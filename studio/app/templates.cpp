/*
 * Turns a fixed table of scene templates into scenes and sources in the studio database. add()
 * looks up a template by number, creates each scene and passes every layer through source(), which
 * fills in the devices, colours and translated words. The table itself holds untranslated text and
 * unresolved colours, so the language and the template number take effect only at the moment of
 * adding.
 */
#include "studio/app/templates.h"

#include "studio/app/database.h"

#include <QCoreApplication>
#include <QSqlError>

namespace scenetemplates {

namespace {

// Rectangles are x, y, width and height as fractions of the picture. The title is centred: 0.06 +
// 0.88 leaves 0.06 on the right, and 0.32 + 0.36 leaves 0.32 below. The clock ends at 0.97, near
// the top right corner.
constexpr QRectF kFull{0, 0, 1, 1};
constexpr QRectF kClockRect{0.86, 0.04, 0.11, 0.07};
constexpr QRectF kTitleRect{0.06, 0.32, 0.88, 0.36};
const QColor kAccent{245, 166, 35};
const QColor kWhite{Qt::white};
// Black at an alpha of 170 out of 255, about two thirds opaque.
const QColor kClockColor{0, 0, 0, 170};

// The context must equal the one in the table's QT_TRANSLATE_NOOP marks; with another one the
// lookup finds nothing and the English text is used.
QString translated(const char *text)
{
    return QCoreApplication::translate("MainWindow", text);
}

// Without a colour the layer stays invalid on purpose, and source() then picks the template's own
// background. The 8 here and in the camera, screen and clock helpers only fills the font size
// field, which source() reads for text alone.
Layer back(QColor color = QColor())
{
    return {Role::Background, nullptr, kFull, 8, color};
}
Layer words(const char *text, QRectF rect, double fontPct, QColor color)
{
    return {Role::Text, text, rect, fontPct, color};
}
// A camera's name travels in the layer's text field, and source() uses it as the source name.
Layer camera(const char *name, QRectF rect = kFull)
{
    return {Role::Camera, name, rect, 8, QColor()};
}
Layer screen(QRectF rect = kFull)
{
    return {Role::Screen, nullptr, rect, 8, QColor()};
}
Layer clock(QRectF rect = kClockRect)
{
    return {Role::Clock, nullptr, rect, 8, QColor()};
}

const QList<QList<SceneSpec>> &table()
{
    // Built once, on the first call. The position of a group is its template number, and scenes()
    // uses the last group for every number it does not know, so a new group belongs before the
    // webinar. Layers lie back to front: "Event - Words on screen" puts a half-transparent black
    // over the camera and the words over both.
    static const QList<QList<SceneSpec>> all = {
        {
            {QT_TRANSLATE_NOOP("MainWindow", "News - Opening"),
             {back(), words(QT_TRANSLATE_NOOP("MainWindow", "THE NEWS"), kTitleRect, 16, kAccent)}},
            {QT_TRANSLATE_NOOP("MainWindow", "News - Presenter"),
             {camera(QT_TRANSLATE_NOOP("MainWindow", "Presenter")), clock()}},
            {QT_TRANSLATE_NOOP("MainWindow", "News - Presenter and report"),
             {back(), camera(QT_TRANSLATE_NOOP("MainWindow", "Presenter"), {0.03, 0.2, 0.46, 0.6}),
              screen({0.51, 0.2, 0.46, 0.6}), clock()}},
            {QT_TRANSLATE_NOOP("MainWindow", "News - Break"),
             {back(), words(QT_TRANSLATE_NOOP("MainWindow", "We will be right back"), kTitleRect, 9, kWhite)}},
        },
        {
            {QT_TRANSLATE_NOOP("MainWindow", "Talk show - Title"),
             {back(), words(QT_TRANSLATE_NOOP("MainWindow", "THE CONVERSATION"), kTitleRect, 14, kAccent)}},
            {QT_TRANSLATE_NOOP("MainWindow", "Talk show - Host"), {camera(QT_TRANSLATE_NOOP("MainWindow", "Host"))}},
            {QT_TRANSLATE_NOOP("MainWindow", "Talk show - Two shot"),
             {back(), camera(QT_TRANSLATE_NOOP("MainWindow", "Host"), {0.02, 0.18, 0.47, 0.64}),
              camera(QT_TRANSLATE_NOOP("MainWindow", "Guest"), {0.51, 0.18, 0.47, 0.64})}},
            {QT_TRANSLATE_NOOP("MainWindow", "Talk show - Break"),
             {back(), words(QT_TRANSLATE_NOOP("MainWindow", "After the break"), kTitleRect, 9, kWhite)}},
        },
        {
            {QT_TRANSLATE_NOOP("MainWindow", "Sports - Before the match"),
             {back(), words(QT_TRANSLATE_NOOP("MainWindow", "HOME  -  AWAY"), kTitleRect, 13, kWhite), clock()}},
            {QT_TRANSLATE_NOOP("MainWindow", "Sports - Field"),
             {camera(QT_TRANSLATE_NOOP("MainWindow", "Field camera")),
              words(QT_TRANSLATE_NOOP("MainWindow", "HOME 0 : 0 AWAY"), {0.03, 0.03, 0.34, 0.08}, 4.5, kWhite)}},
            {QT_TRANSLATE_NOOP("MainWindow", "Sports - Half time"),
             {back(), words(QT_TRANSLATE_NOOP("MainWindow", "HALF TIME"), {0.06, 0.24, 0.88, 0.26}, 13, kAccent),
              words(QT_TRANSLATE_NOOP("MainWindow", "HOME 0 : 0 AWAY"), {0.06, 0.52, 0.88, 0.2}, 8, kWhite)}},
        },
        {
            {QT_TRANSLATE_NOOP("MainWindow", "Event - Before the start"),
             {back(), words(QT_TRANSLATE_NOOP("MainWindow", "We begin soon"), kTitleRect, 11, kWhite),
              clock({0.44, 0.74, 0.12, 0.08})}},
            {QT_TRANSLATE_NOOP("MainWindow", "Event - Main camera"),
             {camera(QT_TRANSLATE_NOOP("MainWindow", "Main camera"))}},
            {QT_TRANSLATE_NOOP("MainWindow", "Event - Words on screen"),
             {camera(QT_TRANSLATE_NOOP("MainWindow", "Main camera")), back(QColor(0, 0, 0, 150)),
              words(QT_TRANSLATE_NOOP("MainWindow", "Words for everyone to read along"), {0.06, 0.6, 0.88, 0.3}, 6.5,
                    kWhite)}},
            {QT_TRANSLATE_NOOP("MainWindow", "Event - Thank you"),
             {back(), words(QT_TRANSLATE_NOOP("MainWindow", "Thank you for being with us"), kTitleRect, 9, kWhite)}},
        },
        {
            {QT_TRANSLATE_NOOP("MainWindow", "Webinar - Welcome"),
             {back(), words(QT_TRANSLATE_NOOP("MainWindow", "Welcome"), kTitleRect, 14, kAccent)}},
            {QT_TRANSLATE_NOOP("MainWindow", "Webinar - Speaker"),
             {camera(QT_TRANSLATE_NOOP("MainWindow", "Speaker"))}},
            {QT_TRANSLATE_NOOP("MainWindow", "Webinar - Slides and speaker"),
             {screen(), camera(QT_TRANSLATE_NOOP("MainWindow", "Speaker"), {0.74, 0.7, 0.23, 0.26})}},
            {QT_TRANSLATE_NOOP("MainWindow", "Webinar - Questions"),
             {back(), words(QT_TRANSLATE_NOOP("MainWindow", "Your questions"), kTitleRect, 12, kWhite)}},
        },
    };
    return all;
}

} // namespace

const QList<SceneSpec> &scenes(int number)
{
    const QList<QList<SceneSpec>> &all = table();
    // With five groups the numbers 0 to 3 pick their own; 4, 9 and -1 all get the last one.
    return number >= 0 && number < all.size() - 1 ? all[number] : all.last();
}

QColor background(int number)
{
    // The clamp limits must follow the length of this list. Number 9 gives the fifth colour and -2
    // the first.
    static const QColor colors[] = {{10, 24, 52}, {40, 14, 40}, {6, 40, 22}, {36, 26, 12}, {16, 30, 44}};
    return colors[std::clamp(number, 0, 4)];
}

Source source(const Layer &layer, int number, const Devices &devices)
{
    Source s;
    s.rect = layer.rect;
    switch (layer.role) {
    case Role::Background:
        s.kind = int(SourceKind::SolidColor);
        s.name = translated("Background");
        // For template 3 a plain back() becomes {36, 26, 12}, while the black with alpha 150 is
        // valid and stays as written. The rectangle is always the full picture, whatever the layer
        // says.
        s.color = layer.color.isValid() ? layer.color : background(number);
        s.rect = kFull;
        break;
    case Role::Text:
        s.kind = int(SourceKind::Text);
        s.name = translated("Text");
        s.text = translated(layer.text);
        s.fontPct = layer.fontPct;
        s.color = layer.color.isValid() ? layer.color : kWhite;
        break;
    case Role::Camera:
        s.kind = int(SourceKind::Camera);
        s.name = translated(layer.text);
        // The device id is passed on as it is, also when it is empty.
        s.path = devices.cameraId;
        break;
    case Role::Screen:
        s.kind = int(SourceKind::Screen);
        s.name = translated("Screen");
        s.path = devices.screenId;
        break;
    case Role::Clock:
        s.kind = int(SourceKind::Clock);
        s.name = translated("Clock");
        // For a clock the text is a time format, here hours from 00 to 23 and minutes. The colour
        // is fixed and the layer's own is not read.
        s.text = QStringLiteral("HH:mm");
        s.color = kClockColor;
        break;
    }
    return s;
}

qint64 add(Database &database, int number, const Devices &devices, QString *why)
{
    // Stays 0 until a scene exists, so the caller can tell "nothing made" from a template that
    // stopped halfway.
    qint64 first = 0;
    for (const SceneSpec &spec : scenes(number)) {
        const QString name = translated(spec.name);
        const qint64 id = database.addScene(name);
        // Scenes made before the failure are kept. If the third news scene fails, the first two
        // remain with their sources, the first one's id is returned and why names the third, so a
        // non-zero result alone does not mean the whole template was written.
        if (id <= 0) {
            if (why)
                *why = QCoreApplication::translate("MainWindow", "The scene \"%1\" could not be made: %2")
                           .arg(name, database.connection().lastError().text());
            return first;
        }
        if (first == 0)
            first = id;
        // Sources are added in the table's order, the rearmost first.
        for (const Layer &layer : spec.layers)
            database.addSource(id, source(layer, number, devices));
    }
    return first;
}

} // namespace scenetemplates
