/*
 * Draws contact sheets of the colour looks and of the transitions and writes them to image files
 * on command. addPictureSheetCommands() registers one option per sheet; when its act runs, it
 * takes the path from the option, installs the language, renders the tiles, lays them out with
 * labels and saves the result. The language has to come before the rendering, because the labels
 * are translated while the tiles are made.
 */
#include "studio/ui/scenes/effectsheets.h"

#include "common/languageinstaller.h"
#include "common/look.h"
#include "common/sceneeffects.h"
#include "common/translator.h"
#include "studio/app/datafolder.h"
#include "studio/app/unattendedrun.h"
#include "studio/engine/compositor.h"
#include "studio/engine/transitionlibrary.h"
#include "studio/ui/scenes/effectsdialog.h"
#include "studio/ui/scenes/transitionpicker.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImageWriter>
#include <QList>
#include <QPainter>
#include <QSaveFile>

#include <algorithm>
#include <functional>

namespace {

constexpr int kMargin = 12;
constexpr int kGap = 10;
constexpr int kLabelHeight = 26;
constexpr int kLabelPixels = 14;
constexpr int kSmallestLabelPixels = 10;
const QColor kSheetColor(24, 27, 34);
const QColor kLabelColor(235, 238, 244);
const QSize kEffectTile(320, 180);
constexpr int kEffectColumns = 3;
const QSize kTransitionTile(240, 135);
constexpr int kTransitionColumns = 6;
// Transitions are drawn halfway, where both pictures can be expected to play a part.
constexpr double kTransitionMidpoint = 0.5;

struct Tile
{
    QImage picture;
    QString label;
};

// The tiles in rows of `columns`, each with its label under it.
QImage layOut(const QList<Tile> &tiles, const QSize &tileSize, int columns)
{
    // Rounds up, so a partly filled last row still counts: 9 tiles in 3 columns give 11 / 3 = 3
    // rows, 10 tiles give 4.
    const int rows = int((tiles.size() + columns - 1) / columns);
    const int cellHeight = tileSize.height() + kLabelHeight;
    // Gaps lie only between cells, margins on the outside. Nine effect tiles of 320 x 180 give 24
    // + 960 + 20 = 1004 wide and 24 + 3 * 206 + 20 = 662 high. The max() calls give an empty list
    // the height of one blank row instead of a negative gap.
    const QSize size(2 * kMargin + columns * tileSize.width() + (columns - 1) * kGap,
                     2 * kMargin + std::max(rows, 1) * cellHeight + std::max(rows - 1, 0) * kGap);
    QImage sheet(size, QImage::Format_RGB32);
    sheet.fill(kSheetColor);
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setPen(kLabelColor);
    for (int i = 0; i < tiles.size(); ++i) {
        const QPoint at(kMargin + (i % columns) * (tileSize.width() + kGap),
                        kMargin + (i / columns) * (cellHeight + kGap));
        painter.drawImage(QRect(at, tileSize), tiles[i].picture);
        const QRect label(at.x(), at.y() + tileSize.height(), tileSize.width(), kLabelHeight);
        // A long name in smaller letters, cut short only when even those do not fit.
        const QFont font =
            fittedFont(uiFont(kLabelPixels, 600), tiles[i].label, label.width(), kLabelPixels, kSmallestLabelPixels);
        painter.setFont(font);
        painter.drawText(label, Qt::AlignCenter,
                         QFontMetrics(font).elidedText(tiles[i].label, Qt::ElideRight, label.width()));
    }
    return sheet;
}

QImage testPattern(const QSize &size)
{
    QImage picture(size, QImage::Format_RGB32);
    QPainter painter(&picture);
    paintTestPattern(painter, picture.rect(), 0);
    return picture;
}

// The interface language of the command line, which the start-up has not installed yet.
void installLanguage(const UnattendedRun &run)
{
    // Without the option nothing is installed. The Translator belongs to the application object,
    // so it outlives this call and serves the translate() calls that follow.
    if (run.isSet(QStringLiteral("language")))
        LanguageInstaller(studioLanguagePolicy())
            .install(QCoreApplication::instance(), run.value(QStringLiteral("language")),
                     new Translator(QCoreApplication::instance()));
}

// The returned act runs later, so it holds its own copies of the option name and the sheet
// function. An empty path fails before anything is drawn, and why may be null.
UnattendedCommand::Act sheetWriter(const QString &option, std::function<QImage()> make)
{
    return [option, make = std::move(make)](UnattendedRun &run, QString *why) {
        const QString path = run.value(option);
        if (path.isEmpty()) {
            if (why)
                *why = QStringLiteral("--%1 wants the file to write").arg(option);
            return false;
        }
        installLanguage(run);
        return effectsheets::saveSheet(make(), path, why);
    };
}

} // namespace

