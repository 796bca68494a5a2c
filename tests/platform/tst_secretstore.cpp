/*
 * Runs SecretStore against a key file in a temporary folder and checks both what it gives back and
 * what it leaves on disk. Before each test, init deletes that file and points JORV_SECRET_KEY_FILE
 * at it, so the first protect call has to make a new key. The tests of lost, replaced or exposed
 * keys then change the file between one call and the next. A warning that a call should log is
 * announced with ignoreMessage beforehand, since an announced message that never comes fails the
 * test.
 */
#include "platform/secretstore.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using platform::SecretStore;

class TstSecretStore : public QObject
{
    Q_OBJECT
private:
    // One folder serves all the tests, so a file left by one is there for the next unless it is
    // removed.
    QTemporaryDir m_dir;

private slots:
    // Qt Test calls this before each test function and again before each data row.
    void init()
    {
        QFile::remove(m_dir.filePath("secret.key"));
        // Set anew each time because keyFileThatCannotBeMade points the variable elsewhere.
        qputenv("JORV_SECRET_KEY_FILE", QFile::encodeName(m_dir.filePath("secret.key")));
    }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("ascii") << QStringLiteral("live_1234-abcd-efgh");
        QTest::newRow("unicode") << QStringLiteral("ключ-բանալի");
        QTest::newRow("one char") << QStringLiteral("x");
    }
    void roundTrip()
    {
        QFETCH(QString, value);
        QString stored;
        QString again;
        QVERIFY(SecretStore::protectText(value, &stored, nullptr));
        QVERIFY(!stored.isEmpty());
        if (value.size() >= 8) // short texts can turn up in any Base64 by chance
            QVERIFY(!stored.contains(value));
        QVERIFY(SecretStore::protectText(value, &again, nullptr));
        QVERIFY(stored != again); // fresh nonce each time
        // Starts as true, so the check below passes only if a good read clears it.
        bool failed = true;
        QCOMPARE(SecretStore::unprotectText(stored, &failed), value);
        QVERIFY(!failed);
    }

    void keyFileIsOwnerOnly()
    {
        QVERIFY(!SecretStore::protect("abc").isEmpty());
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(SecretStore::keyFilePath()).constData(), &st), 0);
        // The mask drops the file type bits that st_mode also carries.
        QCOMPARE(int(st.st_mode & 0777), 0600);
        QCOMPARE(qint64(st.st_size), qint64(32));
    }

    void clearValueIsReadAsItself_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("key") << QStringLiteral("abcd-efgh-ijkl-mnop");
        // Shaped like Base64, yet not a protected value: it must come back unchanged, not decoded.
        QTest::newRow("base64 looking") << QStringLiteral("QUJDREVGR0g=");
        QTest::newRow("empty") << QString();
    }
    void clearValueIsReadAsItself()
    {
        QFETCH(QString, value);
        bool failed = true;
        QCOMPARE(SecretStore::unprotectText(value, &failed), value);
        QVERIFY(!failed);
    }

    void wrongKeyReadsAsNoKey()
    {
        QString stored;
        QVERIFY(SecretStore::protectText(QStringLiteral("secret"), &stored, nullptr));
        // Unlike in missingKeyFileReadsAsNoKey, a key is present again when the old text is read,
        // only not the one that protected it.
        QFile::remove(SecretStore::keyFilePath());
        QVERIFY(!SecretStore::protect("other").isEmpty()); // a new, different key
        bool failed = false;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("did not decrypt"));
        QCOMPARE(SecretStore::unprotectText(stored, &failed), QString());
        QVERIFY(failed);
    }

    void damagedValueReadsAsNoKey()
    {
        QByteArray bytes = SecretStore::protect("secret");
        // XOR with 1 flips the lowest bit, so the byte is certain to differ whatever it held.
        bytes[bytes.size() - 1] = char(bytes[bytes.size() - 1] ^ 1);
        // Filled beforehand to show that a failed read empties the output.
        QByteArray plain = "x";
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("did not decrypt"));
        QCOMPARE(SecretStore::unprotect(bytes, &plain), SecretStore::Result::Failed);
        QVERIFY(plain.isEmpty());
    }

    void missingKeyFileReadsAsNoKey()
    {
        const QByteArray bytes = SecretStore::protect("secret");
        QFile::remove(SecretStore::keyFilePath());
        QByteArray plain;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("without the user's key"));
        QCOMPARE(SecretStore::unprotect(bytes, &plain), SecretStore::Result::Failed);
        QVERIFY(!QFile::exists(SecretStore::keyFilePath())); // reading never makes a key
    }

    void wideRightsAreRefused()
    {
        QVERIFY(!SecretStore::protect("a").isEmpty());
        // These rights are 0604: the owner's usual two plus reading for others, which is enough
        // for the existing key to be refused.
        QFile::setPermissions(SecretStore::keyFilePath(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not usable"));
        QVERIFY(SecretStore::protect("a").isEmpty());
    }

    void keyFileThatCannotBeMade_data()
    {
        // Root may write into any folder, so the key's folder is a plain file.
        QTest::addColumn<QString>("path");
        QTest::newRow("folder is a file") << QStringLiteral("file/secret.key");
        QTest::newRow("deeper under a file") << QStringLiteral("file/jorv/secret.key");
    }
    void keyFileThatCannotBeMade()
    {
        QFETCH(QString, path);
        QFile plainFile(m_dir.filePath("file"));
        QVERIFY(plainFile.open(QIODevice::WriteOnly));
        plainFile.close();
        qputenv("JORV_SECRET_KEY_FILE", QFile::encodeName(m_dir.filePath(path)));
        // Old text in the output must not survive a failure, or a caller could store it as if it
        // were protected.
        QString stored = QStringLiteral("old");
        QString why;
        QVERIFY(!SecretStore::protectText(QStringLiteral("654321"), &stored, &why));
        QVERIFY(stored.isEmpty());
        // The reason has to name the path that blocks the key, and both rows lie under it.
        QVERIFY2(why.contains(m_dir.filePath("file")), qPrintable(why));
        QVERIFY(SecretStore::protect("654321", &why).isEmpty());
        // Nothing to protect is no failure.
        QVERIFY(SecretStore::protectText(QString(), &stored, &why));
        QVERIFY(stored.isEmpty());
        QFile::remove(m_dir.filePath("file"));
    }
};

QTEST_GUILESS_MAIN(TstSecretStore)
#include "tst_secretstore.moc"
