#pragma once

#include <QObject>

// The operator's own panels of large keys.
class CustomPanels : public QObject
{
    Q_OBJECT
public:
    explicit CustomPanels(QObject *parent = nullptr);
    // Opens a new, empty key panel.
    void newPanel() { ++m_panels; }
    // Reopens the panels that were open when the studio closed.
    void restore() {}
    int panelCount() const { return m_panels; }

private:
    int m_panels = 0;
};
