#pragma once

#include <QDialog>

// The shape editor of the layout keys: how many scenes a key shows, where
// they stand and how they come in. A thin window that knows its layout.
class LayoutEditor : public QDialog
{
    Q_OBJECT
public:
    explicit LayoutEditor(QWidget *parent = nullptr);
    void setLayout(int layout);
    int layout() const { return m_layout; }

private:
    int m_layout = 1;
};
