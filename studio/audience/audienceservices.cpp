/*
 * Lets the settings redirect an outside service, and lets an environment variable add certificate
 * authorities to the TLS defaults of the process.
 */
#include "studio/audience/audienceservices.h"

#include "studio/model/settingsstore.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSslCertificate>
#include <QSslConfiguration>

QString audienceServiceAddress(const SettingsStore *settings, const QString &service, const QString &publicAddress)
{
    if (!settings)
        return publicAddress;
    const QByteArray text = settings->setting(QStringLiteral("audience/services")).toString().toUtf8();
    // Malformed JSON, a missing key or a non-string value all become an empty string here, which
    // selects the public address.
    const QString address = QJsonDocument::fromJson(text).object().value(service).toString().trimmed();
    return address.isEmpty() ? publicAddress : address;
}

void installTestAuthorities()
{
    static bool done = false;
    if (done)
        return;
    // Set before the variable is read, so a later call does nothing even if this one found no
    // file.
    done = true;
    const QString file = qEnvironmentVariable("JORV_TEST_CA_FILE");
    if (file.isEmpty())
        return;
    const QList<QSslCertificate> authorities = QSslCertificate::fromPath(file, QSsl::Pem);
    if (authorities.isEmpty())
        return;
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.addCaCertificates(authorities);
    QSslConfiguration::setDefaultConfiguration(config);
}
