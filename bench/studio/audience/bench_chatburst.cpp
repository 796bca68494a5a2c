// A burst of 2000 Twitch chat lines a second for 10 s from a local IRC peer
// on TLS (its own thread), read by the audience hub with the social chat
// window's feed following: the longest stall of the GUI thread.
#include "studio/audience/audiencehub.h"
#include "studio/audience/socialchatwindow.h"
#include "tests/studio/audience/tlspeers.h"
#include "tests/support/memorysettings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

constexpr int kLinesPerTick = 20;
constexpr int kTickMs = 10;
constexpr int kBurstMs = 10000;

// The peer's thread: accepts the chat, then sends the burst once it has joined.
class BurstPeer : public QObject
{
public:
    explicit BurstPeer(const testpeers::TestAuthority &authority)
        : m_peer(authority)
    {
        m_peer.onSocket = [this](QSslSocket *s) {
            connect(s, &QSslSocket::readyRead, s, [this, s] {
                m_login += s->readAll();
                if (!m_login.contains("JOIN #") || m_started)
                    return;
                m_started = true;
                auto *tick = new QTimer(s);
                auto *clock = new QElapsedTimer;
                clock->start();
                connect(tick, &QTimer::timeout, s, [this, s, tick, clock] {
                    QByteArray lines;
                    for (int i = 0; i < kLinesPerTick; ++i, ++sent)
                        lines += "@display-name=Viewer" + QByteArray::number(sent % 500)
                            + " :viewer!v@v.tmi.twitch.tv PRIVMSG #chan :message number " + QByteArray::number(sent)
                            + " of the burst\r\n";
                    s->write(lines);
                    if (clock->elapsed() >= kBurstMs) {
                        tick->stop();
                        delete clock;
                    }
                });
                tick->start(kTickMs);
            });
        };
    }
    quint16 start()
    {
        m_peer.start();
        return m_peer.serverPort();
    }
    std::atomic<int> sent{0};

private:
    testpeers::TlsPeer m_peer;
    QByteArray m_login;
    bool m_started = false;
};

void BM_ChatBurst(benchmark::State &state)
{
    testpeers::TestAuthority authority;
    QString why;
    if (!authority.make(&why)) {
        state.SkipWithError(qPrintable(why));
        return;
    }
    authority.trust();
    QThread thread;
    auto *anchor = new QObject;
    anchor->moveToThread(&thread);
    thread.start();
    BurstPeer *peer = nullptr;
    quint16 port = 0;
    QMetaObject::invokeMethod(
        anchor,
        [&] {
            peer = new BurstPeer(authority);
            port = peer->start();
        },
        Qt::BlockingQueuedConnection);
    for (auto _ : state) {
        testsupport::MemorySettings settings;
        settings.values.insert(QStringLiteral("audience/services"),
                               QStringLiteral("{\"twitchChat\":\"127.0.0.1:%1\"}").arg(port));
        AudienceHub hub(&settings);
        SocialChatWindow window(&hub, &settings);
        int comments = 0;
        QObject::connect(&hub, &AudienceHub::commentsChanged, &hub, [&] { ++comments; });
        hub.connectTwitch(QStringLiteral("chan"));
        QElapsedTimer gap;
        gap.start();
        qint64 longest = 0;
        QTimer meter;
        QObject::connect(&meter, &QTimer::timeout, &meter, [&] {
            longest = std::max(longest, gap.restart());
        });
        meter.start(1);
        QEventLoop loop;
        QTimer::singleShot(kBurstMs + 1500, &loop, &QEventLoop::quit);
        loop.exec();
        state.counters["longest_stall_ms"] = double(longest);
        state.counters["limit_ms"] = 50;
        state.counters["comments"] = comments;
        state.counters["lines_sent"] = peer->sent.load();
        hub.disconnectTwitch();
    }
    QMetaObject::invokeMethod(
        anchor,
        [&] {
            delete peer;
            delete anchor;
        },
        Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
}

} // namespace

BENCHMARK(BM_ChatBurst)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
