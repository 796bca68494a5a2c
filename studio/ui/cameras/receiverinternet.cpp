/*
 * Asks for the studio's internet address and tells the user what the router and the firewall must
 * let through for one listener. open() builds the dialog, fills both advice texts and shows it;
 * the address then comes from typing or from findAddress(), and both ways end in saveAddress(),
 * which stores it and renews the router advice. The scheme and port taken from the listener stay
 * fixed for the dialog's life. Saving has to come before the dialog reports that it is finished,
 * because the owner may read the stored address at that moment.
 */
#include "studio/ui/cameras/receiverinternet.h"

#include "common/boundedread.h"
#include "studio/engine/receiver.h"
#include "studio/model/settingsstore.h"
#include "studio/model/studioclock.h"

#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkInterface>
#include <QNetworkReply>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

namespace {

// ServerWindow reads this same key by its literal text, so a change here must be made there too.
const QString kPublicHostKey = QStringLiteral("receiver/publicHost");
constexpr int kFindPollMs = 100;
constexpr qint64 kMaxAnswerBytes = 4096;

} // namespace

ReceiverInternet *ReceiverInternet::open(QWidget *parent, SettingsStore *settings, const QString &listener,
                                         std::shared_ptr<const StudioClock> clock, std::function<void()> closed)
{
    auto *dialog = new ReceiverInternet(parent, settings, listener, std::move(clock));
    if (closed)
        connect(dialog, &QDialog::finished, dialog, [closed = std::move(closed)] { closed(); });
    dialog->refreshAdvice();
    dialog->refreshFirewall();
    // Qualified, because the static open() of this class hides the one in QDialog.
    dialog->QDialog::open();
    return dialog;
}

ReceiverInternet::ReceiverInternet(QWidget *parent, SettingsStore *settings, const QString &listener,
                                   std::shared_ptr<const StudioClock> clock)
    : QDialog(parent),
      m_settings(settings),
      m_clock(clock ? std::move(clock) : StudioClock::system()),
      m_srt(listener.startsWith(QLatin1String("srt://"))),
      m_port(QUrl(listener).port())
{
    setObjectName(QStringLiteral("receiverInternetDialog"));
    setWindowTitle(tr("Receive over the internet"));
    setMinimumWidth(560);
    setAttribute(Qt::WA_DeleteOnClose);
    auto *box = new QVBoxLayout(this);
    box->setSpacing(10);
    auto *intro =
        new QLabel(tr("The internet address of this studio: a fixed IP, or a domain name that points to it."), this);
    intro->setWordWrap(true);
    box->addWidget(intro);

    auto *row = new QHBoxLayout;
    m_host = new QLineEdit(this);
    m_host->setObjectName(QStringLiteral("publicHost"));
    m_host->setText(m_settings ? m_settings->setting(kPublicHostKey).toString() : QString());
    m_host->setPlaceholderText(QStringLiteral("203.0.113.10  /  studio.example.org"));
    row->addWidget(m_host, 1);
    m_find = new QPushButton(tr("Find"), this);
    m_find->setObjectName(QStringLiteral("findAddress"));
    // Otherwise Enter in the address field could press Find.
    m_find->setAutoDefault(false);
    m_find->setToolTip(tr("Asks a public-address service which address this internet connection has."));
    row->addWidget(m_find);
    box->addLayout(row);

    m_advice = new QLabel(this);
    m_advice->setObjectName(QStringLiteral("routerAdvice"));
    m_advice->setWordWrap(true);
    m_advice->setTextInteractionFlags(Qt::TextSelectableByMouse);
    box->addWidget(m_advice);

    m_firewall = new QLabel(this);
    m_firewall->setObjectName(QStringLiteral("firewallAdvice"));
    m_firewall->setWordWrap(true);
    m_firewall->setTextInteractionFlags(Qt::TextSelectableByMouse);
    box->addWidget(m_firewall);

    auto *hint = new QLabel(tr("To test: on a phone, turn Wi-Fi off and send over mobile data. When the picture comes, "
                               "the source's page says that the camera is sending."),
                            this);
    hint->setObjectName(QStringLiteral("hint"));
    hint->setWordWrap(true);
    box->addWidget(hint);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    box->addWidget(buttons);

    connect(m_host, &QLineEdit::editingFinished, this, &ReceiverInternet::saveAddress);
    connect(buttons, &QDialogButtonBox::rejected, this, &QWidget::close);
    connect(m_find, &QPushButton::clicked, this, &ReceiverInternet::findAddress);
    m_findWatch = new QTimer(this);
    m_findWatch->setInterval(kFindPollMs);
}

