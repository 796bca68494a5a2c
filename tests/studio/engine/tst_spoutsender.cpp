/*
 * Checks two halves of the Spout sender apart: the object that sends pictures, on a machine where
 * it cannot run, and the static functions that edit the list of sender names. The list is a plain
 * block of 256-byte slots, one name in each. updateSenderList changes the block in place and
 * senderListNames reads it back, so the list tests work on a byte array and need no Direct3D.
 */
#include "studio/engine/spoutsender.h"

#include <QTest>

class TstSpoutSender : public QObject
{
    Q_OBJECT
private slots:
    void cannotRunHere();
    void nameIsCutTo255Bytes();
    void listKeepsOrderAndClosesGaps();
    void addingAListedNameMovesItToTheEnd();
    void fullListLeavesTheSenderUnlisted();
    void longNamesEndWithAZeroByte();
    void smallerListThanAsked();

private:
    static QByteArray listOf(const QList<QByteArray> &names, int capacity = 64);
};

// Fills an empty block through updateSenderList itself, so the names stand in the order given, one
// to a slot.
QByteArray TstSpoutSender::listOf(const QList<QByteArray> &names, int capacity)
{
    QByteArray list(capacity * SpoutSender::kNameSlotBytes, '\0');
    for (const QByteArray &n : names)
        SpoutSender::updateSenderList(list, capacity, n, true);
    return list;
}

void TstSpoutSender::cannotRunHere()
{
    QVERIFY(!SpoutSender::isAvailable());
    SpoutSender sender(QStringLiteral("JORV Tremola Scene 1"));
    // The error names what is missing, and the pictures refused below leave it as it was.
    QCOMPARE(sender.error(), QStringLiteral("Direct3D 11"));
    QImage picture(64, 36, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::red);
    QVERIFY(!sender.send(picture));
    QVERIFY(!sender.send(QImage()));
    QVERIFY(!sender.isListed());
    QCOMPARE(sender.error(), QStringLiteral("Direct3D 11"));
}

void TstSpoutSender::nameIsCutTo255Bytes()
{
    // 300 one-byte letters are cut to 255, which leaves room for the zero byte in a 256-byte slot;
    // name() still returns the full text.
    const QString name(300, QLatin1Char('n'));
    SpoutSender sender(name);
    QCOMPARE(sender.name(), name);
    QCOMPARE(sender.nameBytes().size(), 255);
    QCOMPARE(SpoutSender::spoutNameBytes(QStringLiteral("Scene 2")), QByteArray("Scene 2"));
}

void TstSpoutSender::listKeepsOrderAndClosesGaps()
{
    QByteArray list = listOf({"X", "A", "B"});
    QCOMPARE(SpoutSender::senderListNames(list, 64), (QList<QByteArray>{"X", "A", "B"}));
    SpoutSender::updateSenderList(list, 64, "A", false);
    QCOMPARE(SpoutSender::senderListNames(list, 64), (QList<QByteArray>{"X", "B"}));
    // B has moved from the third slot to the second, and the third now starts with a zero byte.
    // The next check gives the length 2 because the literal would otherwise end before its zero.
    QCOMPARE(list.at(2 * SpoutSender::kNameSlotBytes), '\0');
    QCOMPARE(list.mid(SpoutSender::kNameSlotBytes, 2), QByteArray("B\0", 2));
}

void TstSpoutSender::addingAListedNameMovesItToTheEnd()
{
    QByteArray list = listOf({"A", "B", "C"});
    // The old entry is taken out as the new one is added, so A is listed once and not twice.
    SpoutSender::updateSenderList(list, 64, "A", true);
    QCOMPARE(SpoutSender::senderListNames(list, 64), (QList<QByteArray>{"B", "C", "A"}));
}

void TstSpoutSender::fullListLeavesTheSenderUnlisted()
{
    QByteArray list = listOf({"A", "B"}, 2);
    SpoutSender::updateSenderList(list, 2, "C", true);
    QCOMPARE(SpoutSender::senderListNames(list, 2), (QList<QByteArray>{"A", "B"}));
    SpoutSender::updateSenderList(list, 0, "D", true); // not mapped: nothing changes
    QCOMPARE(SpoutSender::senderListNames(list, 2), (QList<QByteArray>{"A", "B"}));
}

void TstSpoutSender::longNamesEndWithAZeroByte()
{
    // Another program may fill a whole slot; it is read as 256 bytes and
    // written back cut to 255 with its zero byte.
    QByteArray list(4 * SpoutSender::kNameSlotBytes, '\0');
    list.replace(0, SpoutSender::kNameSlotBytes, QByteArray(SpoutSender::kNameSlotBytes, 'w'));
    QCOMPARE(SpoutSender::senderListNames(list, 4).value(0).size(), 256);
    SpoutSender::updateSenderList(list, 4, "N", true);
    const QList<QByteArray> names = SpoutSender::senderListNames(list, 4);
    QCOMPARE(names.size(), 2);
    QCOMPARE(names.at(0), QByteArray(255, 'w'));
    QCOMPARE(names.at(1), QByteArray("N"));
}

void TstSpoutSender::smallerListThanAsked()
{
    // A list made first by another program with room for only three names.
    QByteArray list(3 * SpoutSender::kNameSlotBytes, '\0');
    // The capacity passed is 64, yet the three slots the block really holds set the limit: A, B
    // and C fill them and D is left out.
    for (const char *n : {"A", "B", "C", "D"})
        SpoutSender::updateSenderList(list, 64, n, true);
    QCOMPARE(SpoutSender::senderListNames(list, 64), (QList<QByteArray>{"A", "B", "C"}));
}

QTEST_GUILESS_MAIN(TstSpoutSender)
#include "tst_spoutsender.moc"
