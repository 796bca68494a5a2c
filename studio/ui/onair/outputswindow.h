#pragma once

#include <QByteArray>
#include <QDialog>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSize>
#include <QString>

class Database;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

// One network output: a table row of the outputs window.
struct NetworkOutput
{
    bool on = true;
    QString name;
    QString address;
    QString source = QStringLiteral("program"); // "program", "preview" or "scene:<id>"
    bool operator==(const NetworkOutput &o) const = default;
};

// Everything the outputs window sets up, stored as JSON in "output/external".
struct ExternalOutputs
{
    static constexpr int kMinVideoKbps = 500;
    static constexpr int kMaxVideoKbps = 80000;
    static constexpr int kMinAudioKbps = 64;
    static constexpr int kMaxAudioKbps = 320;

    QList<NetworkOutput> network;
    bool screenOn = false;
    QString screen;                                   // QScreen::name
    QString screenSource = QStringLiteral("program"); // "program" or "preview"
    int height = 0;                                   // 0: as the broadcast
    int videoKbps = 8000;
    int audioKbps = 192;

    QJsonObject toJson() const;
    // Text that is not a JSON object gives the defaults; bit rates are clamped.
    static ExternalOutputs fromJson(const QByteArray &text);
    // The picture size of the network outputs for a programme of that size:
    // the programme's aspect at the chosen height, the width rounded down to even.
    QSize outputSize(const QSize &programme) const;
    bool operator==(const ExternalOutputs &o) const = default;
};

// The record as stored: protected with the user's secret key, since the
// addresses can carry SRT passphrases; a stored value in clear is read as it is.
ExternalOutputs loadExternalOutputs(const Database *db);
// False (and nothing written) when the record cannot be protected.
bool storeExternalOutputs(Database *db, const ExternalOutputs &outputs);

// The state the owner reports for a row, a StreamEncoder::State value.
struct RowState
{
    int state = 0;
    QString detail;
};

// One scene the owner offers as a row source.
struct SceneChoice
{
    qint32 id = 0;
    QString name;
    bool operator==(const SceneChoice &o) const = default;
};

// The shown text of a row source.
QString sourceLabel(const QString &source, const QList<SceneChoice> &scenes);

// Random characters from a 55-letter alphabet without look-alikes (no i, l,
// o, I, O, 0, 1), drawn by the system's cryptographic generator.
QString randomPassphrase(int length);
QString passphraseAlphabet();

// The "Output settings" window: network outputs, the screen output and their
// quality. It edits the record and reports by signal; the owner starts the
// outputs and reports each row's state back.
class OutputWindow : public QDialog
{
    Q_OBJECT
public:
    enum AddEntry { AddServer, AddSrtListener, AddSrtCaller, AddUdp, AddRtp, AddRtmp };
    static constexpr int kPassphraseLength = 16;
    static constexpr int kFirstServerPort = 9101;
    static constexpr int kLastServerPort = 9200;

    OutputWindow(Database *db, QWidget *parent = nullptr);
    ~OutputWindow() override;

    ExternalOutputs outputs() const { return m_outputs; }
    bool isRunning() const { return m_running; }

    void setRunning(bool running);
    void setScenes(const QList<SceneChoice> &scenes);
    void setRowSource(int row, const QString &source);
    void setRowState(int row, int state, const QString &detail);
    void setStatusText(const QString &text);
    void setScreenOn(bool on);
    void addOutput(const QString &name, const QString &address);
    // One entry of the Add menu.
    void addFromMenu(int entry);
    // Runs again when the internet setup it opened has been closed.
    void updateReceiverBox();
    // How often the controls were rewritten from the record.
    int refreshCount() const { return m_refreshCount; }

    // The first port from 9101 to 9200 that no listener row uses and that can
    // be bound now; 9101 when none qualifies.
    static int freeServerPort(const QList<NetworkOutput> &rows);

signals:
    void toggleRequested();
    void changed();

private:
    void refresh();
    void save();
    void addRow(const QString &name, const QString &address);
    void fillSourceChoices(QComboBox *list, const QString &current, bool withScenes);
    void showRowState(int row);
    void takeTableEdits();
    void setReceiverReach(int index);
    void openInternetSetup();
    void setQrPicture(const QString &link);

    Database *m_db = nullptr;
    QList<SceneChoice> m_scenes;
    QHash<int, RowState> m_states;
    ExternalOutputs m_outputs;
    bool m_updating = false;
    bool m_running = false;
    int m_refreshCount = 0;

    QTableWidget *m_table = nullptr;
    QCheckBox *m_screenOn = nullptr;
    QComboBox *m_screenList = nullptr;
    QComboBox *m_screenSource = nullptr;
    QComboBox *m_resolution = nullptr;
    QSpinBox *m_videoKbps = nullptr;
    QComboBox *m_audioKbps = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_toggle = nullptr;
    QGroupBox *m_serverBox = nullptr;
    QComboBox *m_reach = nullptr;
    QPushButton *m_internetSetup = nullptr;
    QLineEdit *m_receiverAddress = nullptr;
    QLineEdit *m_receiverPassword = nullptr;
    QLabel *m_qr = nullptr;
    QLabel *m_passphraseWarning = nullptr;
    QLabel *m_storeWarning = nullptr;
};
