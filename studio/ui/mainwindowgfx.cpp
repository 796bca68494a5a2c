// The main window's side of the GFX window: its overlay sources, the command
// keys and quick keys, the interface test commands and the web remote.
#include "studio/ui/mainwindow.h"
#include "studio/ui/overlaysarea.h"

#include "studio/graphics/gfx/gfxcatalogue.h"
#include "studio/ui/gfxwindow.h"
#include "studio/ui/overlaybuilder.h"

#include <QMenu>
#include <QPushButton>

namespace {

const QString kGfxAction = QStringLiteral("gfx:");

// A whole decimal number, or nothing: "11", never "1x" or "".
std::optional<int> wholeNumber(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

void MainWindow::wireGfx()
{
    m_gfxWindow->setContext(m_context);
    connect(m_gfxWindow, &GfxWindow::changed, this, [this] {
        m_overlays->rebuildOverlay();
        refreshQuickKeyLights();
        if (auto *key = findChild<QPushButton *>(QStringLiteral("gfxKey")))
            key->setStyleSheet(m_gfxWindow->anyOnAir()
                                   ? QStringLiteral("background-color: #c62828; color: white; font-weight: bold;")
                                   : QString());
    });
}

void MainWindow::fillGfxQuickKeyMenu(QMenu *menu, int slot)
{
    for (int section : kGfxSectionTabOrder) {
        QMenu *sub = menu->addMenu(gfxCategoryName(section));
        for (int type : gfxTypesOfSection(section)) {
            const QString name = gfxTemplateName(type);
            sub->addAction(name, this, [this, slot, type, name] {
                assignQuickKey(slot, kGfxAction + QString::number(type), name);
            });
        }
    }
}

bool MainWindow::runGfxQuickAction(const QString &action)
{
    if (!action.startsWith(kGfxAction))
        return false;
    if (const std::optional<int> type = wholeNumber(action.mid(kGfxAction.size())))
        toggleGfxType(*type); // an invalid type changes nothing
    return true;
}

std::optional<bool> MainWindow::gfxActionLit(const QString &action) const
{
    if (!action.startsWith(kGfxAction))
        return std::nullopt;
    const std::optional<int> type = wholeNumber(action.mid(kGfxAction.size()));
    if (!m_gfxWindow || !type || !gfxIsValidType(*type))
        return false;
    const int section = gfxSectionOf(*type);
    return m_gfxWindow->isOnAir(section) && m_gfxWindow->onAirItem(section).type == *type;
}

void MainWindow::fillGfxOverlays(OverlayInputs &inputs) const
{
    if (!m_gfxWindow)
        return;
    // A section never taken has nothing to show or to play out.
    for (int s = 0; s < kGfxSectionCount; ++s)
        if (m_gfxWindow->wasTaken(s))
            inputs.gfx[size_t(s)] = m_gfxWindow->overlaySource(s);
}

bool MainWindow::runGfxCommand(const QString &id)
{
    if (!m_gfxWindow)
        return false;
    if (id == QLatin1String("gfxTake"))
        m_gfxWindow->toggleChosen();
    else if (id == QLatin1String("gfxEffectOff"))
        m_gfxWindow->takeOff(0);
    else if (id == QLatin1String("gfxTitleOff"))
        m_gfxWindow->takeOff(2);
    else if (id == QLatin1String("gfxAllOff"))
        m_gfxWindow->allOff();
    else
        return false;
    return true;
}

void MainWindow::toggleGfxType(int type)
{
    if (m_gfxWindow)
        m_gfxWindow->toggleType(type);
}

bool MainWindow::runGfxTestCommand(const QString &command)
{
    if (!m_gfxWindow)
        return false;
    const qsizetype eq = command.indexOf(QLatin1Char('='));
    const QString name = eq < 0 ? command : command.left(eq);
    const QString value = eq < 0 ? QString() : command.mid(eq + 1);
    // "a,b": the number before the first comma and the rest.
    const qsizetype comma = value.indexOf(QLatin1Char(','));
    const std::optional<int> first = wholeNumber(comma < 0 ? value : value.left(comma));
    const QString rest = comma < 0 ? QString() : value.mid(comma + 1);
    GfxWindow &gfx = *m_gfxWindow;
    if (name == QLatin1String("gfxalloff")) {
        gfx.allOff();
    } else if (name == QLatin1String("gfxtake")) {
        if (const std::optional<int> type = wholeNumber(value))
            gfx.takeItem(*type); // an invalid type changes nothing
    } else if (name == QLatin1String("gfxoff")) {
        if (const std::optional<int> section = wholeNumber(value))
            gfx.takeOff(*section); // a number outside 0-10 changes nothing
    } else if (name == QLatin1String("gfxsel")) {
        if (const std::optional<int> type = wholeNumber(value))
            gfx.selectType(*type);
    } else if (name == QLatin1String("gfxtext")) {
        if (first && comma >= 0)
            gfx.setFieldText(*first, rest);
    } else if (name == QLatin1String("sportpoint")) {
        const std::optional<int> delta = wholeNumber(rest);
        if (first && delta)
            gfx.addScore(*first, *delta);
    } else if (name == QLatin1String("sportclock")) {
        if (const std::optional<int> action = wholeNumber(value))
            gfx.sportClock(*action);
    } else if (name == QLatin1String("sportlogo")) {
        if (first && comma >= 0)
            gfx.setSportLogo(*first, rest);
    } else {
        return false;
    }
    return true;
}

bool MainWindow::runRemoteGfx(const QString &action, int type, const QString &text1, const QString &text2,
                              const QString &text3)
{
    if (!m_gfxWindow)
        return false;
    if (action == QLatin1String("take")) {
        const int t = std::clamp(type, 0, kGfxBasicCount - 1);
        m_gfxWindow->takeItemWithTexts(t, gfxCapText(t, 0, text1), gfxCapText(t, 1, text2), gfxCapText(t, 2, text3));
    } else if (action == QLatin1String("alloff")) {
        m_gfxWindow->allOff();
    } else if (action.startsWith(QLatin1String("off"))) {
        if (const std::optional<int> section = wholeNumber(action.mid(3)))
            m_gfxWindow->takeOff(*section);
    } else {
        return false;
    }
    return true;
}
