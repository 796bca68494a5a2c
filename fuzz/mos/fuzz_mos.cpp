// libFuzzer target for the MOS device's reading: the input is the byte
// stream of one connection (its encoding decided by the first two bytes),
// cut into messages, each read and answered against a newsroom of its own.
// Built as in fuzz/subtitles/fuzz_subtitlefiles.cpp.
#include "studio/model/studioclock.h"
#include "studio/newsroom/moselement.h"
#include "studio/newsroom/mosserver.h"
#include "studio/newsroom/newsroom.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray stream(reinterpret_cast<const char *>(data), qsizetype(size));
    Newsroom news(nullptr, std::make_shared<ManualClock>());
    MosServer server(&news);
    for (const QString &text : MosServer::messagesOf(stream)) {
        MosElement root;
        const bool read = parseMosXml(text, &root);
        if (read)
            (void)root.text();
        const QString reply = server.handleMessage(text, QStringLiteral("fuzz"));
        if (!read && !reply.contains(QLatin1String("<status>NACK</status>"))) {
            std::fprintf(stderr, "a message that could not be read was not refused\n");
            std::abort();
        }
        if (!reply.isEmpty() && !parseMosXml(reply, nullptr)) {
            std::fprintf(stderr, "a reply that does not read as XML\n");
            std::abort();
        }
    }
    return 0;
}
