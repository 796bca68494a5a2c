#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QThread;
class SingleInstanceAnswerer;

// One running studio per data folder and user. The first copy listens on a
// local socket; a later copy asks it to bring its window forward and leaves,
// or, when it shows no window or does not answer, can say which process
// holds the folder.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // The copy that holds the folder, as a later copy found it.
    struct Holder
    {
        qint64 pid = 0;        // 0 when the system does not tell
        bool answered = false; // it answered the call
        bool shown = false;    // and its window is on the screen
        bool starting = false; // it is still making its window, and shows it once made
        // Nobody holds the folder, but this copy could not listen for later
        // ones either (its local socket cannot be made).
        bool unusable = false;
    };

    explicit SingleInstance(const QString &dataFolder, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this is the first copy (now listening); false when another
    // copy holds the folder. A holder without a window is waited for a few
    // seconds first, as one that is ending leaves the folder free.
    bool claim();
    // How long claim() waits for the holder: for its answer (2 s at most) and
    // for a holder without a window to end or show one (10 s unless set).
    void setHolderWait(int ms) { m_holderWaitMs = ms; }
    // After claim() gave false: who holds the folder.
    const Holder &holder() const { return m_holder; }
    // Stops listening, so a copy started next is the first one.
    void release();

    // What the first copy does when a later one asks: brings its window
    // forward and tells whether one is on the screen now. Until it is set the
    // copy answers that it is starting, from a thread of its own, as a slow
    // start keeps this thread busy; a copy that asked meanwhile gets the
    // window brought forward once this thread's loop runs.
    void setBringForward(std::function<bool()> bringForward);

    // The full path of the local socket (in the user's runtime folder).
    static QString serverName(const QString &dataFolder);

private:
    friend class SingleInstanceAnswerer;
    enum class Look { Listening, Held, Unusable };
    Look look();
    bool listen();

    void answer(SingleInstanceAnswerer *answerer, quint64 call);

    QString m_name;
    QThread *m_thread = nullptr;
    SingleInstanceAnswerer *m_server = nullptr;
    Holder m_holder;
    int m_holderWaitMs;
    std::function<bool()> m_bringForward;
};
