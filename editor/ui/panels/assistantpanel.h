#pragma once

#include "editor/model/project.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QNetworkAccessManager;
class QNetworkReply;
class QPushButton;
class QSettings;
class QStackedWidget;
class QTextBrowser;

namespace editor {

// What one tool call gives back to the model.
struct AssistantToolResult
{
    QString text;
    bool isError = false;
};

// JORV Assistant: requests in words carried out as edits. The panel holds
// the user's protected key, talks to the Messages API round after round and
// runs the model's tool calls through the window's runner.
class AssistantPanel : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMaxRounds = 24;
    static constexpr int kMaxMessages = 80;
    static constexpr int kMinKeyLength = 20;
    static constexpr int kTransferTimeoutMs = 180000;

    // settings: the editor's "editor.ini", not owned.
    explicit AssistantPanel(QSettings *settings = nullptr, QWidget *parent = nullptr);
    ~AssistantPanel() override;

    // Set by the window: asked before a request starts (false refuses it),
    // and told when it ends.
    std::function<bool()> beginRequest;
    std::function<void(bool ok, const QString &request)> requestDone;
    std::function<AssistantToolResult(const QString &name, const QJsonObject &input)> runTool;

    static QString endpoint();
    static QString loadKey(QSettings *settings);
    // False with why when the key cannot be protected; what was stored stays.
    static bool storeKey(QSettings *settings, const QString &key, QString *why = nullptr);

    bool isOn() const;
    void ask(const QString &text);
    void stop();
    void newConversation();
    void turnOn();
    void turnOff();
    void setTools(const QJsonArray &tools,
                  std::function<AssistantToolResult(const QString &, const QJsonObject &)> run);
    bool hidesNames() const;
    void focusInput();
    QString monthKey() const;
    double spentThisMonth() const;
    QString transcriptText() const;
    void enterKey(const QString &key);
    QJsonObject requestBody() const;
    void showWhatIsSent();

    bool inFlight() const { return !m_reply.isNull(); }
    const QJsonArray &conversation() const { return m_conversation; }
    const QString &lastSent() const { return m_lastSent; }
    double requestCost() const { return m_requestCost; }
    QString costText() const;
    int page() const;
    QString keyHint() const;

signals:
    // A request starts and ends; the window counts its commits between.
    void requestStarted(const QString &request);
    void requestFinished(bool keep);
    // A request's last answer came (ok) or it failed or was stopped.
    void finished(bool ok);

private:
    void sendRequest();
    void onReply(QNetworkReply *reply);
    void finish(bool ok, const QString &text);
    void addLine(const QString &label, const QString &text, bool grey);
    void updateCost();

    QSettings *m_settings;
    QNetworkAccessManager *m_network;
    QPointer<QNetworkReply> m_reply;
    QJsonArray m_tools;
    QJsonArray m_conversation;
    int m_requestStart = 0;
    QString m_request;
    int m_rounds = 0;
    double m_requestCost = 0;
    QString m_lastSent;
    QStackedWidget *m_pages;
    QLineEdit *m_keyField;
    QLabel *m_keyHint;
    QTextBrowser *m_transcript;
    QLineEdit *m_requestField;
    QPushButton *m_doItButton;
    QPushButton *m_stopButton;
    QCheckBox *m_hideNamesBox;
    QLabel *m_costLabel;
};

} // namespace editor
