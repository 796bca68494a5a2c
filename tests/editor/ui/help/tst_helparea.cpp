// The Help menu's work on its own: a files area and stub host callbacks
// stand in for the window.
#include "editor/ui/help/helparea.h"
#include "tests/editor/ui/areastubs.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTest>

using namespace editor;

namespace {

// Each question is recorded and answered with No at once, so no message box can block a test. The
// record stands before the area, whose callback writes to it.
struct Stubs : AreaStubs
{
    QStringList asked;
    HelpArea area{HelpArea::Services{&window, context, &files, dir.path()},
                  HelpArea::Host{[this](const QString &, const QString &text, int, int) {
                                     asked.append(text);
                                     return int(QMessageBox::No);
                                 },
                                 [this](const QString &text) { notices.append(text); }}};
};

} // namespace

class TstHelpArea : public QObject
{
    Q_OBJECT
private slots:
    void bannerShowsTheReadyUpdate();
    void guideNeedsItsFile();
};

void TstHelpArea::bannerShowsTheReadyUpdate()
{
    Stubs s;
    QPushButton key(&s.window);
    // Hidden on purpose: a child that was never hidden counts as visible to its parent, and the
    // check after the banner would then prove nothing. The window itself is not shown here, hence
    // isVisibleTo() instead of isVisible().
    key.hide();
    s.area.setUpdateButton(&key);
    s.area.updateCheckFinished(true);
    QVERIFY(s.asked.isEmpty());
    s.area.showUpdateBanner(QStringLiteral("0.3.0"), QString());
    QCOMPARE(key.text(), QStringLiteral("UPDATE 0.3.0"));
    QVERIFY(key.isVisibleTo(&s.window));
    QCOMPARE(s.notices.last(), QStringLiteral("JORV Editor 0.3.0 is ready to install"));
    // No updater has downloaded it here: the key asks nothing.
    key.click();
    QVERIFY(s.asked.isEmpty());
}

void TstHelpArea::guideNeedsItsFile()
{
    Stubs s;
    s.area.setProgramFolder(s.dir.subdir(QStringLiteral("bin")));
    QVERIFY(s.area.manualPath().isEmpty());
    s.area.showUserGuide();
    QVERIFY(!s.area.featureList());
    // The whole list is compared, so looking for the manual is silent and only the attempt to show
    // it gives a notice.
    QCOMPARE(s.notices,
             QStringList{QStringLiteral("The user guide is not beside the program; it comes with the installed editor")});
}

QTEST_MAIN(TstHelpArea)
#include "tst_helparea.moc"
