/*
 * Keeps the settings of the programme outputs, stores them protected in the database and lets the
 * operator edit them in a dialog. The dialog's working copy is m_outputs: each edit changes it
 * first and then goes through save(), which stores it and emits changed(). refresh() goes the
 * other way and rebuilds the table and the controls from m_outputs, with m_updating set so that
 * the rebuild is not taken for an edit. The dialog starts no output itself; it emits
 * toggleRequested and is told the result through setRunning(), setRowState() and setStatusText().
 * For a selected SRT listener row it also works out the address, password and QR picture that a
 * receiver needs.
 */
#include "studio/ui/onair/outputswindow.h"
#include "common/unittexts.h"

#include "common/logevent.h"
#include "common/look.h"
#include "platform/secretstore.h"
#include "studio/app/database.h"
#include "studio/engine/qrcode.h"
#include "studio/engine/receiver.h"
#include "studio/engine/streamencoder.h"
#include "studio/sources/sourceids.h"
#include "studio/ui/cameras/receiverinternet.h"
#include "studio/ui/onair/programscreen.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSet>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>
#include <QUdpSocket>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// All the output settings go under this key as one protected value, while the internet choice
// below is stored as a plain setting.
const QString kSettingKey = QStringLiteral("output/external");
const QString kInternetKey = QStringLiteral("receiver/internet");
const QString kPublicHostKey = QStringLiteral("receiver/publicHost");
constexpr int kQrSide = 96;
// SRT refuses passphrases outside this length, so the receiver could never connect.
constexpr int kSrtPassphraseMin = 10;
constexpr int kSrtPassphraseMax = 79;
constexpr int kSampleListenerPort = 9000;
const QList<int> kHeights{2160, 1440, 1080, 720, 540};
const QList<int> kAudioRates{128, 160, 192, 256, 320};

// The order must match the header labels set in the constructor. ColumnCount has to stay last,
// since its value is the number of columns.
enum Column { ColOn, ColName, ColSends, ColAddress, ColState, ColumnCount };

// The free functions here have no tr() of their own; with this context their texts are looked up
// among those of the dialog class.
QString trOut(const char *text)
{
    return QCoreApplication::translate("OutputWindow", text);
}

// The receiver box is only for these rows. A listener address of another scheme, such as RTMP,
// gives false.
bool isSrtListener(const QString &address)
{
    return address.startsWith(QLatin1String("srt://")) && isListenerAddress(address);
}

// The text is read at the click, so the button copies what the field shows then. The field is the
// context object, so the connection ends when the field is deleted.
QPushButton *makeCopyButton(QLineEdit *field, QWidget *parent, const QString &objectName)
{
    auto *button = new QPushButton(trOut("Copy"), parent);
    button->setObjectName(objectName);
    // In a QDialog push buttons are auto-default, so Enter in a field could press this one.
    button->setAutoDefault(false);
    QObject::connect(button, &QPushButton::clicked, field,
                     [field] { QGuiApplication::clipboard()->setText(field->text()); });
    return button;
}

QLabel *makeHintLabel(const QString &text, QWidget *parent)
{
    auto *hint = new QLabel(text, parent);
    hint->setObjectName(QStringLiteral("hint"));
    hint->setWordWrap(true);
    return hint;
}

// A missing key or a value of the wrong type gives the fallback: a height stored as the string
// "720" is not converted, and the default stays. Types other than bool and int are read as
// strings.
template <class T>
T jsonValue(const QJsonObject &o, const char *key, T fallback)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if constexpr (std::is_same_v<T, bool>)
        return v.isBool() ? v.toBool() : fallback;
    else if constexpr (std::is_same_v<T, int>)
        return v.isDouble() ? v.toInt() : fallback;
    else
        return v.isString() ? v.toString() : fallback;
}

} // namespace

// The keys must match those read in fromJson; a key renamed on one side only would silently bring
// back the default. The addresses can contain passphrases, so this text should reach storage only
// through storeExternalOutputs.
QJsonObject ExternalOutputs::toJson() const
{
    QJsonArray rows;
    for (const NetworkOutput &r : network)
        rows.append(QJsonObject{{"on", r.on}, {"name", r.name}, {"address", r.address}, {"source", r.source}});
    return QJsonObject{{"network", rows},       {"screenOn", screenOn}, {"screen", screen},
                       {"screenSource", screenSource}, {"height", height}, {"videoKbps", videoKbps},
                       {"audioKbps", audioKbps}};
}