// The address is stored first because QDialog::done() emits finished, which runs the `closed`
// callback; ServerWindow reads the setting again in it.
void ReceiverInternet::done(int result)
{
    saveAddress();
    QDialog::done(result);
}

void ReceiverInternet::saveAddress()
{
    if (m_settings)
        m_settings->setSetting(kPublicHostKey, m_host->text().trimmed());
    refreshAdvice();
}

// Classes the text in the field against the addresses that this computer's interfaces hold now.
// Holding the public address itself is what makes forwarding needless.
void ReceiverInternet::refreshAdvice()
{
    QStringList own;
    const QList<QHostAddress> addresses = QNetworkInterface::allAddresses();
    for (const QHostAddress &a : addresses)
        own.append(a.toString());
    const QString forward =
        tr("In the router (or ask the network administrator): forward %1 port %2 to this computer, %3.")
            .arg(m_srt ? QStringLiteral("UDP") : QStringLiteral("TCP"))
            .arg(m_port)
            .arg(receiver::lanAddresses());
    switch (receiver::classifyPublicHost(m_host->text(), own)) {
    case receiver::PublicHost::Empty:
        m_advice->setText(tr("Enter the address, or press Find."));
        break;
    case receiver::PublicHost::NotOnInternet:
        m_advice->setText(
            tr("This address is not on the internet. Ask the internet provider for a fixed public IP address."));
        break;
    case receiver::PublicHost::OwnAddress:
        m_advice->setText(tr("This computer holds this address itself: no router setting is needed."));
        break;
    case receiver::PublicHost::Name:
    case receiver::PublicHost::Public:
        m_advice->setText(forward);
        break;
    }
}

// Depends on the scheme and port alone, so the one call from open() is enough. SRT on 9000 gives
// "sudo ufw allow 9000/udp"; a single port argument fills both places marked %2.
void ReceiverInternet::refreshFirewall()
{
    // Linux has no per-program rule to add from here: advice only, no process and no privilege.
    m_firewall->setText(tr("If this computer runs a firewall (ufw, firewalld or nftables), let %1 port %2 in, for "
                           "example: sudo ufw allow %2/%3")
                            .arg(m_srt ? QStringLiteral("UDP") : QStringLiteral("TCP"))
                            .arg(m_port)
                            .arg(m_srt ? QStringLiteral("udp") : QStringLiteral("tcp")));
    m_firewall->setStyleSheet(QStringLiteral("color: #e0b040;"));
}

void ReceiverInternet::findFailed()
{
    m_advice->setText(tr("The address could not be found. Is this computer on the internet?"));
}

void ReceiverInternet::findAddress()
{
    const QString service = m_settings
        ? m_settings->setting(QLatin1String(kServiceKey), QLatin1String(kDefaultService)).toString()
        : QString::fromLatin1(kDefaultService);
    // The service answers one address; anything long is no answer.
    auto *manager = new BoundedNetworkAccess(this, kMaxAnswerBytes);
    QNetworkReply *reply = manager->get(QNetworkRequest(QUrl(service)));
    // Keeps it to one lookup at a time, as m_findStartMs and m_findWatch are shared; the finished
    // handler enables the button again.
    m_find->setEnabled(false);
    m_findStartMs = m_clock->steadyMillis();
    // The time-out runs on the studio clock; aborting the reply finishes it.
    m_findWatch->disconnect();
    // The reply is the context, so the slot goes when the reply does. The clock is read every 100
    // ms: a lookup begun at 50000 is aborted at the first tick from 58000 on.
    connect(m_findWatch, &QTimer::timeout, reply, [this, reply] {
        if (m_clock->steadyMillis() - m_findStartMs >= kFindTimeoutMs)
            reply->abort();
    });
    m_findWatch->start();
    // An answer, a network error and an abort all end here. deleteLater() is used because the
    // reply is still emitting its signal.
    connect(reply, &QNetworkReply::finished, this, [this, reply, manager] {
        m_findWatch->stop();
        reply->deleteLater();
        manager->deleteLater();
        m_find->setEnabled(true);
        const QString text =
            reply->error() == QNetworkReply::NoError ? QString::fromLatin1(reply->readAll()).trimmed() : QString();
        // A failed lookup leaves the text empty, and an error page is no address either:
        // setAddress() refuses both, and the address in the field stays as it was.
        QHostAddress address;
        if (!address.setAddress(text)) {
            findFailed();
            return;
        }
        // setText() does not emit editingFinished, so the save is called by hand.
        m_host->setText(text);
        saveAddress();
    });
}
