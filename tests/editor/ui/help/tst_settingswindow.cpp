/*
 * Checks the settings window against a fake host that plays the editor: it keeps settings in an
 * ini file in a temporary folder and notes most orders it receives as short texts. A test builds
 * the window for a host, finds controls by object name or button text, changes them, and compares
 * the notes, the ini values or the host's fields. The window works on the host by reference, so
 * the folder, the host and the window are declared in that order and destroyed in reverse.
 */
#include "common/look.h"
#include "editor/app/performancesettings.h"
#include "editor/ui/help/settingswindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Records orders in the order they arrive, so tests can check sequence as well as content. It does
// little beyond that: what a test sees trimmed, filtered or refused was done by the window.
class FakeHost : public editor::SettingsHost
{
public:
    // Inside the brackets ini is the path parameter; outside it is the member being built.
    explicit FakeHost(const QString &ini) : ini(ini, QSettings::IniFormat) {}

    QWidget *settingsParent() override { return nullptr; }
    QSettings &editorSettings() override { return ini; }
    void setLanguage(const QString &code) override { calls << "language:" + code; ini.setValue("language", code); }
    bool hasTeam() const override { return team; }
    QString teamUser() const override { return user; }
    // Keeps the name exactly as given and returns it, so the trimming seen in teamName() happens
    // before this call.
    QString setTeamUser(const QString &name) override { user = name; return user; }
    bool isMagnetic() const override { return magnetic; }
    // Flips the magnetic state whatever the id, so a command sent once too often would undo the
    // change.
    void runCommand(const QString &id) override { calls << "cmd:" + id; magnetic = !magnetic; }
    void setProxyKeyChecked(bool on) override { calls << QStringLiteral("proxyKey:%1").arg(on); }
    // Flags are written as 1 or 0, so use = false with announce = true reads "proxies:0:1".
    void setUseProxies(bool use, bool announce) override { calls << QStringLiteral("proxies:%1:%2").arg(use).arg(announce); }
    void setFrameStripChecked(bool on) override { calls << QStringLiteral("frames:%1").arg(on); }
    void setShowMotionPath(bool on) override { calls << QStringLiteral("path:%1").arg(on); }
    void saveKeyboardShortcuts() override { calls << "keys"; }
    void savePerformanceSettings() override { calls << "performance"; }
    void showSystemRequirements() override { calls << "requirements"; }
    void standardLayout() override { calls << "standard"; }
    void editingLayout() override { calls << "editing"; }
    void updatesAvailable() override { calls << "updates"; }
    // Called with the window when it opens and with null when it closes; the two are noted as
    // different words.
    void setOpenSettingsWindow(QDialog *w) override { open = w; calls << (w ? "open" : "closed"); }

    QSettings ini;
    bool team = false;
    QString user;
    bool magnetic = false;
    QStringList calls;
    QDialog *open = nullptr;
};

// Reads the page id stored with the list item rather than its visible title. The list must have a
// current item, as the result is used unchecked.
QString currentPage(QDialog *w)
{
    auto *pages = w->findChild<QListWidget *>(QStringLiteral("settingsPages"));
    return pages->currentItem()->data(Qt::UserRole).toString();
}

// Returns the first button whose text matches exactly, or null. Callers click the result directly,
// so a changed caption has to be changed in the tests too.
QPushButton *button(QDialog *w, const QString &text)
{
    for (QPushButton *b : w->findChildren<QPushButton *>())
        if (b->text() == text)
            return b;
    return nullptr;
}

} // namespace

class TestSettingsWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        setLookVariant(LookVariant::Editor);
        applyLook(qApp, false, false);
        // The language the window should preselect when it opens; freshDefaults() expects to find
        // it in the box.
        qApp->setProperty("uiLanguage", QStringLiteral("ru"));
    }

    void pages_data()
    {
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("shown");
        // Ids are matched exactly, including case. An empty or unknown id opens the general page
        // instead of failing.
        QTest::newRow("empty") << "" << "general";
        QTest::newRow("windows") << "windows" << "windows";
        QTest::newRow("unknown") << "nothing" << "general";
        QTest::newRow("case") << "Windows" << "general";
    }
    void pages()
    {
        QFETCH(QString, asked);
        QFETCH(QString, shown);
        QTemporaryDir dir;
        FakeHost host(dir.path() + "/editor.ini");
        std::unique_ptr<QDialog> w(editor::buildSettingsWindow(host, asked));
        QCOMPARE(w->objectName(), QStringLiteral("settingsWindow"));
        QCOMPARE(currentPage(w.get()), shown);
        auto *pages = w->findChild<QListWidget *>(QStringLiteral("settingsPages"));
        QStringList ids;
        for (int i = 0; i < pages->count(); ++i)
            ids << pages->item(i)->data(Qt::UserRole).toString();
        QCOMPARE(ids, (QStringList{"general", "editing", "performance", "sound", "windows", "updates"}));
        // The list and the stack are separate widgets matched by position, so pages must be added
        // to both in the same order or a title would open the wrong page.
        QCOMPARE(w->findChild<QStackedWidget *>()->currentIndex(), pages->currentRow());
    }

    void freshDefaults()
    {
        QTemporaryDir dir;
        FakeHost host(dir.path() + "/editor.ini");
        std::unique_ptr<QDialog> w(editor::buildSettingsWindow(host, QString()));
        // The ini file is still empty here, so these are the values used when a key is absent. The
        // magnetic box follows the host's isMagnetic() instead.
        QVERIFY(w->findChild<QCheckBox *>("settingsNotify")->isChecked());
        QVERIFY(w->findChild<QCheckBox *>("settingsProxies")->isChecked());
        QVERIFY(w->findChild<QCheckBox *>("settingsMotionPath")->isChecked());
        QVERIFY(!w->findChild<QCheckBox *>("settingsFrames")->isChecked());
        QVERIFY(!w->findChild<QCheckBox *>("settingsMagnetic")->isChecked());
        QCOMPARE(w->findChild<QComboBox *>("settingsLanguage")->currentData().toString(), QStringLiteral("ru"));
        bool summary = false;
        // Looks through the labels for the full sentence, since this one is found by its text and
        // not by an object name.
        for (QLabel *l : w->findChildren<QLabel *>())
            summary |= l->text() == QStringLiteral("Decoding: auto · playback at full size · disk cache on (up to 20 GB) · background render on");
        QVERIFY(summary);
    }

    void controlsActAtOnce()
    {
        QTemporaryDir dir;
        FakeHost host(dir.path() + "/editor.ini");
        std::unique_ptr<QDialog> w(editor::buildSettingsWindow(host, QString()));
        auto *language = w->findChild<QComboBox *>("settingsLanguage");
        // Emitted by hand because QComboBox sends activated() only for a user's choice, not for
        // setCurrentIndex(). Picking the current language again must still reach the host.
        emit language->activated(1); // the one already selected
        QCOMPARE(host.calls.last(), QStringLiteral("language:ru"));

        // The box is already off, so nothing changes and no command may go out. That matters
        // because the command is a toggle: sending it here would switch the magnet on.
        w->findChild<QCheckBox *>("settingsMagnetic")->setChecked(false);
        QVERIFY(!host.calls.contains("cmd:magnetic"));
        w->findChild<QCheckBox *>("settingsMagnetic")->setChecked(true);
        QCOMPARE(host.calls.last(), QStringLiteral("cmd:magnetic"));

        w->findChild<QCheckBox *>("settingsFrames")->setChecked(true);
        QCOMPARE(host.calls.last(), QStringLiteral("frames:1"));
        QCOMPARE(host.ini.value("monitor/frameStrip").toBool(), true);
        w->findChild<QCheckBox *>("settingsProxies")->setChecked(false);
        // Two orders follow from one click: the proxy key's state is set first, then the use of
        // proxies, which must come last.
        QVERIFY(host.calls.contains("proxyKey:0"));
        QCOMPARE(host.calls.last(), QStringLiteral("proxies:0:1"));
        w->findChild<QCheckBox *>("settingsNotify")->setChecked(false);
        QCOMPARE(host.ini.value("render/notify").toBool(), false);
        w->findChild<QCheckBox *>("settingsMotionPath")->setChecked(false);
        QCOMPARE(host.ini.value("monitor/motionPath").toBool(), false);

        for (const char *b : {"Keyboard shortcuts...", "Performance settings...", "System requirements...",
                              "Close every window", "Put every window back in its place", "Check for updates..."})
            button(w.get(), QString::fromLatin1(b))->click();
        // Earlier steps also left notes, so only the last six are compared, one for each button in
        // the order clicked.
        QCOMPARE(host.calls.mid(host.calls.size() - 6),
                 QStringList({"keys", "performance", "requirements", "standard", "editing", "updates"}));
    }

    void teamName()
    {
        QTemporaryDir dir;
        FakeHost host(dir.path() + "/editor.ini");
        {
            std::unique_ptr<QDialog> w(editor::buildSettingsWindow(host, QString()));
            auto *name = w->findChild<QLineEdit *>("settingsTeamName");
            name->setText("  Ani  ");
            // setText() does not send editingFinished(), so the test emits it. With no team, the
            // name must not be stored.
            emit name->editingFinished();
            QVERIFY(!host.ini.contains("team/name"));
        }
        // A new window is built after this change, and it must pick up the team and its present
        // user from the host.
        host.team = true;
        host.user = "Old";
        std::unique_ptr<QDialog> w(editor::buildSettingsWindow(host, QString()));
        auto *name = w->findChild<QLineEdit *>("settingsTeamName");
        QCOMPARE(name->text(), QStringLiteral("Old"));
        // Only spaces: nothing is left after trimming, so the stored name must stay untouched.
        name->setText("   ");
        emit name->editingFinished();
        QVERIFY(!host.ini.contains("team/name"));
        name->setText("  Ani  ");
        emit name->editingFinished();
        QCOMPARE(host.ini.value("team/name").toString(), QStringLiteral("Ani"));
        QCOMPARE(host.user, QStringLiteral("Ani"));
    }

    void vstFolders()
    {
        QTemporaryDir dir;
        FakeHost host(dir.path() + "/editor.ini");
        QString next = "/opt/vst";
        auto context = std::make_shared<editor::EditorContext>();
        // The chooser captures next by reference, so each click gets whatever next holds at that
        // moment. An empty string plays the part of a cancelled dialog.
        context->registerFolderChooser([&next](QWidget *, const QString &) { return next; });
        std::unique_ptr<QDialog> w(editor::buildSettingsWindow(host, "sound", context));
        auto *list = w->findChild<QListWidget *>("settingsVst3");
        // The page names the plug-ins this build loads from the folders.
        QStringList words;
        for (const QLabel *label : list->parentWidget()->findChildren<QLabel *>())
            words << label->text();
        const QString page = words.join(u'\n');
        QVERIFY2(page.contains("LADSPA") && page.contains("LV2") && !page.contains("VST3"), qPrintable(page));
        button(w.get(), "Add a folder...")->click();
        // The same folder a second time must not add a second row.
        button(w.get(), "Add a folder...")->click();
        QCOMPARE(list->count(), 1);
        next = "/home/me/vst";
        button(w.get(), "Add a folder...")->click();
        next.clear();
        button(w.get(), "Add a folder...")->click();
        // Four clicks leave two folders: the repeated one and the cancelled one add nothing.
        QCOMPARE(host.ini.value("vst3/folders").toStringList(), QStringList({"/opt/vst", "/home/me/vst"}));
        list->setCurrentRow(0);
        // Remove acts on the current row, so one has to be selected first. The shorter list is
        // stored straight away.
        button(w.get(), "Remove")->click();
        QCOMPARE(host.ini.value("vst3/folders").toStringList(), QStringList({"/home/me/vst"}));
    }

    void showKeepsPointerWhileOpen()
    {
        QTemporaryDir dir;
        FakeHost host(dir.path() + "/editor.ini");
        QString seen;
        // showSettingsWindow() returns only once the window is closed, so the checks inside it
        // must be queued beforehand. The zero timer fires in the window's own event loop, reads
        // the page and closes it; without reject() the call below would not come back.
        QTimer::singleShot(0, [&host, &seen] {
            QVERIFY(host.open);
            seen = currentPage(host.open);
            host.open->reject();
        });
        editor::showSettingsWindow(host, "updates");
        QCOMPARE(seen, QStringLiteral("updates"));
        // The host's pointer must be cleared by the time the call returns, or it would point to a
        // window that is gone.
        QVERIFY(!host.open);
        QCOMPARE(host.calls, QStringList({"open", "closed"}));
    }
};

QTEST_MAIN(TestSettingsWindow)
#include "tst_settingswindow.moc"