// Tolerant of damaged input: text that is not a JSON object gives the defaults, and a row that is
// not an object is dropped while the others are kept. The fallbacks are the values of freshly made
// structs, so the defaults are defined in one place.
ExternalOutputs ExternalOutputs::fromJson(const QByteArray &text)
{
    ExternalOutputs out;
    const QJsonDocument doc = QJsonDocument::fromJson(text);
    if (!doc.isObject())
        return out;
    const QJsonObject o = doc.object();
    const QJsonArray rows = o.value(QLatin1String("network")).toArray();
    for (const QJsonValue &v : rows) {
        if (!v.isObject())
            continue;
        const QJsonObject r = v.toObject();
        NetworkOutput row;
        row.on = jsonValue(r, "on", row.on);
        row.name = jsonValue(r, "name", row.name);
        row.address = jsonValue(r, "address", row.address);
        row.source = jsonValue(r, "source", row.source);
        out.network.append(row);
    }
    out.screenOn = jsonValue(o, "screenOn", out.screenOn);
    out.screen = jsonValue(o, "screen", out.screen);
    out.screenSource = jsonValue(o, "screenSource", out.screenSource);
    out.height = jsonValue(o, "height", out.height);
    // The stored number may lie outside what the spin box accepts, so it is brought into the same
    // limits that the spin box uses.
    out.videoKbps = std::clamp(jsonValue(o, "videoKbps", out.videoKbps), kMinVideoKbps, kMaxVideoKbps);
    out.audioKbps = std::clamp(jsonValue(o, "audioKbps", out.audioKbps), kMinAudioKbps, kMaxAudioKbps);
    return out;
}

// Scales the programme's width to the chosen height. A height of 0 or less means the size of the
// programme, and a programme without height is returned as it is, which also avoids a division by
// zero.
QSize ExternalOutputs::outputSize(const QSize &programme) const
{
    if (height <= 0 || height == programme.height() || programme.height() <= 0)
        return programme;
    // The product is formed in 64 bits so that it cannot overflow an int. From 1920 x 1080 to a
    // height of 480 the width is 853, and the next line makes it the even 852.
    const int width = int(qint64(programme.width()) * height / programme.height());
    return QSize(width - width % 2, height);
}

// Gives the defaults when there is no database or the stored value cannot be unprotected. With any
// other result the text goes to fromJson, which turns anything but a JSON object into defaults
// too.
ExternalOutputs loadExternalOutputs(const Database *db)
{
    if (!db)
        return {};
    QByteArray plain;
    const QByteArray stored = db->setting(kSettingKey).toByteArray();
    if (platform::SecretStore::unprotect(stored, &plain) == platform::SecretStore::Result::Failed)
        return {};
    return ExternalOutputs::fromJson(plain);
}

// Returns false both without a database and when protecting fails. save() tests for the database
// first, so its warning appears only for the second case.
bool storeExternalOutputs(Database *db, const ExternalOutputs &outputs)
{
    if (!db)
        return false;
    const QByteArray plain = QJsonDocument(outputs.toJson()).toJson(QJsonDocument::Compact);
    QString why;
    const QByteArray stored = platform::SecretStore::protect(plain, &why);
    if (stored.isEmpty()) { // never write passphrases in clear, nor empty over the stored ones
        logEvent(LogLevel::Error, QStringLiteral("Outputs"),
                 QStringLiteral("The output settings were not stored, the ones stored before are kept: %1").arg(why));
        return false;
    }
    db->setSetting(kSettingKey, stored);
    return true;
}

// Any source that is neither "preview" nor starts with "scene:" reads as Program, the empty one
// included. A scene id that is no number or is not in the list reads as a removed scene.
QString sourceLabel(const QString &source, const QList<SceneChoice> &scenes)
{
    if (source == QLatin1String("preview"))
        return trOut("Preview");
    if (source.startsWith(QLatin1String("scene:"))) {
        bool ok = false;
        const qint32 id = source.mid(6).toInt(&ok);
        for (const SceneChoice &scene : scenes) {
            if (ok && scene.id == id)
                return trOut("Scene: %1").arg(scene.name);
        }
        return trOut("Scene that was removed");
    }
    return trOut("Program");
}

QString passphraseAlphabet()
{
    return QString::fromLatin1(receiver::kPassphraseAlphabet);
}

// Takes its numbers from the system generator. A length of 0 gives an empty string, which the
// receiver box would show as no password.
QString randomPassphrase(int length)
{
    const QString alphabet = passphraseAlphabet();
    QString out;
    out.reserve(length);
    for (int i = 0; i < length; ++i) {
        const quint64 r = QRandomGenerator::system()->generate();
        // Scales a 32-bit number to an index below the alphabet's size, without a remainder. With
        // 32 characters, r = 2147483648 gives 2147483648 * 32 / 4294967296 = 16. The product needs
        // 64 bits.
        out.append(alphabet.at(int((r * quint64(alphabet.size())) >> 32)));
    }
    return out;
}

