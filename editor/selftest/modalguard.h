#pragma once

#include <QObject>
#include <QStringList>

namespace editor {

// Keeps a batch run from hanging on a modal window nobody answers: a modal
// window still open `timeoutMs` after it was shown is rejected (a dialog) or
// closed, and named on standard error. Runs that drive dialogs answer them
// with single-shot timers; one that fires before its dialog opens would
// otherwise leave the run waiting for ever.
class ModalGuard : public QObject
{
    Q_OBJECT
public:
    static constexpr int kTimeoutMs = 10000;

    // Watches every window of the application while it lives.
    explicit ModalGuard(int timeoutMs = kTimeoutMs, QObject *parent = nullptr);
    ~ModalGuard() override;

    // The titles of the windows it had to close, in order.
    const QStringList &closed() const { return m_closed; }
    // The run's exit code with the guard's verdict: a run that left a
    // window open did not pass.
    int exitCode(int code) const { return m_closed.isEmpty() || code != 0 ? code : 1; }

signals:
    void windowClosed(const QString &title);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int m_timeoutMs;
    QStringList m_closed;
};

} // namespace editor
