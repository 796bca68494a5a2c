// The editor window as the settings window's host: each control acts on the
// window at once.
#include "tests/editor/ui/windowfixture.h"

#include "editor/ui/help/settingswindow.h"
#include "editor/ui/shell/panelbar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QTest>

#include <memory>

using namespace editor;

// The test works the dialog's controls, found by object name, and reads the result from the window
// and its stored settings. The dialog is never accepted, so each effect has to come from the
// control's own signal.
class TstSettingsHost : public QObject
{
    Q_OBJECT
private slots:
    void controlsActOnTheWindow();
};

void TstSettingsHost::controlsActOnTheWindow()
{
    WindowFixture f;
    // Declared after the fixture, so the dialog is destroyed before the window it acts on.
    std::unique_ptr<QDialog> settings(buildSettingsWindow(f.w(), QStringLiteral("editing"), f.context));
    QVERIFY(settings);
    auto *magnetic = settings->findChild<QCheckBox *>(QStringLiteral("settingsMagnetic"));
    // The box must start unchecked, because setChecked() with the state it already has emits no
    // signal.
    QVERIFY(!magnetic->isChecked());
    magnetic->setChecked(true);
    QVERIFY(f.w().isMagnetic());
    auto *proxies = settings->findChild<QCheckBox *>(QStringLiteral("settingsProxies"));
    QVERIFY(proxies->isChecked());
    proxies->setChecked(false);
    QCOMPARE(f.w().editorSettings().value(QStringLiteral("proxies/use")).toBool(), false);
    // This key is looked up by its text, so the search comes before the language is changed below.
    RailKey *proxyKey = nullptr;
    for (RailKey *k : f.w().findChildren<RailKey *>())
        if (k->text() == QLatin1String("Proxy"))
            proxyKey = k;
    QVERIFY(proxyKey && !proxyKey->isChecked());
    auto *frames = settings->findChild<QCheckBox *>(QStringLiteral("settingsFrames"));
    // Flips whatever state the box had and compares with the new one, so the default doesn't
    // matter here.
    frames->setChecked(!frames->isChecked());
    QCOMPARE(f.w().editorSettings().value(QStringLiteral("monitor/frameStrip")).toBool(), frames->isChecked());
    auto *language = settings->findChild<QComboBox *>(QStringLiteral("settingsLanguage"));
    // Emitted by hand, as QComboBox sends activated for a user's choice and not for
    // setCurrentIndex().
    emit language->activated(language->findData(QStringLiteral("ru")));
    QCOMPARE(f.w().editorSettings().value(QStringLiteral("language")).toString(), QStringLiteral("ru"));
    QVERIFY(!f.w().hasTeam());
    QVERIFY(f.w().teamUser().isEmpty());
}

QTEST_MAIN(TstSettingsHost)
#include "tst_settingshost.moc"