// Loads the settings, builds the controls, connects them and only then calls refresh(), which
// needs every control to exist. Until that call the table is empty and the lists of screens and
// sources have no entries.
OutputWindow::OutputWindow(Database *db, QWidget *parent)
    : QDialog(parent)
    , m_db(db)
    , m_outputs(loadExternalOutputs(db))
{
    setWindowTitle(tr("Output settings"));
    resize(860, 720);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);
    column->addWidget(makeHintLabel(
        tr("Output sends Program to other places than the platforms of the broadcast: to another "
           "computer or device over the network, and to a screen. It works on its own, with or "
           "without Go Live."),
        this));

    auto *networkGroup = new QGroupBox(tr("Over the network"), this);
    auto *networkColumn = new QVBoxLayout(networkGroup);
    m_table = new QTableWidget(0, ColumnCount, networkGroup);
    m_table->setObjectName(QStringLiteral("outputTable"));
    m_table->setHorizontalHeaderLabels({tr("On"), tr("Name"), tr("Sends"), tr("Address"), tr("State")});
    m_table->verticalHeader()->hide();
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setMinimumHeight(150);
    QHeaderView *header = m_table->horizontalHeader();
    header->setSectionResizeMode(ColOn, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(ColName, QHeaderView::Fixed);
    header->setSectionResizeMode(ColSends, QHeaderView::Fixed);
    header->setSectionResizeMode(ColAddress, QHeaderView::Stretch);
    header->setSectionResizeMode(ColState, QHeaderView::Fixed);
    m_table->setColumnWidth(ColName, 160);
    m_table->setColumnWidth(ColSends, 150);
    m_table->setColumnWidth(ColState, 150);
    networkColumn->addWidget(m_table, 1);

    auto *tableButtons = new QHBoxLayout;
    auto *add = new QPushButton(tr("Add"), networkGroup);
    add->setObjectName(QStringLiteral("addOutput"));
    add->setAutoDefault(false);
    auto *menu = new QMenu(add);
    menu->setObjectName(QStringLiteral("addMenu"));
    // The position in this list is the number passed to addFromMenu, so the texts must stay in the
    // order of the entry values used there.
    const QStringList entries{
        tr("Server: a receiver connects here and takes a scene (SRT with a password)"),
        tr("SRT, the receiver connects here (listener)"),
        tr("SRT, send to a receiver (caller)"),
        tr("UDP to a device or a decoder"),
        tr("RTP to a device"),
        tr("RTMP to a media server")};
    for (int i = 0; i < entries.size(); ++i)
        connect(menu->addAction(entries.at(i)), &QAction::triggered, this, [this, i] { addFromMenu(i); });
    add->setMenu(menu);
    auto *remove = new QPushButton(tr("Remove"), networkGroup);
    remove->setObjectName(QStringLiteral("removeOutput"));
    remove->setAutoDefault(false);
    tableButtons->addWidget(add);
    tableButtons->addWidget(remove);
    tableButtons->addStretch(1);
    networkColumn->addLayout(tableButtons);
    networkColumn->addWidget(makeHintLabel(
        tr("Write the address of the receiving computer or device. Changes to addresses are used "
           "the next time Output starts."),
        networkGroup));

    m_serverBox = new QGroupBox(tr("Give this to the receiver"), networkGroup);
    m_serverBox->setObjectName(QStringLiteral("serverBox"));
    auto *boxRow = new QHBoxLayout(m_serverBox);
    auto *boxColumn = new QVBoxLayout;
    auto *boxForm = new QFormLayout;
    auto *reachRow = new QHBoxLayout;
    m_reach = new QComboBox(m_serverBox);
    m_reach->setObjectName(QStringLiteral("serverWhere"));
    // The item data says whether the internet is meant, and setReceiverReach reads it.
    // updateReceiverBox selects by position instead, so the internet entry has to stay second.
    m_reach->addItem(tr("In this network"), false);
    m_reach->addItem(tr("Over the internet"), true);
    m_internetSetup = new QPushButton(tr("Internet setup..."), m_serverBox);
    m_internetSetup->setObjectName(QStringLiteral("internetSetup"));
    m_internetSetup->setAutoDefault(false);
    reachRow->addWidget(m_reach);
    reachRow->addWidget(m_internetSetup);
    reachRow->addStretch(1);
    boxForm->addRow(tr("Reached"), reachRow);
    m_receiverAddress = new QLineEdit(m_serverBox);
    m_receiverAddress->setObjectName(QStringLiteral("receiverAddress"));
    m_receiverAddress->setReadOnly(true);
    auto *addressRow = new QHBoxLayout;
    addressRow->addWidget(m_receiverAddress, 1);
    addressRow->addWidget(makeCopyButton(m_receiverAddress, m_serverBox, QStringLiteral("copyAddress")));
    boxForm->addRow(tr("Address"), addressRow);
    m_receiverPassword = new QLineEdit(m_serverBox);
    m_receiverPassword->setObjectName(QStringLiteral("receiverPassword"));
    m_receiverPassword->setReadOnly(true);
    m_receiverPassword->setPlaceholderText(tr("None: anyone can connect"));
    auto *passwordRow = new QHBoxLayout;
    passwordRow->addWidget(m_receiverPassword, 1);
    passwordRow->addWidget(makeCopyButton(m_receiverPassword, m_serverBox, QStringLiteral("copyPassword")));
    boxForm->addRow(tr("Password"), passwordRow);
    boxColumn->addLayout(boxForm);
    m_passphraseWarning = new QLabel(m_serverBox);
    m_passphraseWarning->setObjectName(QStringLiteral("passphraseWarning"));
    m_passphraseWarning->setWordWrap(true);
    m_passphraseWarning->setStyleSheet(QStringLiteral("color: rgb(232, 32, 46);"));
    m_passphraseWarning->hide();
    boxColumn->addWidget(m_passphraseWarning);
    boxColumn->addWidget(makeHintLabel(
        tr("One receiver at a time gets what this row sends. VLC: Media, Open Network Stream. "
           "Another JORV studio: Add source, IP camera / stream, with the address and the "
           "password. The server waits while Output is on, and again after its receiver leaves."),
        m_serverBox));
    boxRow->addLayout(boxColumn, 1);
    m_qr = new QLabel(m_serverBox);
    m_qr->setObjectName(QStringLiteral("receiverQr"));
    m_qr->setFixedSize(kQrSide, kQrSide);
    boxRow->addWidget(m_qr, 0, Qt::AlignTop);
    m_serverBox->hide();
    networkColumn->addWidget(m_serverBox);
    column->addWidget(networkGroup, 1);

    auto *sideBySide = new QHBoxLayout;
    auto *screenGroup = new QGroupBox(tr("On a screen"), this);
    auto *screenColumn = new QVBoxLayout(screenGroup);
    m_screenOn = new QCheckBox(tr("Full screen on"), screenGroup);
    m_screenOn->setObjectName(QStringLiteral("screenOn"));
    m_screenList = new QComboBox(screenGroup);
    m_screenList->setObjectName(QStringLiteral("screenList"));
    m_screenList->setMinimumWidth(260);
    m_screenSource = new QComboBox(screenGroup);
    m_screenSource->setObjectName(QStringLiteral("screenSource"));
    screenColumn->addWidget(m_screenOn);
    screenColumn->addWidget(m_screenList);
    screenColumn->addWidget(m_screenSource);
    screenColumn->addWidget(makeHintLabel(
        tr("For a projector, a studio monitor or a video wall. The picture is Program or Preview as "
           "it is, without the program's windows."),
        screenGroup));
    screenColumn->addStretch(1);
    auto *qualityGroup = new QGroupBox(tr("Quality over the network"), this);
    auto *qualityForm = new QFormLayout(qualityGroup);
    m_resolution = new QComboBox(qualityGroup);
    m_resolution->setObjectName(QStringLiteral("resolution"));
    // The value 0 means no height of its own: the outputs then keep the broadcast's size.
    m_resolution->addItem(tr("As the broadcast"), 0);
    for (int h : kHeights)
        m_resolution->addItem(QStringLiteral("%1 x %2").arg(h * 16 / 9).arg(h), h);
    m_videoKbps = new QSpinBox(qualityGroup);
    m_videoKbps->setObjectName(QStringLiteral("videoKbps"));
    m_videoKbps->setRange(ExternalOutputs::kMinVideoKbps, ExternalOutputs::kMaxVideoKbps);
    m_videoKbps->setSingleStep(500);
    m_videoKbps->setSuffix(tr(" kbps"));
    m_audioKbps = new QComboBox(qualityGroup);
    m_audioKbps->setObjectName(QStringLiteral("audioKbps"));
    for (int k : kAudioRates)
        m_audioKbps->addItem(bitrateText(k), k);
    qualityForm->addRow(tr("Resolution"), m_resolution);
    qualityForm->addRow(tr("Video bitrate"), m_videoKbps);
    qualityForm->addRow(tr("Audio bitrate"), m_audioKbps);
    sideBySide->addWidget(screenGroup, 3);
    sideBySide->addWidget(qualityGroup, 2);
    column->addLayout(sideBySide);

    m_storeWarning = new QLabel(
        tr("The output settings could not be stored protected, so they are not stored: they are "
           "kept until the studio closes."),
        this);
    m_storeWarning->setObjectName(QStringLiteral("storeWarning"));
    m_storeWarning->setWordWrap(true);
    m_storeWarning->hide();
    column->addWidget(m_storeWarning);

    auto *bottom = new QHBoxLayout;
    m_status = new QLabel(tr("Output is off."), this);
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setWordWrap(true);
    bottom->addWidget(m_status, 1);
    m_toggle = new QPushButton(tr("Start output"), this);
    m_toggle->setObjectName(QStringLiteral("outputToggle"));
    m_toggle->setFixedHeight(40);
    m_toggle->setMinimumWidth(180);
    m_toggle->setAutoDefault(false);
    bottom->addWidget(m_toggle);
    auto *close = new QPushButton(tr("Close"), this);
    close->setObjectName(QStringLiteral("close"));
    close->setFixedHeight(40);
    close->setAutoDefault(false);
    bottom->addWidget(close);
    column->addLayout(bottom);

    connect(m_toggle, &QPushButton::clicked, this, &OutputWindow::toggleRequested);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    connect(remove, &QPushButton::clicked, this, [this] {
        // currentRow() is -1 when nothing is selected. After the removal the rows below move up,
        // so the table must be rebuilt: the source lists in it hold fixed row numbers.
        const int row = m_table->currentRow();
        if (row < 0 || row >= m_outputs.network.size())
            return;
        m_outputs.network.removeAt(row);
        refresh();
        save();
    });
    // This signal also comes when code changes an item, which is why takeTableEdits returns while
    // m_updating is set.
    connect(m_table, &QTableWidget::itemChanged, this, &OutputWindow::takeTableEdits);
    connect(m_table, &QTableWidget::currentCellChanged, this, &OutputWindow::updateReceiverBox);
    // activated comes only from a choice by the user, so when updateReceiverBox sets the index,
    // the setting is not written again.
    connect(m_reach, &QComboBox::activated, this, &OutputWindow::setReceiverReach);
    connect(m_internetSetup, &QPushButton::clicked, this, &OutputWindow::openInternetSetup);
    connect(m_resolution, &QComboBox::currentIndexChanged, this, [this] {
        // refresh() sets this control and those below as well. Without the test each rebuild would
        // store the settings again, while some controls still show old values.
        if (m_updating)
            return;
        m_outputs.height = m_resolution->currentData().toInt();
        save();
    });
    connect(m_videoKbps, &QSpinBox::valueChanged, this, [this](int value) {
        if (m_updating)
            return;
        m_outputs.videoKbps = value;
        save();
    });
    connect(m_audioKbps, &QComboBox::currentIndexChanged, this, [this] {
        if (m_updating)
            return;
        m_outputs.audioKbps = m_audioKbps->currentData().toInt();
        save();
    });
    connect(m_screenOn, &QCheckBox::toggled, this, [this](bool on) {
        if (m_updating)
            return;
        m_outputs.screenOn = on;
        save();
    });
    connect(m_screenList, &QComboBox::currentIndexChanged, this, [this] {
        if (m_updating)
            return;
        m_outputs.screen = m_screenList->currentData().toString();
        save();
    });
    connect(m_screenSource, &QComboBox::currentIndexChanged, this, [this] {
        if (m_updating)
            return;
        m_outputs.screenSource = m_screenSource->currentData().toString();
        save();
    });

    refresh();
}

