// The NMOS node's registration and heartbeat against a registry of the
// test's own on 127.0.0.1.
#include "studio/control/nmosnode.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {
const QUuid kNodeId(QStringLiteral("7a1c2b3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d"));

struct Posted
{
    QString path;
    QByteArray contentType;
    QByteArray body;
    QString type() const { return QJsonDocument::fromJson(body).object().value("type").toString(); }
};

// Answers each request with the code its rule gives; 0 keeps silent.
class RegistryPeer : public QObject
{
public:
    RegistryPeer()
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, this, [this, s] { read(s); });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    std::function<int(const Posted &)> rule = [](const Posted &) { return 201; };
    QList<Posted> posted;
    QStringList types() const
    {
        QStringList t;
        for (const Posted &p : posted)
            t << (p.path.contains("health") ? QStringLiteral("health") : p.type());
        return t;
    }

private:
    void read(QTcpSocket *s)
    {
        QByteArray &b = m_buffers[s];
        b += s->readAll();
        const qsizetype end = b.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        Posted p;
        qsizetype length = 0;
        const QList<QByteArray> lines = b.left(end).split('\n');
        p.path = QString::fromUtf8(lines.value(0).split(' ').value(1));
        for (const QByteArray &l : lines) {
            const qsizetype c = l.indexOf(':');
            if (c < 0)
                continue;
            const QByteArray name = l.left(c).trimmed().toLower();
            if (name == "content-length")
                length = l.mid(c + 1).trimmed().toLongLong();
            else if (name == "content-type")
                p.contentType = l.mid(c + 1).trimmed();
        }
        if (b.size() < end + 4 + length)
            return;
        p.body = b.mid(end + 4, length);
        m_buffers.remove(s);
        posted.append(p);
        const int code = rule(p);
        if (code == 0)
            return;
        s->write("HTTP/1.1 " + QByteArray::number(code) + " X\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}");
        s->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

const QStringList kFull = {"node",     "device",   "receiver", "receiver", "receiver",
                           "receiver", "receiver", "receiver", "receiver", "receiver"};
} // namespace

class TestNmosRegistration : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void registersAll();
    void refused_data();
    void refused();
    void heartbeatAndReRegistration();
    void registryChanges();
    void silentRegistry();
    void activationIsPosted();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<RegistryPeer> m_registry;
    std::unique_ptr<NmosNode> m_node;
};

void TestNmosRegistration::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_registry = std::make_unique<RegistryPeer>();
    m_node = std::make_unique<NmosNode>();
}

void TestNmosRegistration::cleanup()
{
    m_node.reset();
    m_registry.reset();
}

void TestNmosRegistration::registersAll()
{
    m_node->setRegistry(m_registry->base() + "//");
    QCOMPARE(m_node->registry(), m_registry->base());
    QVERIFY(!m_node->heartbeatRunning()); // not running yet
    QVERIFY(m_node->start(0, "n", kNodeId, m_dir->path()));
    QCOMPARE(m_node->status(), QStringLiteral("Registering..."));
    QVERIFY(m_node->heartbeatRunning());
    QCOMPARE(m_node->heartbeatInterval(), 5000);
    QTRY_COMPARE(m_node->status(), QStringLiteral("Registered"));
    QVERIFY(m_node->registered());
    QTRY_COMPARE(m_registry->types(), kFull);
    const Posted &node = m_registry->posted.first();
    QCOMPARE(node.path, QStringLiteral("/x-nmos/registration/v1.3/resource"));
    QCOMPARE(node.contentType, QByteArray("application/json"));
    // Compact, keys in order: the body is what the node API serves.
    const QByteArray data = QJsonDocument(QJsonDocument::fromJson(node.body).object().value("data").toObject())
                                .toJson(QJsonDocument::Compact);
    QCOMPARE(node.body, R"({"data":)" + data + R"(,"type":"node"})");
    QCOMPARE(QJsonDocument::fromJson(node.body).object().value("data").toObject(), m_node->nodeResource());
}

void TestNmosRegistration::refused_data()
{
    QTest::addColumn<QString>("refusedType");
    QTest::addColumn<QStringList>("posted");
    QTest::newRow("node") << "node" << QStringList{"node"};
    QTest::newRow("device") << "device" << QStringList{"node", "device"};
}

