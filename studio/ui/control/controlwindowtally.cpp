// The tally page.
#include "studio/ui/control/controlwindow.h"

#include "common/look.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Lets the user send tally to one network address and keeps that choice. The page is filled from
// the stored settings, and each finished edit runs applyTally, which stores the fields and
// configures the sender. A second applyTally takes the values as arguments, writes them into the
// fields and then goes the same way. Both need the page to be built first.
constexpr int kDefaultTallyPort = 5727;
const QString kTallyKey = QStringLiteral("control/tally");

} // namespace

QWidget *ControlWindow::buildTallyPage()
{
    const QJsonObject stored = storedObject(kTallyKey);
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(20, 14, 20, 14);
    auto *form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_w.tallyOn = new QCheckBox(tr("Send tally to the network"));
    m_w.tallyOn->setChecked(stored.value(QLatin1String("enabled")).toBool(false));
    m_w.tallyHost = new QLineEdit(stored.value(QLatin1String("host")).toString());
    m_w.tallyHost->setPlaceholderText(QStringLiteral("192.168.1.70"));
    m_w.tallyPort = new QSpinBox;
    m_w.tallyPort->setRange(1, 65535);
    m_w.tallyPort->setValue(stored.value(QLatin1String("port")).toInt(kDefaultTallyPort));
    auto *hint = new QLabel(tr("Uses TSL UMD 3.1 over UDP. Scene 1 is address 1, scene 2 is address 2, and so on: "
                               "tally 1 is Program, tally 2 is Preview."));
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color: %1;").arg(LookColors::muted.name()));
    form->addRow(m_w.tallyOn);
    form->addRow(tr("Address"), m_w.tallyHost);
    form->addRow(tr("Port"), m_w.tallyPort);
    form->addRow(hint);
    layout->addLayout(form);
    layout->addStretch();
    // applyTally has two overloads, so the name alone would be ambiguous; the empty qOverload
    // picks the one without arguments. Connecting after the fields are filled keeps loading from
    // storing.
    connect(m_w.tallyOn, &QCheckBox::toggled, this, qOverload<>(&ControlWindow::applyTally));
    connect(m_w.tallyHost, &QLineEdit::editingFinished, this, qOverload<>(&ControlWindow::applyTally));
    connect(m_w.tallyPort, &QSpinBox::editingFinished, this, qOverload<>(&ControlWindow::applyTally));
    return page;
}

void ControlWindow::applyTally()
{
    const QString host = m_w.tallyHost->text().trimmed();
    const bool on = m_w.tallyOn->isChecked();
    // Saved when tally is off too, so the address and port are still there when it is turned on
    // again.
    storeJson(kTallyKey,
              QJsonObject{{QStringLiteral("enabled"), on},
                          {QStringLiteral("host"), host},
                          {QStringLiteral("port"), m_w.tallyPort->value()}});
    m_tally.configure(on, host, m_w.tallyPort->value());
}

void ControlWindow::applyTally(bool enabled, const QString &host, int port)
{
    // Without the blocker, setChecked would run applyTally at once with the old address and port.
    // The two setters below do not send editingFinished, so the call at the end applies everything
    // once.
    const QSignalBlocker blocker(m_w.tallyOn);
    m_w.tallyOn->setChecked(enabled);
    m_w.tallyHost->setText(host);
    m_w.tallyPort->setValue(port);
    applyTally();
}