OutputWindow::~OutputWindow() = default;

// Discards all table rows and makes them anew from m_outputs, then sets the other controls. Call
// it after changing m_outputs in code; it does not save. Text in an open cell editor that was not
// yet taken over is lost.
void OutputWindow::refresh()
{
    m_updating = true;
    ++m_refreshCount;
    // Read before the rows go, because emptying the table also clears the current cell.
    const int keptRow = m_table->currentRow();
    m_table->setRowCount(0);
    m_table->setRowCount(int(m_outputs.network.size()));
    for (int i = 0; i < m_outputs.network.size(); ++i) {
        const NetworkOutput &row = m_outputs.network.at(i);
        auto *on = new QTableWidgetItem;
        on->setFlags(Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        on->setCheckState(row.on ? Qt::Checked : Qt::Unchecked);
        m_table->setItem(i, ColOn, on);
        m_table->setItem(i, ColName, new QTableWidgetItem(row.name));
        auto *sends = new QComboBox(m_table);
        fillSourceChoices(sends, row.source, true);
        // i is fixed when the list is made and is right only until rows are added or removed, so
        // those changes must be followed by refresh(). The list is filled before this connect, so
        // filling it stores nothing.
        connect(sends, &QComboBox::currentIndexChanged, this, [this, sends, i] {
            if (m_updating || i >= m_outputs.network.size())
                return;
            m_outputs.network[i].source = sends->currentData().toString();
            save();
        });
        m_table->setCellWidget(i, ColSends, sends);
        m_table->setItem(i, ColAddress, new QTableWidgetItem(row.address));
        auto *state = new QTableWidgetItem(tr("Off"));
        state->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        m_table->setItem(i, ColState, state);
    }
    // The new state cells all say Off; the states kept in m_states are put back here, so a rebuild
    // while outputs run does not lose them.
    for (int i = 0; i < m_table->rowCount(); ++i)
        showRowState(i);

    m_screenOn->setChecked(m_outputs.screenOn);
    {
        const QSignalBlocker blocker(m_screenList);
        m_screenList->clear();
        for (const ScreenChoice &choice : screenChoices())
            m_screenList->addItem(choice.text, choice.name);
        int index = m_screenList->findData(m_outputs.screen);
        // If the stored screen is not connected, or none was chosen, the second entry is shown, or
        // the first when there are fewer than two. m_outputs.screen is left as it is here.
        if (index < 0)
            index = m_screenList->count() >= 2 ? 1 : 0;
        m_screenList->setCurrentIndex(index);
    }
    fillSourceChoices(m_screenSource, m_outputs.screenSource, false);
    const int resolution = m_resolution->findData(m_outputs.height);
    m_resolution->setCurrentIndex(resolution >= 0 ? resolution : 0);
    m_videoKbps->setValue(m_outputs.videoKbps);
    const int audio = m_audioKbps->findData(m_outputs.audioKbps);
    m_audioKbps->setCurrentIndex(audio >= 0 ? audio : 0);
    m_updating = false;

    // A rebuild keeps the operator's row; only when there is none the first is taken.
    if (m_table->rowCount() > 0) {
        // After a removal the kept number can lie past the end: with row 2 of three removed, two
        // rows remain and 2 is no longer valid, so the first row is taken if none is current.
        if (keptRow >= 0 && keptRow < m_table->rowCount())
            m_table->setCurrentCell(keptRow, ColName);
        else if (m_table->currentRow() < 0)
            m_table->setCurrentCell(0, ColName);
    }
    // Called directly because an empty table, or a current cell that did not change, sends no
    // signal that would update the box.
    updateReceiverBox();
}

// Every edit ends here. changed() is emitted even when storing failed, since m_outputs holds the
// new values in either case and they apply until the studio closes.
void OutputWindow::save()
{
    // Until the operator picks a screen the name is empty while the list already shows one; the
    // first save stores the one shown.
    if (m_outputs.screen.isEmpty() && m_screenList->currentIndex() >= 0)
        m_outputs.screen = m_screenList->currentData().toString();
    m_storeWarning->setVisible(m_db && !storeExternalOutputs(m_db, m_outputs));
    emit changed();
}

// Fills a list for a table row or, without scenes, for the screen. The signals are blocked so that
// neither clearing nor selecting looks like a choice of the operator.
void OutputWindow::fillSourceChoices(QComboBox *list, const QString &current, bool withScenes)
{
    const QSignalBlocker blocker(list);
    list->clear();
    list->addItem(tr("Program"), QStringLiteral("program"));
    list->addItem(tr("Preview"), QStringLiteral("preview"));
    if (withScenes) {
        for (const SceneChoice &scene : m_scenes)
            list->addItem(tr("Scene: %1").arg(scene.name), QStringLiteral("scene:%1").arg(scene.id));
    }
    int index = list->findData(current);
    // A source that is no longer offered is added as an entry of its own, so that the row keeps it
    // instead of jumping to Program. With three scenes and "scene:7" removed, the entries 0 to 4
    // are taken and this one becomes index 5.
    if (index < 0 && !current.isEmpty() && withScenes) {
        list->addItem(sourceLabel(current, m_scenes), current);
        index = list->count() - 1;
    }
    list->setCurrentIndex(index >= 0 ? index : 0);
}

// Writes the state of one row into its cell. A row without a cell or without settings is ignored.
void OutputWindow::showRowState(int row)
{
    QTableWidgetItem *cell = m_table->item(row, ColState);
    if (!cell || row >= m_outputs.network.size())
        return;
    // Restores the earlier value at the end instead of clearing it, because refresh() calls this
    // while its own update is still under way.
    const bool wasUpdating = m_updating;
    m_updating = true;
    // A row with no known state gets -1, which matches no case below and so reads as Off.
    const RowState state = m_states.value(row, RowState{-1, QString()});
    const QColor grey(170, 176, 184);
    switch (state.state) {
    case StreamEncoder::Connecting:
        // A listener has nobody to connect to yet, so the same state gets another text for it.
        cell->setText(isListenerAddress(m_outputs.network.at(row).address.trimmed())
                          ? tr("Waiting for the receiver...")
                          : tr("Connecting..."));
        cell->setForeground(grey);
        break;
    case StreamEncoder::Live:
        cell->setText(tr("Sending"));
        cell->setForeground(QColor(20, 200, 90));
        break;
    case StreamEncoder::Failed:
        cell->setText(tr("Failed"));
        cell->setForeground(QColor(232, 32, 46));
        break;
    default:
        cell->setText(tr("Off"));
        cell->setForeground(grey);
        break;
    }
    cell->setToolTip(state.detail);
    m_updating = wasUpdating;
}

// Copies the checkbox, name and address of all rows, since it does not look at which cell changed.
// The source is not read here; its list writes to m_outputs through its own handler.
void OutputWindow::takeTableEdits()
{
    if (m_updating)
        return;
    // Takes the smaller of the two counts, so that neither the table nor the settings are read
    // past their end.
    const int rows = std::min<int>(m_table->rowCount(), int(m_outputs.network.size()));
    for (int i = 0; i < rows; ++i) {
        NetworkOutput &row = m_outputs.network[i];
        if (QTableWidgetItem *on = m_table->item(i, ColOn))
            row.on = on->checkState() == Qt::Checked;
        if (QTableWidgetItem *name = m_table->item(i, ColName))
            row.name = name->text().trimmed();
        if (QTableWidgetItem *address = m_table->item(i, ColAddress))
            row.address = address->text().trimmed();
    }
    save();
    // The edited address may have become a listener, stopped being one or got another password.
    updateReceiverBox();
}

// Adds a row that is switched on and sends Program, and makes it current, since refresh() would
// keep the row selected before.
void OutputWindow::addRow(const QString &name, const QString &address)
{
    m_outputs.network.append(NetworkOutput{true, name, address, QStringLiteral("program")});
    refresh();
    const int row = m_table->rowCount() - 1;
    m_table->setCurrentCell(row, ColAddress);
    // The addresses given for sending are samples to be overwritten, so the cell opens for
    // editing. A listener's address is usable as it stands.
    if (!isListenerAddress(address))
        m_table->editItem(m_table->item(row, ColAddress));
    save();
    updateReceiverBox();
}

// As addRow, but it leaves the address cell closed and saves before the new row becomes current.
void OutputWindow::addOutput(const QString &name, const QString &address)
{
    m_outputs.network.append(NetworkOutput{true, name, address, QStringLiteral("program")});
    refresh();
    save();
    m_table->setCurrentCell(m_table->rowCount() - 1, ColName);
}

void OutputWindow::addFromMenu(int entry)
{
    switch (entry) {
    case AddServer: {
        // A server row gets a port that no other listener row uses, so several can wait at the
        // same time.
        const int port = freeServerPort(m_outputs.network);
        addRow(tr("Server %1").arg(port), receiver::listenerUrl(true, port, QString(), randomPassphrase(kPassphraseLength)));
        break;
    }
    case AddSrtListener:
        // A listener takes whoever reaches it first, so it starts with a passphrase too.
        addRow(QStringLiteral("SRT"),
               receiver::listenerUrl(true, kSampleListenerPort, QString(), randomPassphrase(kPassphraseLength)));
        break;
    case AddSrtCaller:
        addRow(QStringLiteral("SRT"), QStringLiteral("srt://192.168.1.50:9000"));
        break;
    case AddUdp:
        addRow(QStringLiteral("UDP"), QStringLiteral("udp://192.168.1.50:5000?pkt_size=1316"));
        break;
    case AddRtp:
        addRow(QStringLiteral("RTP"), QStringLiteral("rtp://192.168.1.50:5004"));
        break;
    case AddRtmp:
        addRow(QStringLiteral("RTMP"), QStringLiteral("rtmp://192.168.1.50/live/program"));
        break;
    default:
        break;
    }
}

// Returns the first port in the range that no listener row names and that can be bound now. Rows
// that are switched off count as well, because they may be switched on later. If no port is left,
// the first one of the range comes back.
int OutputWindow::freeServerPort(const QList<NetworkOutput> &rows)
{
    QSet<int> used;
    for (const NetworkOutput &row : rows) {
        if (isListenerAddress(row.address))
            used.insert(QUrl(row.address).port());
    }
    for (int port = kFirstServerPort; port <= kLastServerPort; ++port) {
        if (used.contains(port))
            continue;
        // SRT runs over UDP, so a UDP socket is the right test. Binding without sharing fails if
        // another program holds the port. The probe is closed again and reserves nothing.
        QUdpSocket probe;
        if (probe.bind(QHostAddress::AnyIPv4, quint16(port), QAbstractSocket::DontShareAddress)) {
            probe.close();
            return port;
        }
    }
    return kFirstServerPort;
}

void OutputWindow::setRunning(bool running)
{
    m_running = running;
    m_toggle->setText(running ? tr("Stop output") : tr("Start output"));
    setLit(m_toggle, running);
    // States are cleared only on stopping. When outputs start, startOutputs has already set the
    // state of each started row before it calls this, and clearing then would wipe them.
    if (!running) {
        m_states.clear();
        for (int i = 0; i < m_table->rowCount(); ++i)
            showRowState(i);
    }
}

void OutputWindow::setScenes(const QList<SceneChoice> &scenes)
{
    // The Output menu passes the scenes each time it opens; without this test each opening would
    // rebuild the table and close a cell being edited.
    if (scenes == m_scenes)
        return;
    m_scenes = scenes;
    refresh();
}

// A negative row means the screen. A row past the end changes nothing and is not saved.
void OutputWindow::setRowSource(int row, const QString &source)
{
    if (row < 0)
        m_outputs.screenSource = source;
    else if (row < m_outputs.network.size())
        m_outputs.network[row].source = source;
    else
        return;
    refresh();
    save();
}

void OutputWindow::setRowState(int row, int state, const QString &detail)
{
    // Stored even if the table has no such row at the moment, so that a later refresh() can show
    // it. The detail becomes the cell's tooltip.
    m_states.insert(row, RowState{state, detail});
    if (row >= 0 && row < m_table->rowCount())
        showRowState(row);
}

void OutputWindow::setStatusText(const QString &text)
{
    m_status->setText(text);
}

void OutputWindow::setScreenOn(bool on)
{
    m_outputs.screenOn = on;
    // The checkbox is set by refresh() with m_updating on, so its handler does not save and the
    // settings are stored once.
    refresh();
    save();
}

// Fills the box from the current row's address and hides it unless that is an SRT listener. It
// only reads the settings, so it can be called after any change of selection, address or internet
// setup.
void OutputWindow::updateReceiverBox()
{
    const int row = m_table->currentRow();
    const QString address =
        row >= 0 && row < m_outputs.network.size() ? m_outputs.network.at(row).address.trimmed() : QString();
    if (!isSrtListener(address)) {
        m_serverBox->hide();
        return;
    }
    m_serverBox->show();
    const bool internet = m_db ? m_db->setting(kInternetKey, false).toBool() : false;
    const QString publicHost = m_db ? m_db->setting(kPublicHostKey).toString().trimmed() : QString();
    {
        const QSignalBlocker blocker(m_reach);
        m_reach->setCurrentIndex(internet ? 1 : 0);
    }
    m_internetSetup->setVisible(internet);
    // Over the internet the stored public host is used, or a bracketed text in its place until one
    // is entered; in the local network the computer's own addresses are.
    const QString host =
        internet ? (publicHost.isEmpty() ? tr("(internet address)") : publicHost) : receiver::lanAddresses();
    m_receiverAddress->setText(receiver::receiverAddress(address, host));
    const QString password = receiver::srtPassphrase(address);
    m_receiverPassword->setText(password);
    QString link = m_receiverAddress->text();
    // The password is encoded because characters such as & or # would end the value early: &
    // becomes %26. It is appended to the link for the tooltip and the QR picture, while the
    // address field keeps the text without this addition.
    if (!password.isEmpty())
        link += QLatin1String("?passphrase=") + QString::fromLatin1(QUrl::toPercentEncoding(password));
    m_receiverAddress->setToolTip(link);
    setQrPicture(link);

    if (password.isEmpty()) {
        m_passphraseWarning->setText(
            tr("This listener has no passphrase: anyone who reaches this computer can take what it "
               "sends. Add \"&passphrase=\" with 10 to 79 characters to the address."));
        m_passphraseWarning->show();
    } else if (password.size() < kSrtPassphraseMin || password.size() > kSrtPassphraseMax) {
        m_passphraseWarning->setText(
            tr("An SRT passphrase has 10 to 79 characters; with this one no receiver can connect."));
        m_passphraseWarning->show();
    } else {
        m_passphraseWarning->hide();
    }
}

// Draws the link as a QR picture of the label's fixed size and also keeps it as text in the
// label's "link" property.
void OutputWindow::setQrPicture(const QString &link)
{
    QImage picture(kQrSide, kQrSide, QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        // The inner block ends the painter before the image is turned into a pixmap; painting has
        // to be finished by then.
        QPainter painter(&picture);
        encodeQr(link.toUtf8()).paintQr(&painter, QRectF(0, 0, kQrSide, kQrSide), Qt::black, Qt::white);
    }
    m_qr->setPixmap(QPixmap::fromImage(picture));
    m_qr->setProperty("link", link);
}

void OutputWindow::setReceiverReach(int index)
{
    const bool internet = m_reach->itemData(index).toBool();
    // Written before updateReceiverBox runs, because that reads the choice back from the database.
    if (m_db)
        m_db->setSetting(kInternetKey, internet);
    // Without a public host there is no address to give out, so the setup opens by itself.
    if (internet && (!m_db || m_db->setting(kPublicHostKey).toString().trimmed().isEmpty()))
        openInternetSetup();
    updateReceiverBox();
}

// Needs a selected row, because the setup is opened for that row's address. The callback fills the
// box again, so that a host entered there shows up in the address and the QR picture.
void OutputWindow::openInternetSetup()
{
    const int row = m_table->currentRow();
    if (row < 0 || row >= m_outputs.network.size())
        return;
    ReceiverInternet::open(this, m_db, m_outputs.network.at(row).address.trimmed(), {},
                           [this] { updateReceiverBox(); });
}
