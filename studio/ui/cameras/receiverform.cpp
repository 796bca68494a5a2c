/*
 * Shows a receiver layer's listener address as editable fields and turns edits back into an
 * address. Changes of protocol, port or key go through applyReceiver, which builds the new
 * address, signals it if it differs and calls refreshReceiver. That method fills the widgets from
 * the address and the settings, and a timer repeats it while the form is visible to keep the
 * status current. The local or internet choice lives in the settings, not in the address. Until
 * setListener has supplied a listener address, both methods return without doing anything.
 */
#include "studio/ui/cameras/receiverform.h"

#include "studio/engine/qrcode.h"
#include "studio/engine/receiver.h"
#include "studio/model/settingsstore.h"
#include "studio/model/studioclock.h"
#include "studio/sources/sourceids.h"
#include "studio/ui/cameras/receiverinternet.h"
#include "studio/ui/widgets/formnote.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace {

const QString kInternetKey = QStringLiteral("receiver/internet");
const QString kPublicHostKey = QStringLiteral("receiver/publicHost");
const QString kSendingStyle = QStringLiteral("color: #3ccf6e; font-weight: 600;");
const QString kWaitingStyle = QStringLiteral("color: #e0b040;");
const QString kRefusedStyle = QStringLiteral("color: #ff5a4f; font-weight: 600;");

// The widest an address field asks to be; a longer address scrolls in it.
constexpr int kWidestAddress = 520;

// An address to type into a camera reads from its start, whole where the form
// has the room: the field asks for the address's width, not a line edit's usual one.
void showAddress(QLineEdit *field, const QString &address)
{
    field->setText(address);
    field->setCursorPosition(0);
    const QFontMetrics fm(field->font());
    // A line edit's own hint holds 17 x-widths of text besides its frame and margins.
    const int around = field->sizeHint().width() - 17 * fm.horizontalAdvance(QLatin1Char('x'));
    // If frame and margins take 20 pixels and the address 200, the field asks for 222; an address
    // of 600 pixels is held at 520.
    field->setMinimumWidth(std::min(kWidestAddress, around + fm.horizontalAdvance(address) + 2));
}

// Copies what the field holds at the moment of the click, including a key still being typed. The
// field is the connection's context, so the handler goes away with it.
QPushButton *copyButton(QLineEdit *field, QWidget *parent)
{
    auto *button = new QPushButton(ReceiverForm::tr("Copy"), parent);
    button->setAutoDefault(false);
    QObject::connect(button, &QPushButton::clicked, field,
                     [field] { QApplication::clipboard()->setText(field->text()); });
    return button;
}

} // namespace

