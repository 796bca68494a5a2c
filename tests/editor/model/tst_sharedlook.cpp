// A clip's look is one record that clips share until one of them changes
// it: a plain clip stays small, copies and read clips with the same look
// hold one record, and a change reaches only the clip it was made on.
#include "editor/model/document.h"
#include "editor/model/project.h"
#include "tests/support/projectbuilder.h"

#include <QTest>

using namespace editor;

namespace {

Project projectOf(int clips, bool sameLook)
{
    Project p;
    const int32_t still = testsupport::addStill(p);
    for (int i = 0; i < clips; ++i) {
        const int32_t id = testsupport::put(p, still, testsupport::V1, i * 10, 10);
        p.clip(id)->fx->params[Scale].value = sameLook ? 50 : 10 + i % 200;
    }
    return p;
}

} // namespace

class TstSharedLook : public QObject
{
    Q_OBJECT
private slots:
    void plainClipIsSmall();
    void plainClipsShareTheDefault();
    void copiesShareUntilOneChanges();
    void assigningKeepsTheValue();
    void readClipsShareTheSameLook_data();
    void readClipsShareTheSameLook();
    void editOfOneReadClipReachesOnlyIt();
};

void TstSharedLook::plainClipIsSmall()
{
    // The look, the largest record of a clip, is held by one pointer.
    QVERIFY(sizeof(Clip) <= 256);
    QVERIFY(sizeof(Clip) < sizeof(Animation));
}

void TstSharedLook::plainClipsShareTheDefault()
{
    const Clip a;
    const Clip b;
    QVERIFY(a.fx.sharesWith(b.fx));
    QVERIFY(a.fx->isDefault());
    QVERIFY(*a.fx == Animation());
}

void TstSharedLook::copiesShareUntilOneChanges()
{
    Clip a;
    a.fx->params[Opacity].value = 40;
    Clip b = a;
    QVERIFY(b.fx.sharesWith(a.fx));
    QVERIFY(a == b);

    b.fx->params[Opacity].value = 70;
    QVERIFY(!b.fx.sharesWith(a.fx));
    QCOMPARE(a.fx->params.at(Opacity).value, 40.0);
    QCOMPARE(b.fx->params.at(Opacity).value, 70.0);
    QVERIFY(a != b);

    // A change of the default look of one clip leaves every other default.
    Clip c;
    c.fx->text = QStringLiteral("title");
    QVERIFY(Clip().fx->text.isEmpty());
    QVERIFY(Clip().fx->isDefault());
}

void TstSharedLook::assigningKeepsTheValue()
{
    Clip a;
    Animation look;
    look.lut = QStringLiteral("warm.cube");
    a.fx = look;
    QCOMPARE(a.fx->lut, look.lut);
    const Clip b = a;
    // Assigning to a shared record leaves the other holder as it was.
    a.fx = Animation();
    QVERIFY(a.fx->lut.isEmpty());
    QCOMPARE(b.fx->lut, QStringLiteral("warm.cube"));
    // Equal records compare equal whether or not they are one.
    Clip c;
    c.fx = *b.fx;
    QVERIFY(!c.fx.sharesWith(b.fx));
    QVERIFY(c.fx == b.fx);
}

void TstSharedLook::readClipsShareTheSameLook_data()
{
    QTest::addColumn<int>("clips");
    QTest::addColumn<bool>("sameLook");
    // Below and above the count read on several threads.
    QTest::newRow("few, one look") << 300 << true;
    QTest::newRow("many, one look") << 6000 << true;
    QTest::newRow("many, each its own") << 6000 << false;
}

void TstSharedLook::readClipsShareTheSameLook()
{
    QFETCH(int, clips);
    QFETCH(bool, sameLook);
    const Project written = projectOf(clips, sameLook);
    const QByteArray bytes = written.writeDocument();
    Project read;
    QString error;
    QVERIFY2(readProjectDocument(bytes, read, error), qPrintable(error));
    QCOMPARE(read.clips.size(), qsizetype(clips));
    QCOMPARE(read.writeDocument(), bytes);
    qsizetype shared = 0;
    for (qsizetype i = 1; i < read.clips.size(); ++i) {
        QVERIFY(*read.clips.at(i).fx == *written.clips.at(i).fx);
        if (read.clips.at(i).fx.sharesWith(read.clips.at(i - 1).fx))
            ++shared;
    }
    // One record per reading thread at most when every clip has the same look.
    if (sameLook)
        QVERIFY2(shared >= read.clips.size() - 64, qPrintable(QString::number(shared)));
    else
        QCOMPARE(shared, qsizetype(0));
}

void TstSharedLook::editOfOneReadClipReachesOnlyIt()
{
    const Project written = projectOf(600, true);
    Project read;
    QString error;
    QVERIFY(readProjectDocument(written.writeDocument(), read, error));
    const Project before = read;
    const int32_t id = read.clips.at(300).id;
    read.clip(id)->fx->params[Opacity].value = 25;
    for (const Clip &c : std::as_const(read.clips))
        QCOMPARE(c.fx->params.at(Opacity).value, c.id == id ? 25.0 : 100.0);
    for (const Clip &c : std::as_const(before.clips))
        QCOMPARE(c.fx->params.at(Opacity).value, 100.0);
    QVERIFY(read.checkConsistency());
}

QTEST_GUILESS_MAIN(TstSharedLook)
#include "tst_sharedlook.moc"
