#pragma once

#include <QWidget>

// The presenter's reading screen over the newsroom's scripts. Until the
// prompter module fills it, an empty top-level window.
class Prompter : public QWidget
{
    Q_OBJECT
public:
    explicit Prompter(QObject *source, QWidget *parent = nullptr);
    QObject *source() const { return m_source; }

private:
    QObject *m_source = nullptr;
};