namespace effectsheets {

QImage effectsSheet()
{
    const QImage original = testPattern(kEffectTile);
    QList<Tile> tiles;
    for (const EffectPreset &preset : effectPresets()) {
        // apply() changes the picture in place, so each look needs its own copy of the untouched
        // pattern.
        QImage picture = original.copy();
        EffectsEngine::apply(picture, preset.effects);
        // The context must be the one the preset names were marked with, or the lookup finds no
        // translation.
        tiles.append({picture, QCoreApplication::translate("EffectsDialog", preset.name)});
    }
    return layOut(tiles, kEffectTile, kEffectColumns);
}

QImage transitionsSheet()
{
    const QImage a = TransitionPicker::samplePicture(QColor(20, 60, 160), QColor(10, 150, 200), QStringLiteral("A"),
                                                     kTransitionTile);
    const QImage b = TransitionPicker::samplePicture(QColor(190, 70, 20), QColor(230, 170, 40), QStringLiteral("B"),
                                                     kTransitionTile);
    const QList<TransitionStyle> &styles = transitionRegistry();
    QList<Tile> tiles;
    for (int i = 0; i < styles.size(); ++i) {
        QImage picture(kTransitionTile, QImage::Format_RGB32);
        // The position in transitionRegistry() is the transition's number here, so picture and
        // label match only while both use the same i.
        TransitionLibrary::renderTransition(i, picture, a, b, kTransitionMidpoint);
        tiles.append({picture,
                      QStringLiteral("%1 / %2").arg(QCoreApplication::translate("TransitionStyle", styles[i].family),
                                                    QCoreApplication::translate("TransitionStyle", styles[i].name))});
    }
    return layOut(tiles, kTransitionTile, kTransitionColumns);
}

bool saveSheet(const QImage &sheet, const QString &path, QString *why)
{
    // The suffix picks the format in any letter case. A missing or unsupported one falls back to
    // PNG data under the path as given, so "sheet.xyz" holds a PNG.
    QByteArray format = QFileInfo(path).suffix().toLower().toLatin1();
    if (!QImageWriter::supportedImageFormats().contains(format))
        format = "png";
    QSaveFile file(path);
    // QSaveFile collects the data in a temporary file and replaces the target only in commit(),
    // which therefore comes last. When an earlier step fails, the chain stops and an existing file
    // at the path stays as it was.
    if (!sheet.isNull() && file.open(QIODevice::WriteOnly) && sheet.save(&file, format.constData()) && file.commit())
        return true;
    if (why)
        *why = QStringLiteral("Could not write %1").arg(path);
    return false;
}

} // namespace effectsheets

void addPictureSheetCommands(UnattendedCommands &commands)
{
    using C = UnattendedCommand;
    // The name is given twice and must agree: .option registers the command, and sheetWriter()
    // reads the path from the option of that name.
    commands.add({.option = QStringLiteral("fx-sheet"),
                  .when = C::When::BeforeData,
                  .act = sheetWriter(QStringLiteral("fx-sheet"), effectsheets::effectsSheet)});
    commands.add({.option = QStringLiteral("transition-sheet"),
                  .when = C::When::BeforeData,
                  .act = sheetWriter(QStringLiteral("transition-sheet"), effectsheets::transitionsSheet)});
}