ReceiverForm::ReceiverForm(QWidget *parent)
    : QWidget(parent),
      m_clock(StudioClock::system())
{
    setObjectName(QStringLiteral("receiverForm"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setColumnStretch(1, 1);

    auto *top = new QHBoxLayout;
    m_protocol = new QComboBox(this);
    m_protocol->setObjectName(QStringLiteral("receiverProtocol"));
    // The item data tells whether the entry is SRT, but refreshReceiver selects by position, so
    // RTMP must stay at 0 and SRT at 1. The local and internet entries below follow the same rule.
    m_protocol->addItem(QStringLiteral("RTMP"), false);
    m_protocol->addItem(QStringLiteral("SRT"), true);
    top->addWidget(m_protocol);
    top->addWidget(new QLabel(tr("Port"), this));
    m_port = new QSpinBox(this);
    m_port->setObjectName(QStringLiteral("receiverPort"));
    m_port->setRange(1024, 65535);
    // Reports a port only once typing is finished. Otherwise typing 19350 would first apply 1935,
    // which is already in range.
    m_port->setKeyboardTracking(false);
    top->addWidget(m_port);
    m_where = new QComboBox(this);
    m_where->setObjectName(QStringLiteral("receiverWhere"));
    m_where->addItem(tr("In this network"), false);
    m_where->addItem(tr("Over the internet"), true);
    top->addWidget(m_where);
    top->addStretch(1);
    grid->addLayout(top, 0, 0, 1, 3);

    m_qr = new QLabel(this);
    m_qr->setObjectName(QStringLiteral("receiverQr"));
    m_qr->setFixedSize(kQrSide, kQrSide);
    m_qr->setToolTip(tr("Phone apps such as Larix Broadcaster can read this code."));
    grid->addWidget(m_qr, 0, 3, 4, 1, Qt::AlignRight | Qt::AlignTop);

    grid->addWidget(new QLabel(tr("Server"), this), 1, 0);
    m_server = new QLineEdit(this);
    m_server->setObjectName(QStringLiteral("receiverServer"));
    m_server->setReadOnly(true);
    m_server->setToolTip(tr("Enter this in the camera or the phone app."));
    grid->addWidget(m_server, 1, 1);
    grid->addWidget(copyButton(m_server, this), 1, 2);

    m_keyLabel = new QLabel(tr("Stream key"), this);
    grid->addWidget(m_keyLabel, 2, 0);
    m_key = new QLineEdit(this);
    m_key->setObjectName(QStringLiteral("receiverKey"));
    grid->addWidget(m_key, 2, 1);
    grid->addWidget(copyButton(m_key, this), 2, 2);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("receiverStatus"));
    grid->addWidget(m_status, 3, 0, 1, 2);
    m_internet = new QPushButton(tr("Internet setup..."), this);
    m_internet->setObjectName(QStringLiteral("receiverInternet"));
    m_internet->setAutoDefault(false);
    grid->addWidget(m_internet, 3, 2);

    // The section is a row of the layer form, where a wrapped label must be a FormNote.
    m_hint = new FormNote(this);
    m_hint->setObjectName(QStringLiteral("hint"));
    grid->addWidget(m_hint, 4, 0, 1, 4, Qt::AlignTop);

    // The activated signal comes only from the user's choice, not from setCurrentIndex. The spin
    // box's valueChanged also fires when code sets the value, which is why refreshReceiver blocks
    // signals.
    connect(m_protocol, &QComboBox::activated, this, [this] { applyReceiver(true); });
    connect(m_port, &QSpinBox::valueChanged, this, [this] { applyReceiver(false); });
    connect(m_key, &QLineEdit::editingFinished, this, [this] { applyReceiver(false); });
    connect(m_where, &QComboBox::activated, this, [this] { setWhere(m_where->currentData().toBool()); });
    connect(m_internet, &QPushButton::clicked, this, &ReceiverForm::openInternetSetup);

    m_timer = new QTimer(this);
    m_timer->setInterval(kRefreshMs);
    connect(m_timer, &QTimer::timeout, this, [this] {
        if (!isVisible())
            return;
        m_stickyStatus.clear(); // a refusal shows until the next refresh
        refreshReceiver();
    });
    m_timer->start();
}

ReceiverForm::~ReceiverForm() = default;

// A null pointer brings back the system clock, so m_clock is not left empty by a caller.
void ReceiverForm::setClock(std::shared_ptr<const StudioClock> clock)
{
    m_clock = clock ? std::move(clock) : StudioClock::system();
}

// The lower bound is needed because -1 stands for no picture yet and would otherwise pass as
// recent. An age of exactly kSendingMs still counts as sending.
QString ReceiverForm::statusText(qint64 ageMs)
{
    return ageMs >= 0 && ageMs <= receiver::kSendingMs ? tr("The camera is sending.") : tr("Waiting for the camera...");
}

// Sends no addressChanged. A refusal is dropped only when the address really differs, so the
// comparison has to come before the assignment.
void ReceiverForm::setListener(const QString &address)
{
    if (address.trimmed() != m_address)
        m_stickyStatus.clear();
    m_address = address.trimmed();
    refreshReceiver();
}

void ReceiverForm::showStatus(const QString &text, const QString &style)
{
    m_status->setText(text);
    m_status->setStyleSheet(style);
}

// Handles every edit of protocol, port or key. With newProtocol set, the port and secret in the
// fields belong to the old protocol, so both are replaced.
void ReceiverForm::applyReceiver(bool newProtocol)
{
    // refreshReceiver sets m_filling while it writes to the widgets; without this check those
    // writes could come back as edits.
    if (m_filling || !isListenerAddress(m_address))
        return;
    const bool srt = m_protocol->currentData().toBool();
    int port = m_port->value();
    m_stickyStatus.clear();
    if (newProtocol) {
        QString why;
        // A negative result means no port was found, and the reason arrives in why. Without a
        // takenPorts function, no ports are passed as taken.
        port = receiver::probePort(srt, takenPorts ? takenPorts() : QList<int>(), &why);
        if (port < 0) {
            // The address stays as it was: two receivers never share a port.
            m_stickyStatus = tr("No free port for a new %1 receiver (%2).")
                                 .arg(srt ? QStringLiteral("SRT") : QStringLiteral("RTMP"), why);
            m_stickyStyle = kRefusedStyle;
            // Reads the unchanged address, so the protocol box goes back to what it showed before
            // the choice.
            refreshReceiver();
            return;
        }
    }
    QString key;
    QString passphrase;
    if (srt) {
        passphrase = newProtocol ? receiver::makePassphrase() : m_key->text().trimmed();
        if (!receiver::isValidPassphrase(passphrase)) {
            // Falls back to the password in the current address. The field is written here because
            // refreshReceiver leaves it alone while it has the focus. A port change made at the
            // same time still goes through.
            passphrase = receiver::srtPassphrase(m_address);
            m_key->setText(passphrase);
            m_stickyStatus = tr("The password must be 10 to 79 characters.");
            m_stickyStyle = kRefusedStyle;
        }
    } else {
        // A new receiver gets a fresh key as an SRT one gets a fresh passphrase; an emptied key keeps the one before.
        key = newProtocol ? receiver::makeStreamKey() : receiver::cleanStreamKey(m_key->text().trimmed());
        // The key is looked for in three steps: the cleaned field text, then the key in the
        // current address, then a newly made one.
        if (key.isEmpty())
            key = receiver::listenerStreamKey(m_address);
        if (key.isEmpty())
            key = receiver::makeStreamKey();
    }
    const QString address = receiver::listenerUrl(srt, port, key, passphrase);
    // Leaving the key field without changing it ends here: no signal is sent, but the display and
    // any refusal are brought up to date.
    if (address == m_address) {
        refreshReceiver();
        return;
    }
    // Stored before the signal, so a slot that hands the same address back to setListener is seen
    // as no change and a refusal stays visible.
    m_address = address;
    emit addressChanged(address);
    refreshReceiver();
}

// Choosing the internet without a stored public host opens the setup at once, by way of its
// button, which may still be hidden. Without a settings store nothing can be kept, and the refresh
// sets the box back to the local network.
void ReceiverForm::setWhere(bool internet)
{
    if (m_settings) {
        m_settings->setSetting(kInternetKey, internet);
        if (internet && m_settings->setting(kPublicHostKey).toString().trimmed().isEmpty())
            m_internet->click();
    }
    refreshReceiver();
}

void ReceiverForm::openInternetSetup()
{
    if (!m_settings)
        return;
    // The callback refreshes the form, which reads the public host from the settings again.
    ReceiverInternet::open(this, m_settings, m_address, m_clock, [this] { refreshReceiver(); });
}

// Derives everything shown from m_address, the settings and the age of the last picture, and sends
// no addressChanged. It runs about once a second, so it must not disturb typing or repeat costly
// drawing.
void ReceiverForm::refreshReceiver()
{
    if (!isListenerAddress(m_address))
        return;
    const bool srt = m_address.startsWith(QLatin1String("srt://"));
    const bool internet = m_settings && m_settings->setting(kInternetKey, false).toBool();
    const QString publicHost = m_settings ? m_settings->setting(kPublicHostKey).toString().trimmed() : QString();
    m_filling = true;
    {
        // Without the blockers, setting the port would fire valueChanged and lead into
        // applyReceiver in the middle of the fill.
        const QSignalBlocker a(m_protocol), b(m_port), c(m_where);
        m_protocol->setCurrentIndex(srt ? 1 : 0);
        m_port->setValue(QUrl(m_address).port());
        m_where->setCurrentIndex(internet ? 1 : 0);
    }
    // Three cases: the local addresses, the stored public host, or a bracketed text in its place
    // while no host is stored.
    const QString host =
        internet ? (publicHost.isEmpty() ? tr("(internet address)") : publicHost) : receiver::lanAddresses();
    showAddress(m_server, receiver::receiverAddress(m_address, host));
    m_keyLabel->setText(srt ? tr("Password") : tr("Stream key"));
    const QString secret = srt ? receiver::srtPassphrase(m_address) : receiver::listenerStreamKey(m_address);
    // While the user is typing the field is left alone; otherwise the next tick would overwrite a
    // half-entered key.
    if (!m_key->hasFocus())
        m_key->setText(secret);
    m_key->setPlaceholderText(srt ? tr("None: anyone can send") : QString());
    m_key->setToolTip(srt ? tr("The camera enters this as its SRT passphrase. With it, only that camera gets in and "
                               "the stream is encrypted. 10 to 79 characters.")
                          : tr("The camera enters this as its stream key."));
    m_internet->setVisible(internet);
    m_filling = false;

    const QString code = receiver::receiverLink(m_address, host);
    // The link last drawn is kept as a property of the label, so the code is encoded again only
    // when the link changes, not on each tick.
    if (m_qr->property("code").toString() != code) {
        QPixmap picture(m_qr->size());
        picture.fill(Qt::white);
        QPainter p(&picture);
        encodeQr(code.toUtf8()).paintQr(&p, QRectF(picture.rect()), Qt::black, Qt::white);
        // The painter has to finish before the pixmap it draws on is handed to the label.
        p.end();
        m_qr->setPixmap(picture);
        m_qr->setProperty("code", code);
    }

    if (!internet) {
        m_hint->setText(tr("One camera per port, in the same network as this computer."));
    } else if (srt && !secret.isEmpty()) {
        m_hint->setText(tr("Only a camera with this password gets in, and the stream is encrypted. Test from a phone "
                           "on mobile data, with Wi-Fi off."));
    } else if (srt) {
        m_hint->setText(tr("Without a password anyone who knows the address can send. Set a password of 10 or more "
                           "characters."));
    } else {
        m_hint->setText(tr("RTMP has no password: anyone who knows the address can send. Over the internet use SRT "
                           "with a password."));
    }
    // Plain for the local network and for SRT with a password; the warning colour is for RTMP or
    // SRT without a password over the internet. The condition has to match the first two branches
    // above.
    m_hint->setStyleSheet(!internet || (srt && !secret.isEmpty()) ? QString() : kWaitingStyle);

    // A refusal takes the place of the live status until it is cleared by the timer, a new edit or
    // a different address.
    if (!m_stickyStatus.isEmpty()) {
        showStatus(m_stickyStatus, m_stickyStyle);
        return;
    }
    // Without a lastFrameAge function the age is -1, which reads as waiting. The colour uses the
    // same test as statusText, so the two must change together.
    const qint64 age = lastFrameAge ? lastFrameAge() : -1;
    showStatus(statusText(age), age >= 0 && age <= receiver::kSendingMs ? kSendingStyle : kWaitingStyle);
}
