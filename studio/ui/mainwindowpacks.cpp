// Effect packs put on the scene in Preview, and the marketplace started for
// the studio; the two hooks the effect packs window is given.
#include "studio/ui/mainwindow.h"

#include "common/logevent.h"
#include "studio/app/database.h"
#include "studio/app/effectpacks.h"
#include "studio/app/marketplacestart.h"
#include "studio/engine/colorkey.h"
#include "studio/ui/effectpackswindow.h"

#include <QDir>
#include <QJsonDocument>

// Puts an effect pack on the scene in Preview and makes the window that packs are applied from.
// effectPacksWindow creates that window on first use and gives it two callbacks, which lead back
// to applyEffectPack and openMarketplace. A pack's key is written to the database source by
// source, while its grade goes into the scenes in memory and into a setting. A false return from
// applyEffectPack comes before any change, with the reason in why if the caller gave one.
bool MainWindow::applyEffectPack(const EffectPacks::Pack &pack, QString *why)
{
    const Scene *scene = m_sceneState->selectedScene();
    if (!scene) {
        if (why)
            *why = tr("There is no scene in Preview.");
        return false;
    }
    if (!canChangeStudio()) {
        if (why)
            *why = tr("The scene cannot be changed now.");
        return false;
    }
    // Copied out because the steps below edit and reload the scenes, after which the pointer may
    // no longer hold.
    const qint64 sceneId = scene->id;
    int keyed = 0;
    if (effectPackHasKey(pack))
        for (Source s : scene->sources) {
            // Sources of other kinds are neither keyed nor counted.
            if (s.kind != int(SourceKind::Camera) && s.kind != int(SourceKind::VideoFile)
                && s.kind != int(SourceKind::Network))
                continue;
            // s is a copy, so the new key reaches the database only; the scenes in memory lag
            // behind until the reload below.
            s.text = ColorKey::toString(effectPackKey(pack, ColorKey::fromString(s.text)));
            m_database->updateSource(s);
            ++keyed;
        }
    const bool grade = effectPackHasGrade(pack);
    if (grade) {
        for (Scene &s : m_sceneState->editScenes())
            if (s.id == sceneId) {
                s.effects = effectPackGrade(pack, s.effects);
                // Stored now: the scene list read again below takes its effects from the setting.
                m_database->setSetting(QStringLiteral("effects/%1").arg(sceneId),
                                       QString::fromUtf8(
                                           QJsonDocument(s.effects.toJson()).toJson(QJsonDocument::Compact)));
            }
        m_sceneState->syncEngineScenes();
        m_settingsArea->requestSave();
    }
    // A pack with a grade alone needs no reload, since its effects were set in memory above.
    if (keyed > 0)
        m_sceneState->reloadScenes(sceneId);
    refreshScenePanels(-1);
    logEvent(LogLevel::Info, QStringLiteral("effectpack"),
             QStringLiteral("%1 on the scene %2 (colour %3, keyed sources %4)")
                 .arg(pack.name)
                 .arg(sceneId)
                 .arg(grade ? QStringLiteral("yes") : QStringLiteral("no"))
                 .arg(keyed));
    return true;
}

bool MainWindow::openMarketplace(QString *why)
{
    return openStudioMarketplace(why);
}

EffectPacksWindow *MainWindow::effectPacksWindow()
{
    // Made once and then reused, with this window as its parent.
    if (!m_effectPacksWindow) {
        // Without the start-up's folder (a window made on its own) the packs live beside the database.
        if (m_services->effectPacksFolder().isEmpty())
            m_services->setEffectPacksFolder(QDir(m_database->folder()).filePath(QStringLiteral("effects")));
        m_effectPacksWindow = new EffectPacksWindow(*m_context, this);
        m_effectPacksWindow->applyPack = [this](const EffectPacks::Pack &pack, QString *why) {
            return applyEffectPack(pack, why);
        };
        m_effectPacksWindow->openMarketplace = [this](QString *why) { return openMarketplace(why); };
    }
    return m_effectPacksWindow;
}
