#pragma once

#include "common/updatefeed.h"

namespace editor {

// Looks for a newer editor in the signed update feeds, downloads its
// installer into the updates folder, checks it against the signed digest,
// and starts it only when asked to.
class Updater : public UpdateChecker
{
    Q_OBJECT
public:
    enum State { Idle = 0, Checking = 1, Downloading = 2, Ready = 3 };

    static constexpr const char *kCurrentVersion = "0.2.0";
    static constexpr const char *kProduct = "JORV Editor";

    Updater(const QString &feedText, const QString &updatesFolder, QObject *parent = nullptr);

    // JORV_EDITOR_UPDATE_FEED when set (even empty), else the default feed.
    static QString feedUrls();
    // The signer's public key compiled into this program.
    static QByteArray builtInPublicKey();
    static QString installerName(const QString &version);
    static QStringList installerArguments();

    State state() const { return State(int(UpdateChecker::state())); }

    void onTimer() { checkNow(); }
    bool install();

protected:
    void skipped(const QString &reason) override;
};

} // namespace editor