void TestNmosRegistration::refused()
{
    QFETCH(QString, refusedType);
    QFETCH(QStringList, posted);
    m_registry->rule = [refusedType](const Posted &p) { return p.type() == refusedType ? 400 : 201; };
    QVERIFY(m_node->start(0, "n", kNodeId, m_dir->path()));
    m_node->setRegistry(m_registry->base());
    QTRY_COMPARE(m_node->status(), QStringLiteral("The registry refused (400)"));
    QTest::qWait(100);
    QCOMPARE(m_registry->types(), posted);
    QVERIFY(!m_node->registered());
    // The next tick tries the whole sequence again, node first.
    m_registry->rule = [](const Posted &) { return 200; };
    m_node->heartbeat();
    QTRY_COMPARE(m_node->status(), QStringLiteral("Registered"));
    QCOMPARE(m_registry->types().mid(posted.size(), 2), (QStringList{"node", "device"}));
}

void TestNmosRegistration::heartbeatAndReRegistration()
{
    QVERIFY(m_node->start(0, "n", kNodeId, m_dir->path()));
    m_node->setRegistry(m_registry->base());
    QTRY_COMPARE(m_registry->types(), kFull);
    QSignalSpy changed(m_node.get(), &NmosNode::changed);
    m_registry->rule = [](const Posted &p) { return p.path.contains("health") ? 200 : 201; };
    m_node->heartbeat();
    QTRY_COMPARE(m_registry->posted.size(), 11);
    const Posted beat = m_registry->posted.last();
    QCOMPARE(beat.path, "/x-nmos/registration/v1.3/health/nodes/" + kNodeId.toString(QUuid::WithoutBraces));
    QCOMPARE(beat.body, QByteArray());
    QCOMPARE(beat.contentType, QByteArray("application/json"));
    QTest::qWait(100);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(m_node->status(), QStringLiteral("Registered"));

    // The registry forgot the node: it registers everything again on the next tick.
    m_registry->rule = [](const Posted &p) { return p.path.contains("health") ? 404 : 201; };
    m_node->heartbeat();
    QTRY_COMPARE(m_node->status(), QStringLiteral("Registering again..."));
    QVERIFY(!m_node->registered());
    m_node->heartbeat();
    QTRY_COMPARE(m_node->status(), QStringLiteral("Registered"));
    QTRY_COMPARE(m_registry->types().mid(12), kFull);
}

void TestNmosRegistration::registryChanges()
{
    QVERIFY(m_node->start(0, "n", kNodeId, m_dir->path()));
    m_node->setRegistry(m_registry->base());
    QTRY_COMPARE(m_node->status(), QStringLiteral("Registered"));
    QTRY_COMPARE(m_registry->types(), kFull);
    QSignalSpy changed(m_node.get(), &NmosNode::changed);
    m_node->setRegistry(" " + m_registry->base() + "/ ");
    QCOMPARE(changed.count(), 0);
    m_node->setRegistry(QString());
    QCOMPARE(changed.count(), 1);
    QCOMPARE(m_node->status(), QString());
    QVERIFY(!m_node->registered());
    QVERIFY(!m_node->heartbeatRunning());
    const int before = m_registry->posted.size();
    m_node->heartbeat(); // with no registry nothing is sent
    QTest::qWait(100);
    QCOMPARE(m_registry->posted.size(), before);
    m_node->stop();
    QCOMPARE(m_node->status(), QString());
}

void TestNmosRegistration::silentRegistry()
{
    m_registry->rule = [](const Posted &) { return 0; };
    QVERIFY(m_node->start(0, "n", kNodeId, m_dir->path()));
    m_node->setRegistry(m_registry->base());
    QCOMPARE(m_node->status(), QStringLiteral("Registering..."));
    QTRY_COMPARE_WITH_TIMEOUT(m_node->status(), QStringLiteral("The registry does not answer"), 6000);
    QCOMPARE(m_registry->types(), QStringList{"node"});
}

void TestNmosRegistration::activationIsPosted()
{
    QVERIFY(m_node->start(0, "n", kNodeId, m_dir->path()));
    m_node->setRegistry(m_registry->base());
    QTRY_COMPARE(m_registry->types(), kFull);
    int status = 0;
    m_node->handleRequest("PATCH",
                          "/x-nmos/connection/v1.1/single/receivers/"
                              + m_node->receiverId(2).toString(QUuid::WithoutBraces) + "/staged",
                          R"({"sender_id":"5e0d0001-0000-4000-8000-000000000001","activation":{"mode":"activate_immediate"}})", &status);
    QCOMPARE(status, 200);
    QTRY_COMPARE(m_registry->posted.size(), 11);
    const QJsonObject data = QJsonDocument::fromJson(m_registry->posted.last().body).object().value("data").toObject();
    QCOMPARE(data.value("id").toString(), m_node->receiverId(2).toString(QUuid::WithoutBraces));
    QCOMPARE(data.value("subscription").toObject().value("sender_id").toString(),
             QStringLiteral("5e0d0001-0000-4000-8000-000000000001"));
}

QTEST_GUILESS_MAIN(TestNmosRegistration)
#include "tst_nmosregistration.moc"
